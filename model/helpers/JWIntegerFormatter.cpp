#include "JWIntegerFormatter.h"

#include "platform/hx/HXBeep.h"

#include <QChar>

JWIntegerFormatter::JWIntegerFormatter(QObject *parent) : HXNumberFormatter(parent) {}

bool JWIntegerFormatter::isPartialStringValid(const QString &partial, QString *, QString *)
{
    if (partial.isEmpty())
        return true;
    // Any decimal digit counts (all of Unicode's, not only ASCII); signs, separators and blanks
    // do not.
    for (char32_t c : partial.toUcs4()) {
        if (!QChar::isDigit(c)) {
            HXBeep();
            return false;
        }
    }
    return true;
}
