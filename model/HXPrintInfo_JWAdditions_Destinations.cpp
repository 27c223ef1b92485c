// Where the job goes (the session's destination), the saved file's properties, the job name and
// how the panel was dismissed.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"

using namespace JWPrintInfoStore;

// Reads the destination from the print session rather than from the dictionary, and falls back to
// zero or empty when the session reports an error. Most setters first compare with the current
// value and return if nothing changes; otherwise they store the value and announce the key. The
// session takes type, format and URL in one call, so a setter for one of them reads the other two
// back and passes them along. The dismissal action and the tag names live in the dictionary alone.
uint16_t HXPrintInfo::destinationType() const
{
    uint16_t type = 0;
    if (JWSessionGetDestinationType(JWPrintSession(), JWPrintSettings(), &type) != kJWNoErr)
        return 0;
    return type;
}

void HXPrintInfo::setDestinationType(uint16_t type)
{
    // The comparison is with the session's value, so a dictionary entry that differs from it does
    // not count.
    if (type == destinationType())
        return;
    setDictionaryValue(kJWDestinationTypeKey, integerValue(type));
    // Format and URL are read back from the session so that changing the type keeps them.
    JWSessionSetDestination(JWPrintSession(), JWPrintSettings(), type, destinationFormat(), destinationURL());
    sendDidChangeValueForKey(QStringLiteral("destinationType"));
}

QString HXPrintInfo::destinationFormat() const
{
    QString format;
    if (JWSessionCopyDestinationFormat(JWPrintSession(), JWPrintSettings(), &format) != kJWNoErr)
        return {};
    return format;
}

void HXPrintInfo::setDestinationFormat(const QString &format)
{
    if (format == destinationFormat())
        return;
    setDictionaryValue(kJWDestinationFormatKey, textValue(format));
    JWSessionSetDestination(JWPrintSession(), JWPrintSettings(), destinationType(), format, destinationURL());
    sendDidChangeValueForKey(QStringLiteral("destinationFormat"));
}

QUrl HXPrintInfo::destinationURL() const
{
    QUrl url;
    if (JWSessionCopyDestinationLocation(JWPrintSession(), JWPrintSettings(), &url) != kJWNoErr)
        return {};
    return url;
}

void HXPrintInfo::setDestinationURL(const QUrl &url)
{
    if (url == destinationURL())
        return;
    // An empty URL is handed over as an invalid QVariant, not as one holding an empty QUrl.
    setDictionaryValue(kJWDestinationURLKey, url.isEmpty() ? QVariant() : QVariant(url));
    JWSessionSetDestination(JWPrintSession(), JWPrintSettings(), destinationType(), destinationFormat(), url);
    sendDidChangeValueForKey(QStringLiteral("destinationURL"));
}

// Sets all three parts in one session call, without the comparison, the dictionary entries or the
// change notices of the single setters.
void HXPrintInfo::setDestinationInfo(uint16_t type, const QString &format, const QUrl &url)
{
    JWSessionSetDestination(JWPrintSession(), JWPrintSettings(), type, format, url);
}

bool HXPrintInfo::hidesFileExtension() const
{
    bool hides = false;
    // A failed read counts as false, so setting false is then taken as no change.
    if (JWSessionGetHideFileExtension(JWPrintSession(), &hides) != kJWNoErr)
        return false;
    return hides;
}

void HXPrintInfo::setHidesFileExtension(bool hides)
{
    if (hides == hidesFileExtension())
        return;
    JWSessionSetHideFileExtension(JWPrintSession(), hides);
    setDictionaryValue(kJWHidesFileExtensionKey, hides);
    sendDidChangeValueForKey(QStringLiteral("hidesFileExtension"));
}

QString HXPrintInfo::jobName() const
{
    QString name;
    if (JWPrintSettingsGetJobName(JWPrintSettings(), &name) != kJWNoErr)
        return {};
    return name;
}

void HXPrintInfo::setJobName(const QString &)
{
}

QString HXPrintInfo::dismissalAction() const
{
    return stringEntry(*this, kJWDismissalActionKey);
}

void HXPrintInfo::setDismissalAction(const QString &action)
{
    if (action == dismissalAction())
        return;
    setDictionaryValue(kJWDismissalActionKey, textValue(action));
    sendDidChangeValueForKey(QStringLiteral("dismissalAction"));
}

QStringList HXPrintInfo::davrelTagNames() const
{
    const QVariant v = dictionaryValue(kJWDavrelTagNamesKey);
    // The exact type is checked because toStringList would also convert a plain string: an entry
    // "red" would become a list of one tag, but here it gives an empty list.
    return v.metaType().id() == QMetaType::QStringList ? v.toStringList() : QStringList();
}

void HXPrintInfo::setDavrelTagNames(const QStringList &tags)
{
    if (tags == davrelTagNames())
        return;
    // An empty list becomes an invalid QVariant, which the getter reads as an empty list again.
    setDictionaryValue(kJWDavrelTagNamesKey, tags.isEmpty() ? QVariant() : QVariant(tags));
    sendDidChangeValueForKey(QStringLiteral("davrelTagNames"));
}
