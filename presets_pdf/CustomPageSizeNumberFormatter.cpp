/*
 * Converts between paper measurements and their text in the user's locale. Display text is
 * numberText() plus unitText(), editing text is the number alone, and getObjectValue() reads
 * either form back. The unit is only a label: no value is converted between millimetres and inches
 * here.
 */
#include "CustomPageSizeNumberFormatter.h"

#include "model/helpers/JWHelpers.h"
#include "platform/printing/JWPreferences.h"

CustomPageSizeNumberFormatter::CustomPageSizeNumberFormatter(QObject *parent) : HXNumberFormatter(parent)
{
    setNumberStyle(Style::Decimal);
    setUsesGroupingSeparator(false);
}

QString CustomPageSizeNumberFormatter::unitText()
{
    return jwGetLocalizedString(RXBIsMetric() ? QStringLiteral(" mm") : QStringLiteral(" in"));
}

QString CustomPageSizeNumberFormatter::numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        // 210 is first "210.00", then "210.", then "210"; 8.5 stops at "8.5". The loop ends at the
        // decimal point, so zeros of the whole number survive.
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString CustomPageSizeNumberFormatter::stringForObjectValue(const QVariant &value) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A string keeps its own wording even when it would parse as a number: the string "8.50" shows
    // as "8.50" plus the unit, the number 8.5 as "8.5" plus the unit.
    return (ok && value.typeId() != QMetaType::QString ? numberText(number) : value.toString()) + unitText();
}

QString CustomPageSizeNumberFormatter::editingStringForObjectValue(const QVariant &value) const
{
    if (!value.isValid())
        return QStringLiteral("0");
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && value.typeId() != QMetaType::QString ? numberText(number) : value.toString();
}

bool CustomPageSizeNumberFormatter::getObjectValue(const QString &text, QVariant *outValue, QString *errorDescription) const
{
    // Cleared first, so empty or invalid text leaves no old value behind.
    if (outValue)
        *outValue = QVariant();
    QString number = text.trimmed();
    if (number.isEmpty())
        return true;
    const QString unit = unitText().trimmed();
    // Only the current unit is removed: with inches in use "8.5 in" reads as 8.5, while "210 mm"
    // keeps its letters and fails below.
    if (!unit.isEmpty() && number.endsWith(unit))
        number = number.chopped(unit.size()).trimmed();
    bool ok = false;
    const double value = QLocale().toDouble(number, &ok);
    if (!ok) {
        if (errorDescription)
            *errorDescription = jwGetLocalizedString(QStringLiteral("Invalid number"));
        return false;
    }
    if (outValue)
        *outValue = value;
    return true;
}

QValidator::State CustomPageSizeNumberFormatter::validate(QString &, int &) const
{
    // Typing is free; the value is checked when editing ends.
    return Acceptable;
}
