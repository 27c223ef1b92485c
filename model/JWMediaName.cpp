/*
 * Takes a media keyword apart once, in the constructor, and answers later questions from the parts
 * kept then. The number texts and their parsed values are stored side by side: the texts let a new
 * name repeat the width exactly, the values feed the unit conversions. Cutting a roll goes the
 * other way, building a keyword from a parsed roll and sending it through the same parser. A parse
 * that fails leaves a factor of 0, which the roll cutting tests before it divides.
 */
#include "JWMediaName.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXLog.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr double kPointsPerInch = 72.0;
// 72 points over 25.4 mm to the inch, so 210 mm is about 595.28 points.
constexpr double kPointsPerMillimeter = 2.834645669291339;
constexpr double kHundredthsMMPerInch = 2540.0;
constexpr double kHundredthsMMPerMillimeter = 100.0;

// The leading decimal number of text read in the C locale (0 when there is none), so that a
// user's locale with a decimal comma never changes what a keyword means. The reader also takes
// "inf" and "nan", which no size is.
double leadingNumber(const QByteArray &text)
{
    // Made on first use and kept for the life of the process. If newlocale fails, std::strtod
    // reads by the process's current locale instead.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const double v = cLocale ? strtod_l(text.constData(), nullptr, cLocale) : std::strtod(text.constData(), nullptr);
    return std::isfinite(v) ? v : 0;
}

} // namespace

std::shared_ptr<JWMediaName> JWMediaName::jwMediaNameWithString(const QString &name)
{
    return std::make_shared<JWMediaName>(Passkey{}, name);
}

std::shared_ptr<JWMediaName> JWMediaName::jwMediaNameWithRollString(const QString &rollName,
                                                                    double heightInPoints)
{
    const auto roll = jwMediaNameWithString(rollName);
    // A parsed name has a factor of 2540 or 100, so 0 means there is no unit and the division
    // below would be by zero.
    if (roll->conversionFactor() <= 0) {
        qCWarning(lcFendrelModel, "%s: cannot cut %s, which names no size", HX_METHOD,
                  qPrintable(rollName));
        return nullptr;
    }
    // Points become hundredths of a millimetre, then the roll's own unit: 1440 points give 50800,
    // which is 20 for an inch roll and 508 for a millimetre one.
    const double height = heightInPoints * kHundredthsMMPerInch / kPointsPerInch / roll->conversionFactor();
    // The width is the roll's original text, so it is not rounded again. The base name holds no
    // underscore and the width no "x", because the parser cut them there, so the new name splits
    // at the same places.
    const QString name = QStringLiteral("roll_%1_%2x%3%4")
                             .arg(roll->baseName(), roll->widthStr(), QString::number(height, 'f', 2),
                                  roll->unitStr());
    return jwMediaNameWithString(name);
}

JWMediaName::JWMediaName(Passkey, const QString &name) : m_mediaName(name)
{
    parseMediaName(name);
}

// Splits class_base_WxH<unit> at the first two underscores and the first "x" after them.
void JWMediaName::parseMediaName(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    const auto fail = [&] {
        qCWarning(lcFendrelModel, "%s failed on %s", HX_METHOD, qPrintable(name));
    };
    // "iso_a4_210x297mm" is cut at 3, 6 and 10, giving "iso", "a4", "210" and "297mm".
    const int first = bytes.indexOf('_');
    if (first < 0)
        return fail();
    const int second = bytes.indexOf('_', first + 1);
    if (second < 0)
        return fail();
    const int x = bytes.indexOf('x', second + 1);
    if (x < 0)
        return fail();
    const QByteArray heightWithUnit = bytes.mid(x + 1);
    // At least one character of height must precede the two-letter unit.
    if (heightWithUnit.size() < 3)
        return fail();
    const QByteArray unit = heightWithUnit.right(2);
    JWMediaNameUnits units;
    double factor;
    if (unit == "mm") {
        units = kJWMediaNameUnitsMillimeters;
        factor = kHundredthsMMPerMillimeter;
    } else if (unit == "in") {
        units = kJWMediaNameUnitsInches;
        factor = kHundredthsMMPerInch;
    } else {
        return fail();
    }
    const QByteArray widthText = bytes.mid(second + 1, x - second - 1);
    const QByteArray heightText = heightWithUnit.left(heightWithUnit.size() - 2);
    // Members are written only after the last check, so a name that fails leaves none of them half
    // filled.
    m_mediaClass = QString::fromUtf8(bytes.left(first));
    m_baseName = QString::fromUtf8(bytes.mid(first + 1, second - first - 1));
    m_widthStr = QString::fromUtf8(widthText);
    m_heightStr = QString::fromUtf8(heightText);
    m_widthInUnits = leadingNumber(widthText);
    m_heightInUnits = leadingNumber(heightText);
    m_conversionFactor = factor;
    m_units = units;
}

QString JWMediaName::unitStr() const
{
    switch (m_units) {
    case kJWMediaNameUnitsInches:
        return QStringLiteral("in");
    case kJWMediaNameUnitsMillimeters:
        return QStringLiteral("mm");
    default:
        return QString(QLatin1String(""));
    }
}

double JWMediaName::convertToPointsFromUnits(double value) const
{
    switch (m_units) {
    case kJWMediaNameUnitsInches:
        return value * kPointsPerInch;
    case kJWMediaNameUnitsMillimeters:
        return value * kPointsPerMillimeter;
    default:
        return value;
    }
}

QString JWMediaName::localizedNameForRoll() const
{
    // At most one fraction digit, in the user's digits, without grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 24 is written "24.0" and shortened to "24"; 8.5 stays "8.5".
    QString width = locale.toString(m_widthInUnits, 'f', 1);
    const QString zeroFraction = QString(locale.decimalPoint()) + locale.zeroDigit();
    if (width.endsWith(zeroFraction))
        width.chop(zeroFraction.size());
    const QString format = unitStr() == QLatin1String("in")
        ? jwGetLocalizedString(QStringLiteral("%@ inch Roll"))
        : jwGetLocalizedString(QStringLiteral("%@ mm Roll"));
    return QString(format).replace(QLatin1String("%@"), width);
}
