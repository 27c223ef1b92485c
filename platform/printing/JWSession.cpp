// Print sessions: printer, destination, flags and data of one print job.
#include "JWSession.h"
#include "JWObjectsPrivate.h"
#include "JWPageFormat.h"
#include "JWPrintSettings.h"

#include "hx/HXNotificationCenter.h"

// Keeps the state of one print job in a reference-counted session object that the functions below
// read and change. Setting a destination checks its arguments, stores them in the session, mirrors
// them into the print settings when some are given, and then posts a notification with these keys.
// The session holds its own reference to the current printer, taken when the printer is set or the
// session copied, and given back when it is replaced or the session destroyed. Failures are
// reported as status codes, with null arguments checked before use.
const QString kJWSessionSetDestinationNotification = QStringLiteral("JWSessionSetDestination");
const QString kJWDestTypeKey = QStringLiteral("JWDestType");
const QString kJWDestFormatKey = QStringLiteral("JWDestFormat");
const QString kJWDestLocationKey = QStringLiteral("JWDestLocation");
const QString kJWPPDReferenceKey = QStringLiteral("kJWPPDReference");
const QString kJWDestinationFormatPDF = QStringLiteral("application/pdf");
const QString kJWDestinationFormatPostScript = QStringLiteral("application/postscript");

// Gives back the reference taken by JWSessionSetCurrentJWPrinter or JWSessionCopy.
JWOpaqueSession::~JWOpaqueSession()
{
    if (printer)
        JWRelease(printer);
}

JWStatus JWSessionCreate(JWPrintSession *outSession)
{
    if (!outSession)
        return kJWParamErr;
    *outSession = new JWOpaqueSession;
    return kJWNoErr;
}

JWPrintSession JWSessionRetain(JWPrintSession session)
{
    if (session)
        session->retain();
    return session;
}

void JWSessionRelease(JWPrintSession session)
{
    if (session)
        session->release();
}

// The output is cleared before the session is checked, so a failed copy leaves null there and not
// an old pointer.
JWStatus JWSessionCopy(JWPrintSession session, JWPrintSession *outCopy)
{
    if (!outCopy)
        return kJWParamErr;
    *outCopy = nullptr;
    if (!session)
        return kJWParamErr;
    auto *c = new JWOpaqueSession;
    c->printer = session->printer;
    // Both sessions release the printer in their destructors, so the copy needs a reference of its
    // own.
    JWRetain(c->printer);
    // The fields are copied one by one: a field added to the session must be added here too, or
    // copies will silently start with its default.
    c->applicationSetPrinter = session->applicationSetPrinter;
    c->destinationType = session->destinationType;
    c->destinationFormat = session->destinationFormat;
    c->destinationLocation = session->destinationLocation;
    c->hideFileExtension = session->hideFileExtension;
    c->data = session->data;
    c->documentTags = session->documentTags;
    c->colorMatchingModeLocked = session->colorMatchingModeLocked;
    c->presetGraphicsType = session->presetGraphicsType;
    c->usingRemoteObjects = session->usingRemoteObjects;
    *outCopy = c;
    return kJWNoErr;
}

// The printer is handed out without an extra reference. A caller that keeps it past the next
// printer change or the end of the session must retain it.
JWStatus JWSessionGetCurrentPrinter(JWPrintSession session, JWPrinter *outPrinter)
{
    if (!outPrinter)
        return kJWParamErr;
    *outPrinter = nullptr;
    if (!session)
        return kJWParamErr;
    if (!session->printer)
        return kJWNotFoundErr;
    *outPrinter = session->printer;
    return kJWNoErr;
}

JWStatus JWSessionSetCurrentJWPrinter(JWPrintSession session, JWPrinter printer)
{
    if (!session)
        return kJWParamErr;
    if (printer == session->printer)
        return kJWNoErr;
    // The new printer is retained and stored before the old one is released, so the session does
    // not point to a released object at any moment.
    JWRetain(printer);
    JWPrinter old = session->printer;
    session->printer = printer;
    JWRelease(old);
    return kJWNoErr;
}

bool RXBSessionHasApplicationSetPrinter(JWPrintSession session)
{
    // Setting the current printer leaves the flag alone, so the flag can be on while there is no
    // printer; both are needed for a yes.
    return session && session->applicationSetPrinter && session->printer;
}

JWStatus RXBSessionSetApplicationSetPrinter(JWPrintSession session, bool set)
{
    if (!session)
        return kJWParamErr;
    session->applicationSetPrinter = set;
    return kJWNoErr;
}

