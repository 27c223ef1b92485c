// The host's side of the remote pane protocol against a scripted service in this process: bad
// frames, the asynchronous pair, a paused connection, what the service may and may not learn, and
// the service's own messages.
#include "FakeRemoteService.h"
#include "RemotePaneFixture.h"

#include "extensions/JWRemotePDE.h"
#include "extensions/JWRemotePDEHostViewController.h"
#include "extensions/JWRemotePDEProtocol.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "platform/remoteview/HXRemoteConnection.h"
#include "platform/remoteview/HXRemoteView.h"
#include "support/PrintSystem.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace fendrel::test;
using namespace JWRemotePDEProtocol;

namespace {

// Puts a four-byte big-endian length in front of the body, the form in which messages travel on
// the connection. A four-byte body thus becomes 00 00 00 04 followed by its bytes. The length is
// taken from the body itself, so a test that wants a wrong length has to write the header by hand
// or cut the result.
QByteArray framed(const QByteArray &body)
{
    QByteArray f(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), f.data());
    return f + body;
}

// Gives a test a host connected to the scripted service, with the sample bundle's two panels
// active. The tests address these by the ids A and B, where pdes[0] is A and pdes[1] is B.
class RemotePDEProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PrintSystem::use()); }
    void SetUp() override
    {
        // The bundle has to be in place before the host activates it, and the host must have its
        // view controller before a plug-in is activated.
        bundle = fx.addSample(QStringLiteral("SampleOptions"));
        host = JWRemotePDEHost::initWithPrintInfo(fx.info);
        vc = host->loadRemotePDEHost(ServiceBundleIdentifier);
        ASSERT_TRUE(vc);
        pdes = host->activatePlugin(bundle, QStringLiteral("fendrel_mono"), &parent);
        ASSERT_EQ(pdes.size(), 2u);
    }

    // Members are destroyed in reverse order: the proxies and the host go first, while the parent
    // widget, the scripted service and the print info still exist. Keep this order when adding
    // members.
    RemotePaneFixture fx;
    FakeService service;
    QWidget parent;
    QString bundle;
    std::shared_ptr<JWRemotePDEHost> host;
    JWRemotePDEHostViewController *vc = nullptr;
    std::vector<std::shared_ptr<JWRemotePDE>> pdes;
};

