/*
 * Reads what a paper pop-up shows from the library paper once, in the constructor, and keeps it as
 * texts, a flag and a dictionary. The identifier is not kept: paperID() asks the library through
 * the wrapped paper at each call, and equality rests on it. Lengths arrive in points and are
 * turned into millimetres or inches as RXBIsMetric() says, then written in the user's locale,
 * margins with two fixed digits and dimensions without trailing zeros.
 */
#include "JWPaperSize.h"

#include "model/helpers/JWHelpers.h"
#include "model/helpers/JWObjectWrapper.h"
#include "platform/hx/HXLog.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"

#include <QLocale>
#include <QUuid>

namespace {

// 25.4 mm over 72 points, the inverse of the factor convertToMMs() divides by.
constexpr double kMillimetersPerPoint = 0.35277777777777775;

// A size in the user's locale with up to three fraction digits, as a decimal-style formatter writes it.
QString decimalText(double value)
{
    QString text = QLocale().toString(value, 'f', 3);
    const QString point = QLocale().decimalPoint();
    // Zeros are dropped only behind a decimal point, so 8.500 becomes "8.5" and 210.000 becomes
    // "210" but never "21".
    if (text.contains(point)) {
        while (text.endsWith(QLocale().zeroDigit()))
            text.chop(QLocale().zeroDigit().size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

std::shared_ptr<JWPaperSize> JWPaperSize::initWithJWPaper(JWPaper paper, const QString &paperName,
                                                          bool isCurrent)
{
    return std::make_shared<JWPaperSize>(Passkey{}, paper, paperName, isCurrent);
}

JWPaperSize::JWPaperSize(Passkey, JWPaper paper, const QString &paperName, bool isCurrent)
{
    QString name = paperName;
    // Only a null name is replaced here; an empty one is kept as it is.
    if (name.isNull()) {
        qCWarning(lcFendrel, "JWPaper paperName is NIL");
        name = QStringLiteral("Unknown Paper Name");
    }
    // The size text has to exist before the name is settled, since it stands in for a UUID name.
    m_paperSizeString = paper ? JWPaperCreatePaperSizeStringPrivate(paper) : QString();
    if (isUUIDName(name))
        name = m_paperSizeString;
    m_paperName = name;
    m_isCurrent = isCurrent;
    m_isCustomPaper = paper && JWPaperIsCustom(paper);
    // Reads m_paperName and m_paperSizeString, so both must be set by now.
    m_paperDescriptionString = getPaperDescString(paper);
    JWTicketRef ticket = nullptr;
    if (paper && JWPaperCreateJWTicketRef(paper, &ticket) == kJWNoErr && ticket) {
        // The dictionary is filled while the ticket is still held; the ticket is then released, as
        // nothing else here uses it.
        JWTicketCreateDict(ticket, &m_paperDict);
        JWTicketRelease(ticket);
    }
    m_jwPaperWrapper = JWObjectWrapper::wrap(paper);
}

JWPaperSize::~JWPaperSize() = default;

bool JWPaperSize::isEqualTo(const JWPaperSize *other) const
{
    if (!other)
        return false;
    const QString mine = paperID();
    // The null test keeps two papers without an identifier from comparing equal.
    return !mine.isNull() && mine == other->paperID();
}

JWPaper JWPaperSize::jwPaper() const
{
    return m_jwPaperWrapper ? static_cast<JWPaper>(const_cast<void *>(m_jwPaperWrapper->jwObject()))
                            : nullptr;
}

QString JWPaperSize::paperID() const
{
    QString id;
    if (JWPaper paper = jwPaper(); !paper || JWPaperGetID(paper, &id) != kJWNoErr)
        return QString();
    return id;
}

void JWPaperSize::setJwPaperWrapper(std::shared_ptr<JWObjectWrapper> wrapper)
{
    // jwPaper(), paperID() and isEqualTo() follow the new wrapper at once, while the name, size
    // text, description and dictionary still come from the earlier paper.
    m_jwPaperWrapper = std::move(wrapper);
}

bool JWPaperSize::isUUIDName(const QString &text)
{
    // Only the plain 8-4-4-4-12 form, not the braced one.
    if (text.size() != 36)
        return false;
    // fromString returns the null UUID for malformed text, so 36 characters of anything else are
    // turned down as well.
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull();
}

QString JWPaperSize::getPaperDescString(JWPaper paper) const
{
    QString top, left, bottom, right;
    getPaperMarginsStringBase(paper, &top, &left, &bottom, &right);
    QString format = jwGetLocalizedString(
        QStringLiteral("%@: %@\n  Top %@  Bottom %@\n  Left %@  Right %@"));
    // Fill the "%@" places in order, without reading "%" sequences inside the values.
    const QStringList values = {m_paperName, m_paperSizeString, top, bottom, left, right};
    QString text;
    int from = 0;
    for (const QString &value : values) {
        const int at = format.indexOf(QLatin1String("%@"), from);
        // A format with fewer places drops the remaining values; one with more keeps its extra
        // "%@" as text.
        if (at < 0)
            break;
        text += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return text + format.mid(from);
}

void JWPaperSize::getPaperMarginsStringBase(JWPaper paper, QString *top, QString *left, QString *bottom,
                                            QString *right)
{
    JWRect margins;
    if (paper)
        JWPaperGetMargins(paper, &margins);
    const bool metric = RXBIsMetric();
    const MarginNumberFormatter &formatter = marginNumberFormatter(metric);
    const auto text = [&](double points) {
        // 18 points give 6.35 in millimetres or 0.25 in inches.
        return formatter.stringFromNumber(metric ? points * kMillimetersPerPoint : points / 72.0);
    };
    if (top)
        *top = text(margins.top);
    if (left)
        *left = text(margins.left);
    if (bottom)
        *bottom = text(margins.bottom);
    if (right)
        *right = text(margins.right);
}

QString JWPaperSize::MarginNumberFormatter::stringFromNumber(double value) const
{
    return QLocale().toString(value, 'f', 2) + suffix;
}

const JWPaperSize::MarginNumberFormatter &JWPaperSize::marginNumberFormatter(bool metric)
{
    // Both suffixes are localized at the first call and stay so for the life of the process; only
    // the choice between them is made anew each time.
    static const MarginNumberFormatter millimeters{jwGetLocalizedString(QStringLiteral(" mm"))};
    static const MarginNumberFormatter inches{jwGetLocalizedString(QStringLiteral(" in"))};
    return metric ? millimeters : inches;
}

QString JWPaperSize::getDimensionalName(JWPaper paper)
{
    double width = 0, height = 0;
    if (paper) {
        JWPaperGetWidth(paper, &width);
        JWPaperGetHeight(paper, &height);
    }
    // A paper of 612 by 792 points reads "8.5 x 11" in inches or "215.9 x 279.4" in millimetres,
    // without a unit. A null paper gives "0 x 0".
    const bool metric = RXBIsMetric();
    const auto convert = [&](double points) { return metric ? convertToMMs(points) : convertToInches(points); };
    return QStringLiteral("%1 x %2").arg(decimalText(convert(width)), decimalText(convert(height)));
}
