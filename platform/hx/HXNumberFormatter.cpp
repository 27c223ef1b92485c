/*
 * Converts numbers to and from text in a locale and serves as a field's validator. Typing passes
 * through validate, which leaves the decision to the overridable isPartialStringValid; style and
 * range are applied only in the conversions.
 */
#include "HXNumberFormatter.h"

HXNumberFormatter::HXNumberFormatter(QObject *parent) : QValidator(parent) {}

bool HXNumberFormatter::isPartialStringValid(const QString &, QString *, QString *)
{
    return true;
}

QString HXNumberFormatter::stringFromNumber(qint64 number) const
{
    QLocale l = m_locale;
    l.setNumberOptions(m_style == Style::Decimal && m_grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return l.toString(number);
}

QString HXNumberFormatter::stringFromNumber(double number) const
{
    QLocale l = m_locale;
    l.setNumberOptions(m_style == Style::Decimal && m_grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // Without a style the number is rounded to a whole one, so 2.6 gives "3".
    if (m_style == Style::None)
        return l.toString(qRound64(number));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    return l.toString(number, 'g', 15);
}

QVariant HXNumberFormatter::numberFromString(const QString &text) const
{
    const QString t = text.trimmed();
    bool ok = false;
    QVariant value;
    // Integers are tried first so that large ones keep all 64 bits. "2.5" fails here and is read
    // as a double, which Style::None then refuses.
    const qint64 i = m_locale.toLongLong(t, &ok);
    if (ok) {
        value = i;
    } else {
        const double d = m_locale.toDouble(t, &ok);
        if (!ok || m_style == Style::None)
            return {};
        value = d;
    }
    // Both bounds are inclusive and compared as doubles; an unset bound is an invalid QVariant and
    // limits nothing.
    if (m_minimum.isValid() && value.toDouble() < m_minimum.toDouble())
        return {};
    if (m_maximum.isValid() && value.toDouble() > m_maximum.toDouble())
        return {};
    return value;
}

QValidator::State HXNumberFormatter::validate(QString &input, int &) const
{
    QString replacement;
    QString error;
    // Validation may beep or keep state in a subclass; QValidator's interface is const.
    auto *self = const_cast<HXNumberFormatter *>(this);
    if (!self->isPartialStringValid(input, &replacement, &error))
        return Invalid;
    if (!replacement.isEmpty())
        input = replacement;
    return Acceptable;
}
