// Print sessions: the printer they hold, destinations, session data, defaults for a fresh job,
// page-format validation and the remote-object switch.
#include "hx/HXNotificationCenter.h"
#include "printing/JWObjectsPrivate.h"
#include "printing/JWPageFormat.h"
#include "printing/JWPrintSettings.h"
#include "printing/JWPrinter.h"
#include "printing/JWSession.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh session and settings, which it drives through the C-style calls and
// reads back through out-parameters, checking status and value separately. Nothing carries over
// between tests. What a test creates on top of these two, such as a printer, a session copy or a
// page format, it releases itself.
struct SessionFixture : ::testing::Test {
    JWPrintSession session = nullptr;
    JWPrintSettings settings = nullptr;
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, so the bodies use both handles
        // without checking them.
        ASSERT_EQ(JWSessionCreate(&session), kJWNoErr);
        ASSERT_EQ(JWPrintSettingsCreate(&settings), kJWNoErr);
    }
    void TearDown() override
    {
        // Runs after the body even when an ASSERT ended it early.
        JWSessionRelease(session);
        JWRelease(settings);
    }
};

// Follows the printer's reference count: 1 when created, 2 once the session holds it, 1 after the
// test lets go, 2 while a session copy exists, and 1 again when that copy is released.
TEST_F(SessionFixture, HoldsItsPrinterRetained)
{
    JWPrinter printer = nullptr;
    EXPECT_EQ(JWSessionGetCurrentPrinter(session, &printer), kJWNotFoundErr);
    ASSERT_EQ(JWCreateGenericPrinter(&printer), kJWNoErr);
    // The count is read through this pointer, which stays valid after the test's own release only
    // because the session still holds the printer.
    const auto *obj = reinterpret_cast<const JWObject *>(printer);
    ASSERT_EQ(JWSessionSetCurrentJWPrinter(session, printer), kJWNoErr);
    EXPECT_EQ(obj->retainCount(), 2);
    JWRelease(printer); // the session's reference keeps it alive

    JWPrinter current = nullptr;
    ASSERT_EQ(JWSessionGetCurrentPrinter(session, &current), kJWNoErr);
    EXPECT_EQ(current, printer);
    EXPECT_EQ(JWPrinterGetID(current), kJWGenericPrinterID);
    EXPECT_EQ(obj->retainCount(), 1) << "Get does not retain";

    // Setting a printer does not by itself mark it as the application's choice; that flag is set
    // separately.
    EXPECT_FALSE(RXBSessionHasApplicationSetPrinter(session));
    RXBSessionSetApplicationSetPrinter(session, true);
    EXPECT_TRUE(RXBSessionHasApplicationSetPrinter(session));

    JWPrintSession copy = nullptr;
    ASSERT_EQ(JWSessionCopy(session, &copy), kJWNoErr);
    // The copy shares the same printer object and retains it; a cloned printer would have left
    // this count at 1.
    EXPECT_EQ(obj->retainCount(), 2);
    JWSessionRelease(copy);
    EXPECT_EQ(obj->retainCount(), 1);

    // Null clears the printer. The session held the last reference, so obj is not read after this.
    JWSessionSetCurrentJWPrinter(session, nullptr);
    EXPECT_FALSE(RXBSessionHasApplicationSetPrinter(session)) << "no printer, nothing the application set";
}

