// The printer pop-up: the first row of the print panel's printer section. Its menu lists every
// printer the user can print to in sections (account-synced and driverless, other local queues,
// fax queues, printers found nearby, offline printers in a submenu), each with its icon, a state
// badge and its error text as tool tip, followed by "Add Printer..." and "Devicery Settings...".
// Choosing a printer makes it the print info's current printer; choosing a nearby printer without
// a queue makes a queue for it first (JWPrinterSelectionController_Queues.cpp).
//
// The menu is rebuilt when the printer list announces a change, when the observed printer's state
// reasons change, and after the commands; between rebuilds only the selection follows the current
// printer. Those rebuilds make the new items over several turns of the event loop, a few
// milliseconds of them a turn, while the old menu stays, and put them in at once: hundreds of
// queues never hold the main thread for long. The printer list's first answer starts filling a
// menu that lists no printer yet in the turn it arrives. Opening the menu finishes a rebuild
// under way at once, so the menu that opens always lists every printer.
#pragma once

#include "JWPopUpButton.h"
#include "JWPrintOptionController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/printing/JWTypes.h"
#include "platform/support/KQQueueCreationController.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class HXAttributedString;
class HXPrinterWrapper;
class JWPrinterListController;
class QAction;
class QColor;

// The localized texts of the pop-up (default table of FendrelBundle()).
extern const QString kJWNoPrinterSelectedText;   // "No Printer Selected"
extern const QString kJWAddPrinterText;          // "Add Printer..."
extern const QString kJWPrinterSettingsText;     // "Devicery Settings..."
extern const QString kJWOfflinePrintersText;     // "Offline Printers"
extern const QString kJWAddPrinterFailedText;    // "An error occurred while trying to add the selected printer."

class JWPrinterSelectionController : public JWPrintOptionController, public KQQueueCreationDelegate {
    Q_OBJECT
public:
    using WrapperList = QList<std::shared_ptr<HXPrinterWrapper>>;

    explicit JWPrinterSelectionController(QObject *parent = nullptr);
    ~JWPrinterSelectionController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPrinterSelection"); }
    void awakeFromInterface() override;
    // Observes the current printer, makes this pop-up's printer list, starts it and rebuilds.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;

    // Rebuilds the menu over later turns of the main thread (see above).
    void updatePrinterPopupMenuOnMain();
    // Rebuilds the menu whole, here and now.
    virtual void updatePrinterPopupMenu();
    // Whether a rebuild is asked for or under way.
    bool isUpdatingPrinterPopupMenu() const;
    // Selects the current printer's item (by identity) and marks its PPD from the settings.
    virtual void updateSelectedPrinter();
    // The action of every printer item.
    virtual void selectPrinter(QAction *item);
    // The printer's icon with the red badge (offline, stopped) or the yellow one (other errors).
    virtual QImage badgedPrinterImage(const std::shared_ptr<HXPrinterWrapper> &printer);
    QImage tintedBadgeImage(const QColor &color) const;
    // The name, with " (location)" in the small secondary style when the location is not empty
    // and not already part of the name.
    static HXAttributedString attributedPrinterName(const QString &name, const QString &location);
    // A new printer item, appended to list.
    QAction *addPrinterToMenuItemList(const std::shared_ptr<HXPrinterWrapper> &printer, const QString &title,
                                      QList<QAction *> &list);

    // ---- Reaching printers that are not a usable queue yet (JWPrinterSelectionController_Queues.cpp)
    void queueCreationCompleted(const QString &printerID) override;
    Q_INVOKABLE void showAddPrinter(QObject *sender = nullptr);
    void printerAddedNotification(const QString &printerID);
    Q_INVOKABLE void showPrinterScannerPreferences(QObject *sender = nullptr);
    // Whether the panel waits for a printer added by its own "Add Printer...".
    bool isWaitingForAddedPrinter() const { return m_addPrinterToken.isActive(); }
    KQQueueCreationController *queueCreationController() const { return m_queueCreation; }

