/*
 * Writes a size as brace text and reads one back by taking the first two numbers found, whatever
 * stands around them.
 */
#include "HXGeometry.h"

#include <QRegularExpression>

QString HXStringFromSize(const QSizeF &size)
{
    // Seventeen significant digits bring every finite double back unchanged; 'g' still writes 800
    // as 800.
    return QStringLiteral("{%1, %2}").arg(size.width(), 0, 'g', 17).arg(size.height(), 0, 'g', 17);
}

QSizeF HXSizeFromString(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[2] = {0.0, 0.0};
    int found = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && found < 2;) {
        bool ok = false;
        const double v = it.next().captured().toDouble(&ok); // QString::toDouble is C locale
        if (!ok)
            return QSizeF(0.0, 0.0);
        values[found++] = v;
    }
    return found == 2 ? QSizeF(values[0], values[1]) : QSizeF(0.0, 0.0);
}
