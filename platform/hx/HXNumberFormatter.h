// A number formatter for text fields: validates what the user types (isPartialStringValid) and
// converts between numbers and text in the user's locale. Installed on a field it is the field's
// validator, so an edit it refuses never reaches the field.
#pragma once

#include <QLocale>
#include <QValidator>
#include <QVariant>

class HXNumberFormatter : public QValidator {
    Q_OBJECT
public:
    enum class Style { None, Decimal };

    explicit HXNumberFormatter(QObject *parent = nullptr);

    // Whether partial (the whole text the edit would leave) is acceptable while typing; may
    // propose a replacement text and an error. Base: every text is acceptable.
    virtual bool isPartialStringValid(const QString &partial, QString *newEditingString,
                                      QString *errorDescription);

    Style numberStyle() const { return m_style; }
    void setNumberStyle(Style style) { m_style = style; }
    // Grouping separators are written only with Style::Decimal and usesGroupingSeparator.
    bool usesGroupingSeparator() const { return m_grouping; }
    void setUsesGroupingSeparator(bool on) { m_grouping = on; }
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    QVariant minimum() const { return m_minimum; }
    void setMinimum(const QVariant &v) { m_minimum = v; }
    QVariant maximum() const { return m_maximum; }
    void setMaximum(const QVariant &v) { m_maximum = v; }

    QString stringFromNumber(qint64 number) const;
    QString stringFromNumber(double number) const;
    // The number the text holds (integer or double), or an invalid QVariant.
    QVariant numberFromString(const QString &text) const;

    State validate(QString &input, int &pos) const override;

private:
    Style m_style = Style::None;
    bool m_grouping = false;
    QLocale m_locale;
    QVariant m_minimum;
    QVariant m_maximum;
};
