// The secure store loads its Secret Service module (libsecret and what it brings) only when a
// secret was ever stored: a panel opened on a PIN printer with nothing remembered asks the
// keyring nothing. The names of stored items are listed beside the preferences; items an older
// panel stored before that list existed are still found, and an item removed in the keyring
// application leaves the list at its next lookup. A process of its own: whether the module is
// loaded is a fact of the process.
#include "secfax_support.h"

#include "panel/JWPrinterOptionsSectionController.h"
#include "panes/JWJobPinViewController.h"
#include "panes/JWOptionalJobSecurityController.h"

#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXFileStore.h"
#include "platform/printing/JWPreferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <dlfcn.h>

using Role = JWPrintPanelController::Role;

namespace {

const QString kPIN = QStringLiteral("JWPrintingSavedJobPIN");

QString namesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fendrel/secure-store-names.json");
}

bool moduleLoaded()
{
    void *module = dlopen(FENDREL_BINARY_DIR "/platform/libfendrel_secretservice.so", RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

// The list as written to its file (waiting for the store's writer first); nullopt when there is none.
std::optional<QStringList> listedNames()
{
    HXFileStore::flushAll(10000);
    QFile f(namesPath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (!o.contains(QStringLiteral("names")))
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &v : o.value(QStringLiteral("names")).toArray())
        names.append(v.toString());
    return names;
}

// Writes the list as another process would (after this process's own writes have landed).
void writeList(const QStringList &names)
{
    HXFileStore::flushAll(10000);
    QDir().mkpath(QFileInfo(namesPath()).absolutePath());
    QFile f(namesPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("names"), QJsonArray::fromStringList(names)}})
                .toJson());
}

class SecureStoreNamesCupsTest : public secfax::SecretServiceSuite {
protected:
    HXScriptedAlertResponder alerts;
};

// Runs first (declaration order): nothing in this process has asked the store yet.
TEST_F(SecureStoreNamesCupsTest, APanelOnAPINPrinterWithNothingStoredLoadsNoSecretServiceUntilAPINIsRemembered)
{
    writeList({});
    RXBSetPrintingPref(kPIN, QVariant());
    RXBSetPrintingPref(kJWPrintingSavedJobAccountIDPref, QVariant());
    ASSERT_FALSE(moduleLoaded());

    auto info = HXPrintInfo::create();
    auto panel = fendrel::test::openPanelOn(info, QStringLiteral("fendrel_sec_optional"));
    ASSERT_TRUE(panel && panel->panelWindow());
    panel->panelWindow()->show();
    QApplication::setActiveWindow(panel->panelWindow());
    auto *optional = qobject_cast<JWOptionalJobSecurityController *>(panel->pane(Role::OptionalJobSecurity));
    ASSERT_NE(optional, nullptr);
    optional->showExpandedPrintOption(true);
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] { return !pinRow->isReadingRememberedPIN() && !optional->jobAccountIDViewController()->isReadingRememberedAccountID(); },
        30000))
        << "the store answered both rows";
    EXPECT_FALSE(moduleLoaded()) << "the Secret Service module was loaded with nothing ever stored";

    // The user switches the PIN on and types one: it is remembered, and now the module is there.
    pinRow->useJobPINSwitch()->click();
    QLineEdit *field = pinRow->jobPINTextField();
    EXPECT_EQ(field->text().size(), 4) << "a PIN made up, nothing remembered";
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("2468"));
    QTest::keyClick(field, Qt::Key_Tab);
    // Remembered for the printer it was typed for.
    const QString remembered = secfax::rememberedName(kPIN, "fendrel_sec_optional");
    EXPECT_TRUE(secfax::storeComesToHold(remembered, QStringLiteral("2468")));
    EXPECT_TRUE(moduleLoaded());
    EXPECT_EQ(listedNames().value_or(QStringList{QStringLiteral("(no list)")}), QStringList{remembered});
    EXPECT_TRUE(pinRow->pinNotRememberedLabel()->isHidden());
    panel.reset();

    // The store gives it back, and lets the name go with the item.
    EXPECT_EQ(secfax::storedSecret(remembered), "2468");
    HXSecureStore::removeSecret(remembered);
    EXPECT_EQ(listedNames().value_or(QStringList{QStringLiteral("(no list)")}), QStringList{});
}

TEST_F(SecureStoreNamesCupsTest, ItemsStoredBeforeTheListExistedAreFoundAndListed)
{
    ASSERT_EQ(HXSecureStore::setSecret(kPIN, QStringLiteral("9753"), QStringLiteral("Fendrel test")), HXSecureStore::Status::Ok);
    ASSERT_EQ(HXSecureStore::setSecret(QStringLiteral("fendrel-test-other"), QStringLiteral("1"), QStringLiteral("Fendrel test")),
              HXSecureStore::Status::Ok);
    HXFileStore::flushAll(10000);
    QFile::remove(namesPath());

    QString secret;
    EXPECT_EQ(HXSecureStore::copySecret(kPIN, &secret), HXSecureStore::Status::Ok);
    EXPECT_EQ(secret, "9753");
    auto names = listedNames().value_or(QStringList{QStringLiteral("(no list)")});
    names.sort();
    EXPECT_EQ(names, (QStringList{kPIN, QStringLiteral("fendrel-test-other")})) << "the list is made from the keyring's items";

    // A list that lost a name (a damaged or foreign list) hides nothing once rebuilt, and a
    // removal leaves the other names.
    EXPECT_EQ(HXSecureStore::removeSecret(QStringLiteral("fendrel-test-other")), HXSecureStore::Status::Ok);
    EXPECT_EQ(listedNames().value_or(QStringList{}), QStringList{kPIN});
    HXSecureStore::removeSecret(kPIN);
}

TEST_F(SecureStoreNamesCupsTest, ANameWhoseItemWasRemovedInTheKeyringLeavesTheList)
{
    writeList({kPIN, QStringLiteral("fendrel-test-gone")});
    QString secret = QStringLiteral("stale");
    EXPECT_EQ(HXSecureStore::copySecret(QStringLiteral("fendrel-test-gone"), &secret), HXSecureStore::Status::NotFound);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(listedNames().value_or(QStringList{}), QStringList{kPIN});
    // A name not listed is answered from the list, a later store of it is found again.
    EXPECT_EQ(HXSecureStore::copySecret(QStringLiteral("fendrel-test-gone"), &secret), HXSecureStore::Status::NotFound);
    ASSERT_EQ(HXSecureStore::setSecret(QStringLiteral("fendrel-test-gone"), QStringLiteral("42"), QStringLiteral("Fendrel test")),
              HXSecureStore::Status::Ok);
    EXPECT_EQ(HXSecureStore::copySecret(QStringLiteral("fendrel-test-gone"), &secret), HXSecureStore::Status::Ok);
    EXPECT_EQ(secret, "42");
    HXSecureStore::removeSecret(QStringLiteral("fendrel-test-gone"));
    HXSecureStore::removeSecret(kPIN);
}

} // namespace
