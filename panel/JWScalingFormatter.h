// The scale field's formatter: whole percentages between its minimum and maximum (1 and 10000
// unless the field's description sets "scaleMinimum" / "scaleMaximum"), written with the
// locale's percent sign; while typing it accepts digits, blanks and the percent sign only.
#pragma once

#include "platform/hx/HXNumberFormatter.h"

class JWScalingFormatter : public HXNumberFormatter {
    Q_OBJECT
public:
    explicit JWScalingFormatter(QObject *parent = nullptr);

    QString percentSymbol() const;
    bool isPartialStringValid(const QString &partial, QString *newEditingString,
                              QString *errorDescription) override;
};
