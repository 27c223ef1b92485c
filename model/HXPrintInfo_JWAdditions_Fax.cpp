// Fax: recipients, dialling prefix and the cover page.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"

#include "model/helpers/JWHelpers.h"

using namespace JWPrintInfoStore;

QVariantList HXPrintInfo::faxRecipientList() const
{
    const QVariant v = setting(*this, kJWFaxNumberListKey);
    const int type = v.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList ? v.toList() : QVariantList();
}

// Recipients are {"fax": number, "displayname": name} records (from the address book) or numbers
// typed by hand. The settings get the numbers, the names for the cover page ("faxTo") and the first
// number as the one the fax filter dials ("phone").
void HXPrintInfo::setFaxRecipientList(const QVariantList &recipients)
{
    const QVariant stored = setting(*this, kJWFaxNumberListKey);
    if (stored.isValid() && stored.toList() == recipients)
        return;

    QVariantList numbers;
    QString display;
    const auto addToDisplay = [&display](const QString &text) {
        if (display.isEmpty())
            display = text;
        else
            display += QStringLiteral(", ") + text;
    };
    for (const QVariant &entry : recipients) {
        if (entry.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap record = entry.toMap();
            const QVariant fax = record.value(QStringLiteral("fax"));
            if (fax.isValid())
                numbers.append(fax);
            // A record without a name shows its number on the cover page.
            const QString name = record.value(QStringLiteral("displayname")).toString();
            const QString shown = name.isEmpty() ? fax.toString() : name;
            if (!shown.isEmpty())
                addToDisplay(shown);
        } else if (entry.metaType().id() == QMetaType::QString) {
            numbers.append(entry);
            addToDisplay(entry.toString());
        }
    }

    setValueInPrintSettings(numbers, kJWFaxNumberListKey);
    if (!display.isEmpty())
        setValueInPrintSettings(display, kJWFaxToKey);
    if (!numbers.isEmpty())
        setValueInPrintSettings(numbers.first(), kJWFaxPhoneKey);
    sendDidChangeValueForKey(QStringLiteral("faxRecipientList"));
}

QString HXPrintInfo::faxToDisplayString() const
{
    return stringSetting(*this, kJWFaxToKey);
}

void HXPrintInfo::setFaxToDisplayString(const QString &text)
{
    setPlainTextOption(*this, kJWFaxToKey, text, QString());
}

QString HXPrintInfo::faxDialingPrefix() const
{
    return stringSetting(*this, kJWFaxPrefixKey);
}

void HXPrintInfo::setFaxDialingPrefix(const QString &prefix)
{
    setPlainTextOption(*this, kJWFaxPrefixKey, prefix, QStringLiteral("faxDialingPrefix"));
}

bool HXPrintInfo::faxUseCoverPage() const
{
    return trueTextSetting(*this, kJWFaxCoverSheetKey);
}

// The cover page's labels are written in the user's language with the flag, and removed without it.
void HXPrintInfo::setFaxUseCoverPage(bool use)
{
    if (use == faxUseCoverPage())
        return;
    setValueInPrintSettings(use ? QStringLiteral("true") : QStringLiteral("false"), kJWFaxCoverSheetKey);
    const std::pair<const QString &, const char *> labels[] = {
        {kJWFaxToLabelKey, "To:"},
        {kJWFaxFromLabelKey, "From:"},
        {kJWFaxDateLabelKey, "Date:"},
        {kJWFaxSubjectLabelKey, "Subject:"},
        {kJWFaxSheetsLabelKey, "Sheets to follow:"},
    };
    for (const auto &[key, english] : labels)
        setValueInPrintSettings(use ? QVariant(jwGetLocalizedString(QString::fromUtf8(english))) : QVariant(), key);
    sendDidChangeValueForKey(QStringLiteral("faxUseCoverPage"));
}

QString HXPrintInfo::faxCoverPageSubject() const
{
    return stringSetting(*this, kJWFaxSubjectKey);
}

void HXPrintInfo::setFaxCoverPageSubject(const QString &subject)
{
    setPlainTextOption(*this, kJWFaxSubjectKey, subject, QStringLiteral("faxCoverPageSubject"));
}

QString HXPrintInfo::faxCoverPageMessage() const
{
    return stringSetting(*this, kJWFaxCoverSheetMessageKey);
}

void HXPrintInfo::setFaxCoverPageMessage(const QString &message)
{
    setPlainTextOption(*this, kJWFaxCoverSheetMessageKey, message, QStringLiteral("faxCoverPageMessage"));
}