// All rows run on the same session and settings, so each starts from what the row before left. The
// image/png row, for instance, starts at type 2 and must leave it at 2.
TEST_F(SessionFixture, Destinations)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/out.pdf"));
    const QUrl workflow = QUrl::fromLocalFile(QStringLiteral("/usr/share/fendrel/workflow/Mail.app"));
    struct Case {
        uint16_t type;
        QString format;
        QUrl location;
        JWStatus status;
        // The format read back after success. It differs from the one passed in only for type 2
        // with no format, where application/pdf is filled in. Refused rows never compare it.
        QString storedFormat;
    } cases[] = {
        {1, {}, {}, kJWNoErr, {}},
        {2, QStringLiteral("application/postscript"), file, kJWNoErr, QStringLiteral("application/postscript")},
        {2, {}, file, kJWNoErr, QStringLiteral("application/pdf")},
        {2, QStringLiteral("image/png"), file, kJWParamErr, {}},
        {2, QStringLiteral("application/pdf"), QUrl(QStringLiteral("http://example.com/x.pdf")), kJWParamErr, {}},
        {3, {}, {}, kJWNoErr, {}},
        {4, QStringLiteral("application/pdf"), {}, kJWNoErr, QStringLiteral("application/pdf")},
        {5, QStringLiteral("application/pdf"), workflow, kJWNoErr, QStringLiteral("application/pdf")},
        {0, {}, {}, kJWParamErr, {}},
        {6, {}, {}, kJWParamErr, {}},
    };
    // Declared before the token so that it is destroyed after it; the callback holds a reference
    // to this list.
    QList<HXNotification> seen;
    HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWSessionSetDestinationNotification, session, [&](const HXNotification &n) { seen.append(n); });
    for (const Case &c : cases) {
        seen.clear();
        uint16_t before = 0;
        JWSessionGetDestinationType(session, settings, &before);
        EXPECT_EQ(JWSessionSetDestination(session, settings, c.type, c.format, c.location), c.status) << c.type;
        uint16_t type = 0;
        QString format;
        QUrl location;
        JWSessionGetDestinationType(session, settings, &type);
        JWSessionCopyDestinationFormat(session, settings, &format);
        JWSessionCopyDestinationLocation(session, settings, &location);
        // For a refused row the type must equal the one read before the call, and no observer may
        // have been told.
        if (c.status != kJWNoErr) {
            EXPECT_EQ(type, before) << "a refused destination changes nothing";
            EXPECT_TRUE(seen.isEmpty());
            continue;
        }
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(format, c.storedFormat);
        EXPECT_EQ(location, c.location);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].userInfo.value(QStringLiteral("JWDestType")).toInt(), c.type);
        EXPECT_EQ(seen[0].userInfo.value(QStringLiteral("JWDestLocation")).toUrl(), c.location);
        // Without a stored format, as for types 1 and 3, the key is absent from the notification
        // instead of holding an empty string.
        EXPECT_EQ(seen[0].userInfo.contains(QStringLiteral("JWDestFormat")), !c.storedFormat.isEmpty());
        QVariant v;
        JWPrintSettingsGetValue(settings, kJWPrintSettingsDestinationTypeKey, &v);
        EXPECT_EQ(v.toInt(), c.type);
        // The settings mirror the destination, but the file name is there for type 2 alone. The
        // type 3 row therefore has to remove the name the earlier rows wrote, and type 5 writes
        // none although its location is a file URL too.
        const bool hasFile = JWPrintSettingsGetValue(settings, kJWPrintSettingsOutputFilenameKey, &v) == kJWNoErr;
        EXPECT_EQ(hasFile, c.type == 2);
        if (hasFile)
            EXPECT_EQ(v.toString(), QStringLiteral("/tmp/out.pdf"));
    }
}

TEST_F(SessionFixture, DataFlagsAndTags)
{
    QVariant v;
    EXPECT_EQ(JWSessionGetDataFromSession(session, QStringLiteral("JWDisablePDFServices"), &v), kJWNotFoundErr);
    JWSessionSetDataInSession(session, QStringLiteral("JWDisablePDFServices"), true);
    JWSessionSetDataInSession(session, QStringLiteral("com.zelto.printSelection.title"), QStringLiteral("Selection"));
    ASSERT_EQ(JWSessionGetDataFromSession(session, QStringLiteral("JWDisablePDFServices"), &v), kJWNoErr);
    EXPECT_TRUE(v.toBool());
    // An invalid QVariant removes the entry. The title stored beside it must survive, which the
    // whole-map comparison below checks.
    JWSessionSetDataInSession(session, QStringLiteral("JWDisablePDFServices"), QVariant());
    EXPECT_EQ(JWSessionGetDataFromSession(session, QStringLiteral("JWDisablePDFServices"), &v), kJWNotFoundErr);
    QVariantMap data;
    JWSessionCopyData(session, &data);
    EXPECT_EQ(data, (QVariantMap{{QStringLiteral("com.zelto.printSelection.title"), QStringLiteral("Selection")}}));

    // Starts as the opposite of the expected default, so a getter that wrote nothing would fail
    // the check.
    bool flag = true;
    JWSessionGetHideFileExtension(session, &flag);
    EXPECT_FALSE(flag);
    JWSessionSetHideFileExtension(session, true);
    JWSessionGetHideFileExtension(session, &flag);
    EXPECT_TRUE(flag);

    JWSessionGetColorMatchingModeLock(session, &flag);
    EXPECT_FALSE(flag);
    JWSessionSetColorMatchingModeLock(session, true);
    JWSessionGetColorMatchingModeLock(session, &flag);
    EXPECT_TRUE(flag);

    QString graphics;
    // Unlike the two flags above, which read as false when unset, an unset graphics type is
    // reported as not found.
    EXPECT_EQ(JWSessionGetPresetGraphicsType(session, &graphics), kJWNotFoundErr);
    JWSessionSetPresetGraphicsType(session, QStringLiteral("Photo"));
    EXPECT_EQ(JWSessionGetPresetGraphicsType(session, &graphics), kJWNoErr);
    EXPECT_EQ(graphics, QStringLiteral("Photo"));

    // Tags are trimmed, empty ones dropped and repeats removed after trimming, keeping first-seen
    // order: " taxes " becomes "taxes", so the last entry is a repeat and two tags remain.
    JWSessionSetDocumentTags(session, {QStringLiteral(" taxes "), QString(), QStringLiteral("2024"), QStringLiteral("taxes")});
    QStringList tags;
    JWSessionCopyDocumentTags(session, &tags);
    EXPECT_EQ(tags, (QStringList{QStringLiteral("taxes"), QStringLiteral("2024")}));
}

