/*
 * Ties a row to a print info through observation tokens. setPrintInfo drops the old tokens, stores
 * the print info, subscribes and then runs rebuild; later changes come back through
 * observeValueForKeyPath, by default into doUpdate. Tokens on the printer are kept apart from
 * those on the print info, so that a change of printer can replace them alone.
 */
#include "JWOptionRowController.h"

#include "JWOptionPaneController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

#include "panel/JWPopUpButton.h"

#include <QPointer>

JWOptionRowController::~JWOptionRowController()
{
    m_printerObservations.clear();
    clearObservations();
}

void JWOptionRowController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Old observations end before the print info is replaced. A null print info therefore leaves
    // the row with no observations, and rebuild is not run.
    m_printerObservations.clear();
    m_observedPrinter.reset();
    clearObservations();
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    // The callbacks hold a QPointer, which turns null when the row is destroyed, hence the test in
    // each.
    QPointer<JWOptionRowController> self(this);
    const QStringList keys = observedKeys();
    if (!observedPrinterKeys().isEmpty()) {
        // The printer's own keys follow the current printer before the row hears of the change.
        keepObservation(printInfo->observe(QStringLiteral("currentPrinter"), [self, keys] {
            if (!self)
                return;
            self->moveObservedPrinter();
            if (keys.contains(QStringLiteral("currentPrinter")))
                self->observeValueForKeyPath(QStringLiteral("currentPrinter"));
        }));
        // Subscribes to the printer that is already current, without waiting for a change.
        moveObservedPrinter();
    }
    for (const QString &key : keys) {
        // The handler above already tells the row of "currentPrinter"; a second observation would
        // report each change twice.
        if (key == QStringLiteral("currentPrinter") && !observedPrinterKeys().isEmpty())
            continue;
        keepObservation(printInfo->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
    }
    rebuild();
}

void JWOptionRowController::rebuild()
{
    doUpdate();
}

void JWOptionRowController::postOnPrintInfo(const QString &notificationName) const
{
    if (const auto info = printInfo())
        HXNotificationCenter::defaultCenter().postNotification(notificationName, info.get());
}

void JWOptionRowController::moveObservedPrinter()
{
    m_printerObservations.clear();
    const auto info = printInfo();
    // Holding the shared pointer keeps the printer alive while its keys are observed.
    m_observedPrinter = info ? info->currentPrinter() : nullptr;
    if (!m_observedPrinter)
        return;
    QPointer<JWOptionRowController> self(this);
    for (const QString &key : observedPrinterKeys())
        m_printerObservations.push_back(m_observedPrinter->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
}

void JWOptionRowController::observeValueForKeyPath(const QString &)
{
    doUpdate();
}

QString JWOptionRowController::text(const QString &english) const
{
    return JWPaneLocalizedString(english, stringsTable());
}

QString JWOptionRowController::fill(const QString &englishFormat, const QString &englishValue) const
{
    return text(englishFormat).replace(QStringLiteral("%@"), text(englishValue));
}

void JWOptionRowController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    QWidget *v = viewIfLoaded();
    if (!v)
        return;
    // Filling comes first, so that the new items are looked up with the other texts.
    QList<JWPopUpButton *> popUps = v->findChildren<JWPopUpButton *>();
    for (JWPopUpButton *popUp : popUps)
        JWFillPopUpFromInterface(popUp);
    JWLocalizePaneTexts(v, stringsTable());
}