// Sends one bad frame per case in place of the reply to ReadValues, so that it arrives while the
// proxy is waiting. The wait must end early, the service must count as terminated and the calls
// must come back with their fallbacks.
TEST_F(RemotePDEProtocol, BadFramesFromTheServiceAreRejectedLoggedAndEndIt)
{
    // The first case announces 0x7fffffff bytes and sends no body. The next four have a correct
    // length, so they pass the framing and must fail on their content. The last one is a 68-byte
    // frame cut to 20: the header promises 64 bytes, 16 follow, then the connection closes.
    const struct {
        const char *what;
        QByteArray bytes;
        bool closeAfter;
    } cases[] = {
        {"a length over the limit", QByteArray("\x7f\xff\xff\xff", 4), false},
        {"malformed CBOR", framed(QByteArray("\xff\xfe\xfd\xfc", 4)), false},
        {"a frame that is not a map", framed(QCborValue(QCborArray{1, 2}).toCbor()), false},
        {"a frame of unknown form", framed(QCborValue(QCborMap{{QStringLiteral("t"), QStringLiteral("bogus")}}).toCbor()), false},
        {"a call whose message is not a map",
         framed(QCborValue(QCborMap{{QStringLiteral("t"), QStringLiteral("call")}, {QStringLiteral("n"), 1}, {QStringLiteral("m"), 3}}).toCbor()), false},
        {"a truncated frame, then the end", framed(QByteArray(64, 'x')).left(20), true},
    };
    // A bad frame ends the service it came from, so a case needs its own print info, service and
    // host.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RemotePaneFixture fx2;
        FakeService fake;
        auto h = JWRemotePDEHost::initWithPrintInfo(fx2.info);
        fx2.addSample(QStringLiteral("SampleOptions"));
        auto *v = h->loadRemotePDEHost(ServiceBundleIdentifier);
        ASSERT_TRUE(v);
        auto list = h->activatePlugin(fx2.printers.path() + "/SampleOptions.plugin", "fendrel_mono", &parent);
        ASSERT_EQ(list.size(), 2u);
        // Returning false leaves a message to the fake's ordinary handling, which the activation
        // above and the later calls rely on. Returning true means the script has dealt with it.
        fake.script = [&](const QVariantMap &m, const HXRemoteConnection::Replier &) {
            if (m.value(HostMessage) != ReadValues)
                return false;
            // Written to the raw socket, because the connection would encode and frame the bytes
            // properly. The flush pushes them out before a possible disconnect.
            fake.raw->write(c.bytes);
            fake.raw->flush();
            if (c.closeAfter)
                fake.raw->disconnectFromServer();
            return true; // never answered properly
        };
        RemoteLog log;
        QElapsedTimer clock;
        clock.start();
        // A service lost during the read counts as no error: the result is 0, as it is on a paused
        // connection.
        EXPECT_EQ(list.front()->readValuesFromPrintSettings(), 0);
        EXPECT_LT(clock.elapsed(), 4000) << "no hang on a bad frame";
        EXPECT_TRUE(v->serviceTerminated());
        // A truncated frame never becomes a complete message, so there is nothing to reject. That
        // case leaves just the line about the ended service.
        if (!c.closeAfter)
            EXPECT_TRUE(log.contains("Rejected a message from the remote peer")) << log.captured.join('\n').toStdString();
        EXPECT_TRUE(log.contains("The remote view service ended"));
        // Asks the second panel, which had no call under way when the service ended. Its answer
        // must be yes, or a dead service would keep the dialog from closing.
        EXPECT_TRUE(list.back()->allowedToDismiss()) << "the panel goes on";
    }
}

// An asynchronous call has two parts: an empty reply that accepts it, then an AsyncMessageFinished
// carrying the panel's id and the result. The outcome must be matched by id, whatever order the
// finishes come in.
TEST_F(RemotePDEProtocol, AFinishForAnotherPanelDoesNotEndThisPanelsWait)
{
    auto a = pdes[0], b = pdes[1];
    service.script = [&](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
        const QString name = m.value(HostMessage).toString();
        if (name != WriteValues && name != ShouldPrint)
            return false;
        // The empty reply says that the call was taken and that its result will follow separately.
        reply(nullptr);
        if (name == WriteValues) {
            // While A waits, B's finish with 5 and an unknown panel's with 6 come first. A's own 7
            // comes 300 ms later, so a wait that ended on the first finish would return 5.
            QTimer::singleShot(0, [&] { service.connection->call({{RemotePDEMessage, AsyncMessageFinished}, {PDEID, "B"}, {ReplyOSStatusKey, 5}}); });
            QTimer::singleShot(0, [&] { service.connection->call({{RemotePDEMessage, AsyncMessageFinished}, {PDEID, "nobody"}, {ReplyOSStatusKey, 6}}); });
            QTimer::singleShot(300, [&] { service.connection->call({{RemotePDEMessage, AsyncMessageFinished}, {PDEID, "A"}, {ReplyOSStatusKey, 7}, {PrintSettingsDict, QVariantMap()}}); });
        } else {
            // Finished before the proxy even starts to wait.
            service.connection->call({{RemotePDEMessage, AsyncMessageFinished}, {PDEID, "A"}, {ReplyBOOLKey, false}});
        }
        return true;
    };
    // Must be 7, A's own status. B's 5 is stored with B, and the 6 belongs to no panel and is
    // dropped.
    EXPECT_EQ(a->writeValuesToPrintSettings(), 7);
    ASSERT_TRUE(b->asyncReplyMessageDict().has_value()) << "the other panel keeps its outcome";
    EXPECT_EQ(b->asyncReplyMessageDict()->value(ReplyOSStatusKey), 5);
    // A's outcome was used up by the write that returned it. A leftover would be taken for the
    // result of A's next call.
    EXPECT_FALSE(a->asyncReplyMessageDict().has_value());
    EXPECT_FALSE(host->hasAsyncCalls());
    // Here the finish comes in before the wait begins and must still be found. The script answers
    // no because the fallback is yes: a lost outcome would show as true.
    EXPECT_FALSE(a->allowedToDismiss());
}