JWStatus JWSessionSetDestination(JWPrintSession session, JWPrintSettings settings, uint16_t type,
                                 const QString &format, const QUrl &location)
{
    // The range test relies on the numeric order of the destination constants, with the printer
    // first and PDF processing last. All the checks come before the first assignment, so a
    // rejected call changes neither the session nor the settings.
    if (!session || type < kJWDestinationPrinter || type > kJWDestinationProcessPDF)
        return kJWParamErr;
    QString fmt = format;
    if (type == kJWDestinationFile) {
        // An empty format means PDF for a file. For the other destination types the format is
        // stored as given, even when empty.
        if (fmt.isEmpty())
            fmt = kJWDestinationFormatPDF;
        if (fmt != kJWDestinationFormatPDF && fmt != kJWDestinationFormatPostScript)
            return kJWParamErr;
        // A file destination is written by this machine: only a local path may name it.
        if (!location.isEmpty() && !location.isLocalFile())
            return kJWParamErr;
    }
    // An empty QUrl also reports itself as invalid, so emptiness is tested as well; otherwise a
    // call without a location would fail.
    if (location.isValid() == false && !location.isEmpty())
        return kJWParamErr;
    session->destinationType = type;
    session->destinationFormat = fmt;
    session->destinationLocation = location;
    // Settings are optional; without them only the session changes.
    if (settings) {
        JWTicketRef t = JWPrintSettingsGetTicket(settings);
        JWTicketSetItem(t, kJWPrintSettingsDestinationTypeKey, qlonglong(type), false);
        if (type == kJWDestinationFile && location.isLocalFile())
            JWTicketSetItem(t, kJWPrintSettingsOutputFilenameKey, location.toLocalFile(), false);
        else
            JWTicketSetItem(t, kJWPrintSettingsOutputFilenameKey, QVariant(), false);
    }
    // The type is present in every notification; format and location are added only when not
    // empty, so observers must allow for missing keys.
    QVariantMap info{{kJWDestTypeKey, qlonglong(type)}};
    if (!fmt.isEmpty())
        info.insert(kJWDestFormatKey, fmt);
    if (!location.isEmpty())
        info.insert(kJWDestLocationKey, location);
    // Posted last, so that an observer that queries the session or the ticket finds the new
    // destination already stored.
    HXNotificationCenter::defaultCenter().postNotification(kJWSessionSetDestinationNotification, session, info);
    return kJWNoErr;
}

// The answer comes from the session; the settings argument is ignored, here and in the two
// functions that follow. On failure this one leaves the output untouched, while those two clear it
// first.
JWStatus JWSessionGetDestinationType(JWPrintSession session, JWPrintSettings, uint16_t *outType)
{
    if (!session || !outType)
        return kJWParamErr;
    *outType = session->destinationType;
    return kJWNoErr;
}

JWStatus JWSessionCopyDestinationFormat(JWPrintSession session, JWPrintSettings, QString *outFormat)
{
    if (!outFormat)
        return kJWParamErr;
    *outFormat = QString();
    if (!session)
        return kJWParamErr;
    *outFormat = session->destinationFormat;
    return kJWNoErr;
}

JWStatus JWSessionCopyDestinationLocation(JWPrintSession session, JWPrintSettings, QUrl *outLocation)
{
    if (!outLocation)
        return kJWParamErr;
    *outLocation = QUrl();
    if (!session)
        return kJWParamErr;
    *outLocation = session->destinationLocation;
    return kJWNoErr;
}

JWStatus JWSessionSetHideFileExtension(JWPrintSession session, bool hide)
{
    if (!session)
        return kJWParamErr;
    session->hideFileExtension = hide;
    return kJWNoErr;
}

JWStatus JWSessionGetHideFileExtension(JWPrintSession session, bool *outHide)
{
    if (!session || !outHide)
        return kJWParamErr;
    *outHide = session->hideFileExtension;
    return kJWNoErr;
}

// An invalid QVariant removes the key, so a stored entry holds a valid value and a lookup can
// report an absent key as kJWNotFoundErr.
JWStatus JWSessionSetDataInSession(JWPrintSession session, const QString &key, const QVariant &value)
{
    if (!session || key.isEmpty())
        return kJWParamErr;
    if (value.isValid())
        session->data.insert(key, value);
    else
        session->data.remove(key);
    return kJWNoErr;
}

JWStatus JWSessionGetDataFromSession(JWPrintSession session, const QString &key, QVariant *outValue)
{
    if (!outValue)
        return kJWParamErr;
    *outValue = QVariant();
    if (!session)
        return kJWParamErr;
    const auto it = session->data.constFind(key);
    if (it == session->data.cend())
        return kJWNotFoundErr;
    *outValue = it.value();
    return kJWNoErr;
}

JWStatus JWSessionCopyData(JWPrintSession session, QVariantMap *outData)
{
    if (!outData)
        return kJWParamErr;
    outData->clear();
    if (!session)
        return kJWParamErr;
    *outData = session->data;
    return kJWNoErr;
}

JWStatus JWSessionSetDocumentTags(JWPrintSession session, const QStringList &tags)
{
    if (!session)
        return kJWParamErr;
    QStringList clean;
    for (const QString &tag : tags) {
        // Tags are trimmed before they are compared, and the first occurrence sets the order: " a
        // ", "a", "" and "b" become "a", "b". The comparison is case-sensitive, so "A" and "a"
        // both stay.
        const QString t = tag.trimmed();
        if (!t.isEmpty() && !clean.contains(t))
            clean.append(t);
    }
    session->documentTags = clean;
    return kJWNoErr;
}

