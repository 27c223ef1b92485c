/*
 * Filters text typed into a percentage field: once the locale's percent sign is removed, a
 * character other than a digit or space causes a beep and a refusal. Bounds are not checked here.
 */
#include "JWScalingFormatter.h"

#include "platform/hx/HXBeep.h"

JWScalingFormatter::JWScalingFormatter(QObject *parent) : HXNumberFormatter(parent)
{
    setMinimum(1);
    setMaximum(10000);
}

QString JWScalingFormatter::percentSymbol() const
{
    return locale().percent();
}

bool JWScalingFormatter::isPartialStringValid(const QString &partial, QString *, QString *)
{
    const QString percent = percentSymbol();
    QString rest = partial;
    rest.remove(percent);
    for (const QChar c : rest) {
        if (!c.isDigit() && !c.isSpace()) {
            HXBeep();
            return false;
        }
    }
    return true;
}