// While communication is paused, the proxies return their fallbacks at once (0 for reading and
// writing, yes for dismissal) and the service's questions get no content. Starting it again
// restores the answers on the same connection.
TEST_F(RemotePDEProtocol, APausedConnectionSendsNothingAndWaitsForNothing)
{
    vc->stopRemoteCommunication();
    // Activation has already sent messages, so the count is compared with this value and not with
    // zero.
    const qsizetype before = service.received.size();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(pdes[0]->readValuesFromPrintSettings(), 0);
    EXPECT_EQ(pdes[0]->writeValuesToPrintSettings(), 0);
    EXPECT_TRUE(pdes[0]->allowedToDismiss());
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_FALSE(service.ask({{RemotePDEMessage, GetPrintSettings}}).has_value()) << "answered with none";
    EXPECT_EQ(service.received.size(), before);
    vc->startRemoteCommunication();
    EXPECT_TRUE(service.ask({{RemotePDEMessage, GetPrintSettings}}).has_value());
}

// Plants one marker string under the secret keys in the settings, the session and a nested
// dictionary, then searches the bytes of what the service received or was told. Ordinary values
// set beside them must arrive, so the test cannot pass merely because nothing was sent.
TEST_F(RemotePDEProtocol, PasswordsThePINAndTheAccountIDNeverReachTheService)
{
    JWPrintSettings settings = fx.info->JWPrintSettings();
    const QStringList secrets{"job-password", "cupsJobAccountId", "jobAccountID", "cupsJobPassword", "JWPrintingSavedJobPIN"};
    for (const QString &key : secrets)
        JWPrintSettingsSetValue(settings, key, QStringLiteral("s3cret"), false);
    // The secret sits one level down, next to a harmless title. The filter has to go into the
    // dictionary and take out that entry while keeping the rest.
    JWPrintSettingsSetValue(settings, "PDF_AUX_DICTIONARY",
                            QVariantMap{{"Title", "Report"}, {"kDVPDFContextUserPassword", "s3cret"}}, false);
    JWPrintSettingsSetValue(settings, "com.fendrel.sample.Finish", "Matte", false);
    // Changed settings are forwarded from the event loop, so give them time to arrive before the
    // messages are examined.
    processEventsFor(100);
    vc->updatePPDMarkedOptions();
    JWSessionSetDataInSession(fx.info->JWPrintSession(), "job-password", "s3cret");
    JWSessionSetDataInSession(fx.info->JWPrintSession(), "com.example.data", 1);
    const auto session = service.ask({{RemotePDEMessage, GetPrintSession}});
    const auto fetched = service.ask({{RemotePDEMessage, GetPrintSettings}});
    processEventsFor(100);

    // Encoding the messages again turns nested maps into plain bytes, so one search covers keys at
    // any depth. The two replies are added by hand because they are not in the received list.
    const QByteArray everything = [&] {
        QByteArray all;
        for (const QVariantMap &m : service.received)
            all += HXRemoteEncodeMessage(m);
        if (session)
            all += HXRemoteEncodeMessage(*session);
        if (fetched)
            all += HXRemoteEncodeMessage(*fetched);
        return all;
    }();
    EXPECT_FALSE(everything.contains("s3cret"));
    ASSERT_EQ(service.messagesNamed(UpdatePPDMarkedOptions).size(), 1);
    const QVariantMap sent = service.messagesNamed(UpdatePPDMarkedOptions).front().value(PrintSettingsDict).toMap();
    EXPECT_EQ(sent.value("com.fendrel.sample.Finish"), "Matte");
    EXPECT_EQ(sent.value("PDF_AUX_DICTIONARY").toMap().value("Title"), "Report");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->value("com.example.data"), 1);
    EXPECT_FALSE(service.messagesNamed(PrintSettingsSetValue).isEmpty()) << "ordinary values are forwarded";
}