JWStatus JWSessionCopyDocumentTags(JWPrintSession session, QStringList *outTags)
{
    if (!outTags)
        return kJWParamErr;
    outTags->clear();
    if (!session)
        return kJWParamErr;
    *outTags = session->documentTags;
    return kJWNoErr;
}

JWStatus JWSessionDefaultPrintSettings(JWPrintSession session, JWPrintSettings settings)
{
    if (!session || !settings)
        return kJWParamErr;
    JWTicketRef t = JWPrintSettingsGetTicket(settings);
    const struct {
        const QString &key;
        QVariant value;
    } defaults[] = {
        {kJWPrintSettingsCopiesKey, qlonglong(1)},
        {kJWPrintSettingsCollateKey, true},
        {kJWPrintSettingsFirstPageKey, qlonglong(1)},
        {kJWPrintSettingsLastPageKey, qlonglong(kJWPrintSettingsLastPageAll)},
        {kJWTicketTypeKey, kJWPrintSettingsTicketType},
    };
    for (const auto &d : defaults) {
        QVariant have;
        // Only a missing item gets its default; values already in the ticket are kept, and any
        // other status also leaves the item alone. The function can therefore be called on
        // settings that are partly filled in.
        if (JWTicketGetItem(t, d.key, &have) == kJWNotFoundErr)
            JWPrintSettingsSetValue(settings, d.key, d.value, false);
    }
    return kJWNoErr;
}

JWStatus JWSessionValidatePageFormat(JWPrintSession session, JWPageFormat format, bool *outChanged)
{
    if (outChanged)
        *outChanged = false;
    if (!session || !format)
        return kJWParamErr;
    JWRect page0, paper0, page1, paper1;
    // The old rectangles must be read before the computation, which works on the same format
    // object; read afterwards, they would match the new ones and no change would be reported.
    JWPageFormatGetAdjustedPageRect(format, &page0);
    JWPageFormatGetAdjustedPaperRect(format, &paper0);
    // Uses the session's printer as it stands, which is null when none has been set. If this
    // fails, outChanged stays false.
    const JWStatus st = JWPageFormatComputeAdjustedRectsWithPrinter(format, session->printer);
    if (st != kJWNoErr)
        return st;
    JWPageFormatGetAdjustedPageRect(format, &page1);
    JWPageFormatGetAdjustedPaperRect(format, &paper1);
    if (outChanged)
        *outChanged = !(page0 == page1) || !(paper0 == paper1);
    return kJWNoErr;
}

JWStatus JWSessionGetColorMatchingModeLock(JWPrintSession session, bool *outLocked)
{
    if (!session || !outLocked)
        return kJWParamErr;
    *outLocked = session->colorMatchingModeLocked;
    return kJWNoErr;
}

JWStatus JWSessionSetColorMatchingModeLock(JWPrintSession session, bool locked)
{
    if (!session)
        return kJWParamErr;
    session->colorMatchingModeLocked = locked;
    return kJWNoErr;
}

JWStatus JWSessionGetPresetGraphicsType(JWPrintSession session, QString *outType)
{
    if (!outType)
        return kJWParamErr;
    *outType = QString();
    if (!session)
        return kJWParamErr;
    // An empty type counts as not set, so storing an empty string is the way to clear it.
    if (session->presetGraphicsType.isEmpty())
        return kJWNotFoundErr;
    *outType = session->presetGraphicsType;
    return kJWNoErr;
}

JWStatus JWSessionSetPresetGraphicsType(JWPrintSession session, const QString &type)
{
    if (!session)
        return kJWParamErr;
    session->presetGraphicsType = type;
    return kJWNoErr;
}

JWStatus JWSetUsingRemoteObjects(JWTypeRef object, bool use)
{
    // The static_cast checks nothing at run time, so the reference must really point to a
    // JWObject; the dynamic_casts below then tell sessions from ticket-based objects. Other kinds
    // of object have no such flag and are refused.
    auto *obj = const_cast<JWObject *>(static_cast<const JWObject *>(object));
    if (!obj)
        return kJWParamErr;
    if (auto *s = dynamic_cast<JWOpaqueSession *>(obj)) {
        s->usingRemoteObjects = use;
        return kJWNoErr;
    }
    if (auto *t = dynamic_cast<JWTicketBaseObject *>(obj)) {
        t->usingRemoteObjects = use;
        return kJWNoErr;
    }
    return kJWParamErr;
}

// Null and objects of other kinds give false, which a caller cannot tell from a flag that is off.
bool JWGetUsingRemoteObjects(JWTypeRef object)
{
    const auto *obj = static_cast<const JWObject *>(object);
    if (!obj)
        return false;
    if (const auto *s = dynamic_cast<const JWOpaqueSession *>(obj))
        return s->usingRemoteObjects;
    if (const auto *t = dynamic_cast<const JWTicketBaseObject *>(obj))
        return t->usingRemoteObjects;
    return false;
}