TEST_F(SessionFixture, DefaultSettingsFillOnlyWhatIsMissing)
{
    // Set before the defaults are applied: 4 must survive, while collation and the page range,
    // still missing, are filled in.
    JWSetCopies(settings, 4, false);
    ASSERT_EQ(JWSessionDefaultPrintSettings(session, settings), kJWNoErr);
    uint32_t copies = 0, first = 0, last = 0;
    bool collate = false;
    JWGetCopies(settings, &copies);
    JWGetCollate(settings, &collate);
    JWGetFirstPage(settings, &first);
    JWGetLastPage(settings, &last);
    EXPECT_EQ(copies, 4u);
    EXPECT_TRUE(collate);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, kJWPrintSettingsLastPageAll);
    QVariant type;
    JWPrintSettingsGetValue(settings, kJWTicketTypeKey, &type);
    EXPECT_EQ(type.toString(), kJWPrintSettingsTicketType);
}

TEST_F(SessionFixture, ValidatePageFormatReportsChanges)
{
    JWPageFormat format = nullptr;
    ASSERT_EQ(JWPageFormatCreate(&format), kJWNoErr);
    // Starts true so that the first validation has to write false for a format that needs no
    // change.
    bool changed = true;
    ASSERT_EQ(JWSessionValidatePageFormat(session, format, &changed), kJWNoErr);
    EXPECT_FALSE(changed);
    JWSetOrientation(format, kJWLandscape, false);
    ASSERT_EQ(JWSessionValidatePageFormat(session, format, &changed), kJWNoErr);
    EXPECT_TRUE(changed);
    JWRect page;
    JWPageFormatGetAdjustedPageRect(format, &page);
    // The adjusted page starts at 0,0, so right and bottom stand for its width and height.
    EXPECT_GT(page.right, page.bottom) << "landscape pages are wider than tall";
    JWRelease(format);
}

TEST_F(SessionFixture, RemoteObjectSwitch)
{
    JWPageFormat format = nullptr;
    JWPageFormatCreate(&format);
    // The switch starts off and is kept per object, for sessions, settings and page formats alike.
    for (JWTypeRef obj : {JWTypeRef(session), JWTypeRef(settings), JWTypeRef(format)}) {
        EXPECT_FALSE(JWGetUsingRemoteObjects(obj));
        EXPECT_EQ(JWSetUsingRemoteObjects(obj, true), kJWNoErr);
        EXPECT_TRUE(JWGetUsingRemoteObjects(obj));
    }
    // A ticket is refused even though it belongs to settings whose switch was just turned on; null
    // gets the same error.
    EXPECT_EQ(JWSetUsingRemoteObjects(JWTypeRef(JWPrintSettingsGetTicket(settings)), true), kJWParamErr);
    EXPECT_EQ(JWSetUsingRemoteObjects(nullptr, true), kJWParamErr);
    JWRelease(format);
}

} // namespace