// Goes through the requests a service may make of the host and checks their effect on the print
// info. Values the service sets itself must not be forwarded back to it.
TEST_F(RemotePDEProtocol, TheServicesMessagesActOnThePrintInfoAndAreNotEchoed)
{
    // Let messages still queued from the set-up arrive before clearing the list, or they would
    // look like an echo below.
    processEventsFor(50);
    service.received.clear();
    EXPECT_FALSE(service.ask({{RemotePDEMessage, PrintSettingsSetValue},
                              {JWDictKeyValue, QVariantMap{{"PrintSettingsKey", "com.fendrel.sample.Draft"}, {"PrintSettingsValue", true}}}}));
    QVariant value;
    JWPrintSettingsGetValue(fx.info->JWPrintSettings(), "com.fendrel.sample.Draft", &value);
    EXPECT_EQ(value, true);
    processEventsFor(100);
    EXPECT_TRUE(service.messagesNamed(PrintSettingsSetValue).isEmpty()) << "no echo";

    // The session's PPD reference belongs to the host. The attempt is ignored, so reading the key
    // afterwards still gives an error status.
    service.ask({{RemotePDEMessage, PrintSessionSetData}, {JWDictKeyValue, QVariantMap{{PrintSessionDataKey, kJWPPDReferenceKey}, {PrintSessionDataValue, "x"}}}});
    QVariant data;
    EXPECT_NE(JWSessionGetDataFromSession(fx.info->JWPrintSession(), kJWPPDReferenceKey, &data), 0) << "never set from the service";

    // 65537 is 0x10001, so its low 16 bits give 1, a destination that is accepted.
    const auto destination = service.ask({{RemotePDEMessage, PrintSessionSetDestination},
                                          {JWDictKeyValue, QVariantMap{{"JWDestType", 65536 + 1}}}});
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->value(ReplyOSStatusKey), 0);
    uint16_t type = 0;
    JWSessionGetDestinationType(fx.info->JWPrintSession(), nullptr, &type);
    EXPECT_EQ(type, 1) << "the low 16 bits";
    // The viewer and the workflow destinations run or open what their location names: never
    // chosen by a service.
    for (int refused : {4, 5}) {
        const auto answer = service.ask({{RemotePDEMessage, PrintSessionSetDestination},
                                         {JWDictKeyValue, QVariantMap{{"JWDestType", refused}, {"JWDestFormat", "application/pdf"},
                                                                      {"JWDestLocation", "file:///bin/sh"}}}});
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->value(ReplyOSStatusKey).toInt(), 0) << refused;
        // The type is still 1 from the accepted request above, so a refusal changes nothing
        // instead of falling back to some default.
        JWSessionGetDestinationType(fx.info->JWPrintSession(), nullptr, &type);
        EXPECT_EQ(type, 1) << refused;
    }

    service.ask({{RemotePDEMessage, SetDefaultButtonTitle}, {DefaultButtonTitle, "Send"}});
    EXPECT_EQ(fx.info->printButtonTitle(), "Send");
    service.ask({{RemotePDEMessage, SetDefaultButtonEnabled}, {DefaultButtonEnabled, false}});
    EXPECT_FALSE(fx.info->printButtonEnabled());

    const auto marked = service.ask({{RemotePDEMessage, GetMarkedPPDOptions}});
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->contains("PageSize")) << "the PPD's marked choices";
    // Without a choice the request is incomplete and gets no content in reply. With one, the reply
    // carries the verdict together with fresh marked options and settings.
    EXPECT_FALSE(service.ask({{RemotePDEMessage, WillChangePPDOptionKeyValue}, {PPDOption, "Duplex"}}).has_value());
    const auto change = service.ask({{RemotePDEMessage, WillChangePPDOptionKeyValue}, {PPDOption, "Duplex"}, {PPDChoice, "None"}});
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->value(ReplyBOOLKey).toBool());
    EXPECT_TRUE(change->contains(MarkedPPDOptions) && change->contains(PrintSettingsDict));
    EXPECT_FALSE(service.ask({{RemotePDEMessage, "NoSuchMessage"}}).has_value());

    service.ask({{RemotePDEMessage, PanelViewDidResize}, {PDEWidth, 320.0}, {PDEHeight, 120.0}});
    processEventsFor(50);
    EXPECT_EQ(host->remotePDEView()->size(), QSize(320, 120));
}

