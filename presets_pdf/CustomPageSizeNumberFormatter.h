// The number formatter of the custom paper editor's size and margin fields: a number in the
// user's decimal style with at most two fraction digits, displayed with the unit of the user's
// measurement system (" mm" or " in") and edited without it.
#pragma once

#include "platform/hx/HXNumberFormatter.h"

#include <QString>
#include <QVariant>

class CustomPageSizeNumberFormatter : public HXNumberFormatter {
    Q_OBJECT
public:
    explicit CustomPageSizeNumberFormatter(QObject *parent = nullptr);

    // The number followed by the unit; any other value by its text.
    QString stringForObjectValue(const QVariant &value) const;
    // No value gives "0"; a number without the unit.
    QString editingStringForObjectValue(const QVariant &value) const;
    // An empty text succeeds without a value; any other text must be a number as a whole (a unit
    // after it is allowed). False, with the reason, otherwise.
    bool getObjectValue(const QString &text, QVariant *outValue, QString *errorDescription) const;

    // The unit text, with its leading blank.
    static QString unitText();
    // Two fraction digits at most, no grouping: 210, 8.5, 12.35.
    static QString numberText(double value);

    State validate(QString &input, int &pos) const override;
};
