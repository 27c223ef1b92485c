// Presets: creation, properties, display names, names the built-in records keep, and the
// dictionary comparisons the records and the application of presets share.
#include "JWPresetObject.h"

#include "HXPrinterWrapper.h"
#include "JWIPPPresetTable.h"
#include "helpers/JWHelpers.h"
#include "helpers/JWObjectWrapper.h"

#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPreset.h"

#include <QRegularExpression>
#include <algorithm>

const QString kJWPresetPaperInfoKey = QStringLiteral("com.zelto.print.preset.PaperInfo");
const QString kJWPresetPaperInfoDictKey = QStringLiteral("paperInfo");
const QString kJWPresetDisplayNameKey = QStringLiteral("com.zelto.print.preset.displayName");
const QString kJWPresetReverseOrientKey = QStringLiteral("com.zelto.print.preset.ReverseOrient");
const QString kJWPresetScalingKey = QStringLiteral("com.zelto.print.preset.Scaling");
// Also listed by reservedPresetNames(), so a user's preset cannot take this name in any mix of
// case.
const QString kJWVendorDefaultSettingsPresetName = QStringLiteral("vendorDefaultSettings");
const QString kJWPreviewReloadThumbnailNotification = QStringLiteral("JWPreviewReloadThumbnailNotification");
// The text lacks the "Preset" that the constant's name has, so refer to the constant and do not
// spell the text out.
const QString kJWPresetPrintOptionsNeedsUpdateNotification = QStringLiteral("JWPrintOptionsNeedsUpdateNotification");

JWPresetObject::JWPresetObject(Passkey) {}

JWPresetObject::~JWPresetObject() = default;

std::shared_ptr<JWPresetObject> JWPresetObject::initWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo,
                                                                  const QString &presetName, int64_t presetType,
                                                                  int64_t presetBehavior, bool isCurrent)
{
    if (!printInfo)
        return nullptr;
    // Only the two custom types hold names a user chose. Built-in records pass through here with
    // the reserved names themselves, so the check must not cover them.
    const bool usersPreset = presetType == kJWPresetTypeCustomPrinter || presetType == kJWPresetTypeCustomGlobal;
    if (usersPreset && isReservedPresetName(presetName)) {
        qCWarning(lcFendrelPresets, "%s: the name \"%s\" belongs to a built-in preset", HX_METHOD,
                  qPrintable(presetName));
        return nullptr;
    }
    auto preset = std::make_shared<JWPresetObject>(Passkey{});
    preset->m_presetName = presetName;
    preset->m_presetType = presetType;
    preset->m_presetBehavior = presetBehavior;
    preset->m_printer = printInfo->currentPrinter();
    preset->m_isCurrent = isCurrent;
    // Runs after the name, type, behavior and printer are stored, so the member function finds
    // them in place. When it returns null the preset is still handed out, just without a wrapper.
    if (JWPreset made = preset->createJWPresetWithPrintInfo(printInfo)) {
        preset->m_jwPresetWrapper = JWObjectWrapper::wrap(made);
        // Gives up the reference obtained from the create call, now that the wrapper has the
        // preset.
        JWRelease(made);
    }
    return preset;
}