TEST_F(RemotePDEProtocol, ProxiesAnswerTheirFallbacksWithoutReplies)
{
    // The scripted service answers nothing but LoadPDEBundle.
    auto a = pdes[0];
    // An empty option or choice is left out of the message instead of being sent as an empty
    // string. The expected key lists are in ascending order because a QVariantMap returns its keys
    // sorted.
    a->PPDOptionKeyValueDidChange(QString(), QString());
    a->PPDOptionKeyValueDidChange("Duplex", QString());
    const auto changes = service.messagesNamed(JWRemotePDEProtocol::PPDOptionKeyValueDidChange);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].keys(), (QStringList{HostMessage, PDEID}));
    EXPECT_EQ(changes[1].keys(), (QStringList{HostMessage, PDEID, PPDOption}));
    EXPECT_TRUE(a->getSupportedPPDOptionKeys().isEmpty());
    EXPECT_FALSE(a->showPDEPanelHelp());
    // The service gives no size in reply to WillShow, which is no error: the view goes into the
    // parent at the size it has.
    EXPECT_EQ(a->show(), 0) << "shown at the present size";
    EXPECT_EQ(host->remotePDEView()->parentWidget(), &parent);
    processEventsFor(50);
    EXPECT_EQ(service.messagesNamed(DidShow).size(), 1) << "DidShow comes later from the event loop";
    // Hiding takes the view out of the parent widget, so the parent no longer owns it.
    EXPECT_EQ(a->hide(false), 0);
    EXPECT_EQ(host->remotePDEView()->parentWidget(), nullptr);
    EXPECT_EQ(a->description(), "RemotePDE pdeID=A");
}
} // namespace

