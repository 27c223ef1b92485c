// Print sessions: one print job's context beside its settings and page format: the current
// printer, the destination (type, format, location), the hide-extension flag, data the
// application or the panel puts into the session, document tags, the colour-matching lock and the
// preset graphics type.
//
// JWSessionSetDestination posts, on HXNotificationCenter::defaultCenter() and on the calling
// thread, kJWSessionSetDestinationNotification ("JWSessionSetDestination") with the session as
// object and the user info {"JWDestType": number, "JWDestFormat": string (absent when none),
// "JWDestLocation": QUrl (absent when none)}.
#pragma once

#include "JWTypes.h"
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

extern const QString kJWSessionSetDestinationNotification; // "JWSessionSetDestination"
extern const QString kJWDestTypeKey;                       // "JWDestType"
extern const QString kJWDestFormatKey;                     // "JWDestFormat"
extern const QString kJWDestLocationKey;                   // "JWDestLocation"
// Session data the panel never takes from a remote pane.
extern const QString kJWPPDReferenceKey;                   // "kJWPPDReference"

// JWDestinationType
enum JWDestinationType : uint16_t {
    kJWDestinationInvalid = 0,
    kJWDestinationPrinter = 1,
    kJWDestinationFile = 2,     // format "application/pdf" or "application/postscript"
    kJWDestinationFax = 3,
    kJWDestinationPreview = 4,  // open in the PDF viewer, format "application/pdf"
    kJWDestinationProcessPDF = 5, // a PDF workflow item, format "application/pdf", location the item
};

extern const QString kJWDestinationFormatPDF;        // "application/pdf"
extern const QString kJWDestinationFormatPostScript; // "application/postscript"

// A new session: no printer, destination printer (1) with no format or location.
JWStatus JWSessionCreate(JWPrintSession *outSession);
JWPrintSession JWSessionRetain(JWPrintSession session);
void JWSessionRelease(JWPrintSession session);
// A new session with the same printer, destination, flags, data and tags.
JWStatus JWSessionCopy(JWPrintSession session, JWPrintSession *outCopy);

// The current printer, borrowed; kJWNotFoundErr (and NULL) when none is set.
JWStatus JWSessionGetCurrentPrinter(JWPrintSession session, JWPrinter *outPrinter);
// Holds the printer retained (NULL clears it).
JWStatus JWSessionSetCurrentJWPrinter(JWPrintSession session, JWPrinter printer);
// Whether the application chose the printer before the panel opened. The host's print info sets
// this when the application sets its printer (RXBSessionSetApplicationSetPrinter); the panel's
// own printer switches leave it alone.
bool RXBSessionHasApplicationSetPrinter(JWPrintSession session);
JWStatus RXBSessionSetApplicationSetPrinter(JWPrintSession session, bool set);

// Sets the destination in one call. type 1..5 (kJWParamErr otherwise); a file destination takes
// "application/pdf" or "application/postscript" (empty: PDF) and a location that, when given,
// must be a local file URL. settings may be NULL; when given, they record the destination type
// (kJWPrintSettingsDestinationTypeKey) and, for a file, its path (kJWPrintSettingsOutputFilenameKey),
// the keys the job is submitted from. Posts kJWSessionSetDestinationNotification on success.
JWStatus JWSessionSetDestination(JWPrintSession session, JWPrintSettings settings, uint16_t type,
                                 const QString &format, const QUrl &location);
// settings are accepted for callers' sake; the session's own destination answers.
JWStatus JWSessionGetDestinationType(JWPrintSession session, JWPrintSettings settings, uint16_t *outType);
// A null QString / an empty QUrl (status 0) when the destination has none.
JWStatus JWSessionCopyDestinationFormat(JWPrintSession session, JWPrintSettings settings, QString *outFormat);
JWStatus JWSessionCopyDestinationLocation(JWPrintSession session, JWPrintSettings settings, QUrl *outLocation);

JWStatus JWSessionSetHideFileExtension(JWPrintSession session, bool hide);
JWStatus JWSessionGetHideFileExtension(JWPrintSession session, bool *outHide);

// Session data: an invalid value removes the key; Get answers kJWNotFoundErr for a missing key.
JWStatus JWSessionSetDataInSession(JWPrintSession session, const QString &key, const QVariant &value);
JWStatus JWSessionGetDataFromSession(JWPrintSession session, const QString &key, QVariant *outValue);
// A copy of all session data.
JWStatus JWSessionCopyData(JWPrintSession session, QVariantMap *outData);

// Document tags of a saved PDF (empty and duplicate tags dropped, order kept).
JWStatus JWSessionSetDocumentTags(JWPrintSession session, const QStringList &tags);
JWStatus JWSessionCopyDocumentTags(JWPrintSession session, QStringList *outTags);

// Puts the defaults of a fresh job into the settings where they hold no value: 1 copy, collated,
// pages 1 to kJWPrintSettingsLastPageAll, and the ticket type. Values already present stay.
JWStatus JWSessionDefaultPrintSettings(JWPrintSession session, JWPrintSettings settings);
// Brings the page format's adjusted rectangles in line with the session's current printer (none:
// the paper's own margins). outChanged (may be NULL) tells whether they changed.
JWStatus JWSessionValidatePageFormat(JWPrintSession session, JWPageFormat format, bool *outChanged);

// Whether the colour-matching mode is locked by the application ("ZL_ColorMatchingMode" then stays).
JWStatus JWSessionGetColorMatchingModeLock(JWPrintSession session, bool *outLocked);
JWStatus JWSessionSetColorMatchingModeLock(JWPrintSession session, bool locked);

// The kind of printer presets the application wants ("General", "All", "None", ...); a null
// QString with kJWNotFoundErr when the application set none.
JWStatus JWSessionGetPresetGraphicsType(JWPrintSession session, QString *outType);
JWStatus JWSessionSetPresetGraphicsType(JWPrintSession session, const QString &type);

// The remote-object switch of a session, print settings or page format: whether the library
// should take the printer's values from the scheduler's objects. Other objects: kJWParamErr.
JWStatus JWSetUsingRemoteObjects(JWTypeRef object, bool use);
bool JWGetUsingRemoteObjects(JWTypeRef object);