bool JWPresetObject::isAcceptablePresetName(const QString &name)
{
    // Blank names fail, but the length is taken from the untrimmed name, so surrounding spaces
    // count. size() counts UTF-16 units, which makes a character outside the basic plane count as
    // two.
    if (name.trimmed().isEmpty() || name.size() > kMaxPresetNameLength)
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        // Tabs and newlines are control characters, but the Unicode line and paragraph separators
        // have categories of their own and must be named separately.
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

std::shared_ptr<JWPresetObject> JWPresetObject::initWithJWPreset(JWPreset jwPreset,
                                                                 const std::shared_ptr<HXPrinterWrapper> &printer)
{
    auto preset = std::make_shared<JWPresetObject>(Passkey{});
    // Unlike initWithPrintInfo(), nothing is released here: the caller keeps its own reference to
    // jwPreset.
    preset->m_jwPresetWrapper = JWObjectWrapper::wrap(jwPreset);
    QString name;
    // With a null preset, or when the library gives no name, the preset name keeps its initial
    // value.
    if (jwPreset && JWPresetCopyName(jwPreset, &name) == kJWNoErr)
        preset->m_presetName = name;
    // A preset that comes from the library always counts as a printer preset and replaces the
    // current settings.
    preset->m_presetType = kJWPresetTypePrinter;
    preset->m_presetBehavior = kJWPresetBehaviorReplace;
    preset->m_printer = printer;
    return preset;
}

std::shared_ptr<JWPresetObject> JWPresetObject::initWithDictionary(const QVariantMap &dict, const QString &presetName,
                                                                   int64_t presetType, int64_t presetBehavior,
                                                                   const std::shared_ptr<HXPrinterWrapper> &printer,
                                                                   bool isCurrent)
{
    auto preset = std::make_shared<JWPresetObject>(Passkey{});
    // Storing the dictionary makes the optional hold a value even when dict is empty, which
    // differs from a preset whose settings were never set. The name is not checked, so a built-in
    // record can be made here under a reserved name.
    preset->m_presetPrintSettingsDict = dict;
    preset->m_presetName = presetName;
    preset->m_presetType = presetType;
    preset->m_presetBehavior = presetBehavior;
    preset->m_printer = printer;
    preset->m_isCurrent = isCurrent;
    return preset;
}

std::shared_ptr<JWPresetObject> JWPresetObject::initWithPresetName(const QString &presetName, int64_t presetType,
                                                                   int64_t presetBehavior,
                                                                   const std::shared_ptr<HXPrinterWrapper> &printer,
                                                                   bool isCurrent)
{
    // Sets neither a wrapper nor a settings dictionary; both can be supplied later through their
    // setters.
    auto preset = std::make_shared<JWPresetObject>(Passkey{});
    preset->m_presetName = presetName;
    preset->m_presetType = presetType;
    preset->m_presetBehavior = presetBehavior;
    if (printer)
        preset->m_printer = printer;
    preset->m_isCurrent = isCurrent;
    return preset;
}

// ---- Properties

void JWPresetObject::setIsCurrent(bool current)
{
    // The setters store first and announce afterwards, so whoever reads the property in response
    // gets the new value. They announce even when the value is unchanged. The init functions write
    // the members directly and announce nothing.
    m_isCurrent = current;
    didChangeValueForKey(QStringLiteral("isCurrent"));
}

bool JWPresetObject::setPresetName(const QString &name)
{
    // The rule depends on the type at the time of the call, so a preset that is to become a user's
    // own needs its type set before its name. A refused name leaves the old one in place and
    // announces nothing.
    const bool usersPreset = m_presetType == kJWPresetTypeCustomPrinter || m_presetType == kJWPresetTypeCustomGlobal;
    if (usersPreset && (isReservedPresetName(name) || !isAcceptablePresetName(name)))
        return false;
    m_presetName = name;
    didChangeValueForKey(QStringLiteral("presetName"));
    return true;
}

void JWPresetObject::setJwPresetWrapper(std::shared_ptr<JWObjectWrapper> wrapper)
{
    m_jwPresetWrapper = std::move(wrapper);
    didChangeValueForKey(QStringLiteral("jwPresetWrapper"));
}

void JWPresetObject::setPresetPrintSettingsDict(const std::optional<QVariantMap> &dict)
{
    // std::nullopt takes the dictionary away altogether, while an empty map remains a dictionary
    // without entries.
    m_presetPrintSettingsDict = dict;
    didChangeValueForKey(QStringLiteral("presetPrintSettingsDict"));
}

void JWPresetObject::setPresetType(int64_t type)
{
    m_presetType = type;
    didChangeValueForKey(QStringLiteral("presetType"));
}

void JWPresetObject::setPresetBehavior(int64_t behavior)
{
    m_presetBehavior = behavior;
    didChangeValueForKey(QStringLiteral("presetBehavior"));
}

void JWPresetObject::setPrinter(std::shared_ptr<HXPrinterWrapper> printer)
{
    m_printer = std::move(printer);
    didChangeValueForKey(QStringLiteral("printer"));
}

void JWPresetObject::setPresetSummary(const QString &summary)
{
    m_presetSummary = summary;
    didChangeValueForKey(QStringLiteral("presetSummary"));
}

// ---- Queries

bool JWPresetObject::isPrinterPreset() const
{
    return m_presetType == kJWPresetTypeIPP || m_presetType == kJWPresetTypePrinter
        || m_presetType == kJWPresetTypeCustomPrinter;
}

bool JWPresetObject::isReplacing() const
{
    // Default and last-used settings replace whatever their behavior value says; for the other
    // types the behavior alone decides.
    return m_presetType == kJWPresetTypeDefaultSettings || m_presetType == kJWPresetTypeLastUsedSettings
        || m_presetBehavior == kJWPresetBehaviorReplace;
}

QString JWPresetObject::displayName() const
{
    if (m_presetType == kJWPresetTypeIPP && m_printer) {
        // A preset named "draft" is looked up as "job-preset.draft". A missing, non-text or empty
        // entry falls through to the raw name, so the display name is never blank because of a bad
        // translation.
        const QVariant localized =
            m_printer->localizableStringsDict().value(QStringLiteral("job-preset.") + m_presetName);
        if (localized.metaType().id() == QMetaType::QString && !localized.toString().isEmpty())
            return localized.toString();
    }
    return m_presetName;
}

QVariantMap JWPresetObject::uiSettingsFromIPPPresets(const QVariant &attributes)
{
    return JWIPPPresetSettingsFromAttributes(attributes);
}

// ---- Supporting operations

QVariantMap JWPresetObject::deltaDict(const QVariantMap &a, const QVariantMap &b)
{
    // Collects the entries of a that b lacks or holds with another value, always with a's value.
    // Keys found only in b are not reported; extra() finds those. With a = {copies: 2, sides: x}
    // and b = {copies: 1, sides: x, tray: 3} the result is {copies: 2}.
    QVariantMap delta;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto there = b.constFind(it.key());
        if (there == b.cend() || *there != it.value())
            delta.insert(it.key(), it.value());
    }
    return delta;
}