namespace {
// The host rebuilds the service's panel from a list of control descriptions. User changes travel
// to the service and descriptions travel back, and an update from the service must not be reported
// as if the user had made it.
TEST_F(RemotePDEProtocol, TheMirroredViewFollowsTheServiceAndReportsTheUser)
{
    auto a = pdes[0];
    const QVariantMap draft{{"Kind", "checkbox"}, {"Name", "draft"}, {"Text", "Draft"}, {"Value", false}, {"Enabled", true}};
    service.script = [&](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
        if (m.value(HostMessage) != WillShow)
            return false;
        const QVariantMap r{{PDEWidth, 200.0}, {PDEHeight, 80.0}, {PDEViewDescription, QVariantList{draft}}};
        reply(&r);
        return true;
    };
    ASSERT_EQ(a->show(), 0);
    HXRemoteView *view = host->remotePDEView();
    EXPECT_EQ(view->size(), QSize(200, 80));
    auto *box = qobject_cast<QAbstractButton *>(view->control("draft"));
    ASSERT_TRUE(box);
    parent.show();
    // Clicks near the left edge, where a check box has its indicator. The middle of a wide box may
    // lie outside the area that reacts to the mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    const auto changes = service.messagesNamed(ViewControlValueChanged);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].value(PDEID), "A");
    EXPECT_EQ(changes[0].value(ControlName), "draft");
    EXPECT_EQ(changes[0].value(ControlValue), true);

    // The service's panel changed its control: the mirror follows without reporting it back.
    QVariantMap unchecked = draft;
    // The value equals the one in the first description, but the click has since checked the box,
    // so this update really changes it.
    unchecked.insert("Value", false);
    unchecked.insert("Enabled", false);
    service.ask({{RemotePDEMessage, PanelViewDescriptionDidChange}, {PDEID, "A"}, {PDEViewDescription, QVariantList{unchecked}}});
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    // Still the one report from the click: unchecking the box from the description added none.
    EXPECT_EQ(service.messagesNamed(ViewControlValueChanged).size(), 1);
    // Another panel's description is not this view's; a flood of controls is cut short.
    service.ask({{RemotePDEMessage, PanelViewDescriptionDidChange}, {PDEID, "B"}, {PDEViewDescription, QVariantList{}}});
    // B's empty list would have removed the control had it been applied to A's view.
    EXPECT_TRUE(view->control("draft"));
    QVariantList flood;
    // The names differ, so the entries cannot merge into one control by name and the limit itself
    // is put to the test.
    for (int i = 0; i < 5000; ++i) {
        QVariantMap r = draft;
        r.insert("Name", QStringLiteral("c%1").arg(i));
        flood.append(r);
    }
    service.ask({{RemotePDEMessage, PanelViewDescriptionDidChange}, {PDEID, "A"}, {PDEViewDescription, flood}});
    EXPECT_EQ(view->findChildren<QAbstractButton *>().size(), HXRemoteView::kMaxControls);
}
} // namespace

namespace {
// Together with the set-up the host is loaded three times. Later loads must return the same view
// controller and must not register for notifications again.
TEST_F(RemotePDEProtocol, ConnectingAgainMakesNoNewServiceAndForwardsEachNotificationOnce)
{
    EXPECT_EQ(host->loadRemotePDEHost(ServiceBundleIdentifier), vc);
    EXPECT_EQ(host->loadRemotePDEHost(ServiceBundleIdentifier), vc);
    processEventsFor(50);
    service.received.clear();
    HXNotificationCenter::defaultCenter().postNotification(QStringLiteral("JWPrintDuplexChangedNotification"), fx.info.get());
    processEventsFor(100);
    QStringList names;
    for (const QVariantMap &m : service.received)
        names << m.value(HostMessage).toString();
    // Compares the whole list, so both the order and the number count: an observer added per load
    // would make the three names appear three times over. The tickets go first so that the service
    // has current values when it handles the notification.
    EXPECT_EQ(names, (QStringList{UpdatePrintSettings, UpdatePageFormat, SendNotification})) << "fresh tickets, then the name";
    EXPECT_EQ(service.received.last().value(Notification), "JWPrintDuplexChangedNotification");
}
} // namespace

namespace {
// Marking the PPD reaches the service through the host stored in the print info. The same call is
// made without and with that host to show that the link decides.
TEST_F(RemotePDEProtocol, MarkingThePPDFromTheSettingsReachesTheServiceOfThePrintInfosHost)
{
    ASSERT_TRUE(fx.printer && fx.printer->ppdWrapper());
    processEventsFor(50);
    service.received.clear();
    fx.printer->ppdWrapper()->markPPDFromSettings(fx.info);
    processEventsFor(100);
    EXPECT_TRUE(service.messagesNamed(UpdatePPDMarkedOptions).isEmpty()) << "no host in the print info yet";
    // The fixture's host was created with this print info, but that alone does not enter it there;
    // it has to be set.
    fx.info->setRemotePDEHost(host);
    fx.printer->ppdWrapper()->markPPDFromSettings(fx.info);
    processEventsFor(100);
    const auto sent = service.messagesNamed(UpdatePPDMarkedOptions);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].value(PPDMarkedOptionsDict).toMap().contains("PageSize"));
    // Takes the link back, so the print info no longer refers to the host when the fixture is torn
    // down.
    fx.info->setRemotePDEHost(nullptr);
}
} // namespace