    // Accessors
    JWPopUpButton *printerPopupButton() const { return m_printerPopupButton; }
    WrapperList localPrinters() const { return m_localPrinters; }
    void setLocalPrinters(const WrapperList &printers) { m_localPrinters = printers; }
    WrapperList faxPrinters() const { return m_faxPrinters; }
    void setFaxPrinters(const WrapperList &printers) { m_faxPrinters = printers; }
    std::shared_ptr<JWPrinterListController> printerListController() const { return m_printerListController; }
    QImage printerCautionBadge() const { return m_printerCautionBadge; }
    QImage printerErrorBadge() const { return m_printerErrorBadge; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }

    // The printer wrapper an item stands for (null for headers, commands, nearby records).
    static std::shared_ptr<HXPrinterWrapper> printerOfItem(const QAction *item);

protected:
    // Whether Alt and Control are both held (the current event's modifiers).
    virtual bool alternateModifiersHeld() const;
    // The alternative layout built while Alt and Control are held.
    void updateAlternatePrinterPopupMenu();
    void observeCurrentPrinter();
    void appendCommands();
    // The menu as it is about to open.
    void printerPopupMenuWillOpen();
    QIcon menuIconForPrinter(const std::shared_ptr<HXPrinterWrapper> &printer);
    QImage iconForPrinter(const std::shared_ptr<HXPrinterWrapper> &printer);
    QImage genericIcon();
    void startQueueCreation(const std::shared_ptr<HXPrinterWrapper> &printer);
    // Opens the queue of that ID on a worker; `then` runs on the main thread with the printer
    // (borrowed; NULL when there is none, or, with onlyLocalQueue, it is not a queue of this
    // computer), unless this controller went away meanwhile.
    void openPrinterFromID(const QString &printerID, bool onlyLocalQueue, std::function<void(JWPrinter printer)> then);
    // Makes the opened printer of that ID the current printer once its PPD is there (fetched on a
    // worker); `done` tells whether it did (false at once when there is no printer), and is not
    // called when this controller went away meanwhile.
    void makeCurrentPrinterFromID(const QString &printerID, JWPrinter printer, std::function<void(bool made)> done);
    void tellUser(const QString &message, const QString &informative = QString());

    QPointer<JWPopUpButton> m_printerPopupButton;
    QPointer<QLabel> m_NimboltPrintersLabel;
    QPointer<QLabel> m_localPrintersLabel;
    QPointer<QLabel> m_availablePrintersLabel;
    QPointer<QLabel> m_faxesLabel;
    QPointer<QLabel> m_genericPrinterImage;

private:
    struct MenuBuild;
    void startMenuBuild();
    // Makes items until all are made (true) or the budget is spent.
    bool continueMenuBuild(qint64 budgetNs);
    void finishMenuBuild();
    void abandonMenuBuild();
    void menuBuildStep();
    void printerListChanged();

    WrapperList m_localPrinters;
    WrapperList m_faxPrinters;
    std::shared_ptr<JWPrinterListController> m_printerListController;
    QImage m_printerCautionBadge;
    QImage m_printerErrorBadge;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    HXObservationToken m_stateReasonsToken;
    HXObservationToken m_currentPrinterToken;
    std::vector<HXObservationToken> m_notifications;
    std::vector<HXObservationToken> m_iconTokens;
    QHash<QPair<qint64, int>, QIcon> m_menuIcons;
    HXObservationToken m_addPrinterToken;
    QPointer<KQQueueCreationController> m_queueCreation;
    std::unique_ptr<MenuBuild> m_menuBuild;
    // A zero timer, not a posted call: timers and posted calls already due run between two steps.
    QTimer *m_menuBuildTimer = nullptr;
    bool m_menuCurrent = false;
    bool m_menuListsPrinters = false; // the last menu put in had printer items
};

// Registers the printer rows' controller classes with the interface loader (the pop-up, the state
// rows, the printer section and the information pane); once per process.
void JWRegisterPrinterInterfaceClasses();