QVariantMap JWPresetObject::extra(const QVariantMap &a, const QVariantMap &b)
{
    // Goes by keys alone and takes b's values: for the two maps in the deltaDict() example it
    // gives {tray: 3}, and the differing copies do not count.
    QVariantMap result;
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            result.insert(it.key(), it.value());
    return result;
}

// ---- Names and keys

QStringList JWPresetObject::reservedPresetNames()
{
    QStringList names;
    // The English names stay reserved in every language, next to the localized ones. The list is
    // built anew at each call, so it uses the localization in force at that moment.
    for (const QString &english : {QStringLiteral("Default Settings"), QStringLiteral("Last Used Settings")}) {
        names.append(english);
        const QString localized = jwGetLocalizedString(english);
        // Skips an empty translation, which would otherwise reserve the blank name, and one that
        // differs from the English only in case, which the case-insensitive comparison already
        // covers.
        if (!localized.isEmpty() && localized.compare(english, Qt::CaseInsensitive) != 0)
            names.append(localized);
    }
    names.append(kJWVendorDefaultSettingsPresetName);
    return names;
}

bool JWPresetObject::isReservedPresetName(const QString &name)
{
    // Spaces around the name and its case are ignored, so " default settings " is reserved too.
    const QString trimmed = name.trimmed();
    for (const QString &reserved : reservedPresetNames())
        if (trimmed.compare(reserved, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool JWPresetObject::isJobOnlyKey(const QString &key)
{
    // Matched as whole keys with exact case, so a new job-only key has to be added here in its
    // full spelling.
    static const QStringList keys = {
        QStringLiteral("PDFIsProtected"),
        QStringLiteral("User Credential String"),
        QStringLiteral("com.zelto.print.JobInfo.JWJobName"),
        QStringLiteral("com.zelto.print.PrintSettings.JWOutputFilename"),
        QStringLiteral("PDF_AUX_DICTIONARY"),
        QStringLiteral("com.zelto.print.PrintSettings.JWPrintSelectionOnly"),
        QStringLiteral("com.zelto.print.PrintSettings.JWPageRange"),
        QStringLiteral("com.zelto.print.PrintSettings.JWFirstPage"),
        QStringLiteral("com.zelto.print.PrintSettings.JWLastPage"),
        QStringLiteral("com.zelto.print.DocumentTicket.JWSpoolFormat"),
        QStringLiteral("com.zelto.print.PrintSettings.JWDestinationType"),
        QStringLiteral("com.zelto.print.ticket.type"),
        QStringLiteral("cupsJobPassword"),
        QStringLiteral("job-password"),
        QStringLiteral("job-password-encryption"),
        QStringLiteral("job-account-id"),
        QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalPIN"),
        QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalAccountID"),
        QStringLiteral("com.zelto.print.pageRange"),
        QStringLiteral("com.zelto.print.totalPages"),
    };
    return keys.contains(key);
}

bool JWPresetObject::isCredentialKey(const QString &key)
{
    // These words may stand anywhere in the key and in any case, so "cupsJobPassword" and
    // "job-account-id" both match. Words added to the list must be in lower case, since the key is
    // lowered before the search.
    const QString lower = key.toLower();
    for (const char *word : {"password", "passcode", "passwd", "credential", "accountid", "account-id",
                             "account_id", "accountcode", "usercode", "jobpin", "pincode"})
        if (lower.contains(QLatin1String(word)))
            return true;
    // "PIN" as a word of its own: "PIN", "JobPIN", "job-pin", "pin_code".
    if (key.endsWith(QLatin1String("PIN")))
        return true;
    // "job-pin" splits into "job" and "pin" and matches, while "mapping" stays one word and does
    // not, although it contains the letters "pin". A key such as "UserPIN" would also stay one
    // word here, which is why the ending is tested on the original spelling first.
    const QStringList words = lower.split(QRegularExpression(QStringLiteral("[^a-z0-9]+")), Qt::SkipEmptyParts);
    return words.contains(QLatin1String("pin"));
}
