#include "JWPrinterSelectionController.h"

#include "JWPopUpButton.h"
#include "JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/discovery/KQNimboltPrinter.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXAttributedString.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "platform/support/JWPrinterSettingsLauncher.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>
#include <limits>
#include <typeinfo>

const QString kJWNoPrinterSelectedText = QStringLiteral("No Printer Selected");
const QString kJWAddPrinterText = QStringLiteral("Add Printer...");
const QString kJWPrinterSettingsText = QStringLiteral("Devicery Settings...");
const QString kJWOfflinePrintersText = QStringLiteral("Offline Printers");
const QString kJWAddPrinterFailedText = QStringLiteral("An error occurred while trying to add the selected printer.");

namespace {

constexpr int kIconPoints = 20;
constexpr int kBadgePoints = 9;
constexpr qreal kIconScale = 2.0; // icons are drawn at twice their size in points

QVariant representing(const std::shared_ptr<HXObject> &object)
{
    return QVariant::fromValue(object);
}

// Every item of the menu, submenus included, in menu order.
QList<QAction *> allItems(QMenu *menu)
{
    QList<QAction *> out;
    if (!menu)
        return out;
    for (QAction *a : menu->actions()) {
        out << a;
        if (QMenu *sub = a->menu<QMenu *>())
            out << allItems(sub);
    }
    return out;
}

QAction *separatorFor(QMenu *menu)
{
    auto *s = new QAction(menu);
    s->setSeparator(true);
    return s;
}

void insertAt(QMenu *menu, QAction *item, int index)
{
    const QList<QAction *> items = menu->actions();
    if (index >= 0 && index < items.size())
        menu->insertAction(items.at(index), item);
    else
        menu->addAction(item);
}

QString headerText(const QLabel *label)
{
    return label ? label->text() : QString();
}

// Sorts by a text, case-insensitive, keeping the order of equal texts; each text is taken once,
// not once per comparison.
template <class T, class Key>
void sortByText(QList<T> &list, Key key)
{
    std::vector<std::pair<QString, T>> keyed;
    keyed.reserve(size_t(list.size()));
    for (const T &t : list)
        keyed.emplace_back(key(t), t);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = keyed[size_t(i)].second;
}

void sortByName(QList<std::shared_ptr<HXPrinterWrapper>> &list)
{
    sortByText(list, [](const std::shared_ptr<HXPrinterWrapper> &p) { return p->name(); });
}

void sortByTitle(QList<QAction *> &items)
{
    sortByText(items, [](const QAction *a) { return a->text(); });
}

} // namespace

// A rebuild under way: the printers in the order their items are made, the items made so far.
struct JWPrinterSelectionController::MenuBuild {
    enum Section { Account, Local, Nearby, Offline, Fax, SectionCount };
    struct Entry {
        std::shared_ptr<HXPrinterWrapper> printer;
        Section section;
    };
    std::vector<Entry> entries;
    size_t made = 0;
    QList<QAction *> items[SectionCount];
    // The same items, to be deleted when the build is given up: the menu they belong to until
    // they are put in may have gone first, and taken them with it.
    QList<QPointer<QAction>> madeItems;
    // The shown menu's icon observers, kept until its items go.
    std::vector<HXObservationToken> shownTokens;
};

namespace {
// The time a rebuild's step may make items for; the last step also puts them all in (about a
// fifth of the making), so that a whole step stays within 10 ms.
constexpr qint64 kMenuBuildStepNs = 8'000'000;
// The first step of a menu's first fill, which shares its turn with the list's own rebuild.
constexpr qint64 kFirstFillStepNs = 5'000'000;
// The warning icon of "No Printer Selected". Its first lookup reads the icon theme (some 10 ms,
// in the turn that loads the window): the item gets it on an idle turn the first time.
void setWarningIcon(QAction *item)
{
    static QIcon icon;
    static bool found = false;
    if (found) {
        item->setIcon(icon);
        return;
    }
    auto *later = new QTimer(item);
    later->setSingleShot(true);
    QObject::connect(later, &QTimer::timeout, item, [item, later] {
        later->deleteLater();
        if (!found) {
            icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            found = true;
        }
        item->setIcon(icon);
    });
    later->start(0);
}

} // namespace

JWPrinterSelectionController::JWPrinterSelectionController(QObject *parent) : JWPrintOptionController(parent)
{
    m_menuBuildTimer = new QTimer(this);
    m_menuBuildTimer->setSingleShot(true);
    m_menuBuildTimer->setInterval(0);
    connect(m_menuBuildTimer, &QTimer::timeout, this, [this] { menuBuildStep(); });
    bindOutlet(QStringLiteral("printerPopupButton"), &m_printerPopupButton);
    bindOutlet(QStringLiteral("NimboltPrintersLabel"), &m_NimboltPrintersLabel);
    bindOutlet(QStringLiteral("localPrintersLabel"), &m_localPrintersLabel);
    bindOutlet(QStringLiteral("availablePrintersLabel"), &m_availablePrintersLabel);
    bindOutlet(QStringLiteral("faxesLabel"), &m_faxesLabel);
    bindOutlet(QStringLiteral("genericPrinterImage"), &m_genericPrinterImage);
}

JWPrinterSelectionController::~JWPrinterSelectionController()
{
    m_notifications.clear();
    m_currentPrinterToken.cancel();
    m_stateReasonsToken.cancel();
    m_addPrinterToken.cancel();
    abandonMenuBuild();
    if (m_queueCreation)
        delete m_queueCreation.data();
}

void JWPrinterSelectionController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    m_printerCautionBadge = tintedBadgeImage(QColor(0xff, 0xcc, 0x00));
    m_printerErrorBadge = tintedBadgeImage(QColor(0xff, 0x3b, 0x30));
    for (QLabel *label : {m_NimboltPrintersLabel.data(), m_localPrintersLabel.data(), m_availablePrintersLabel.data(),
                          m_faxesLabel.data(), m_genericPrinterImage.data()})
        if (label)
            label->hide();
    HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
    QPointer<JWPrinterSelectionController> self(this);
    if (m_printerPopupButton)
        m_notifications.push_back(center.addObserver(HXPopUpButtonWillPopUpNotification, m_printerPopupButton.data(),
                                                     [self](const HXNotification &) {
            if (self)
                self->printerPopupMenuWillOpen();
        }));
    m_notifications.push_back(center.addObserver(kJWKnownPrinterListChangedNotification, nullptr,
                                                 [self](const HXNotification &) {
        if (self)
            self->printerListChanged();
    }));
    for (const QString &name : {kJWNearbyPrinterListChangedNotification, kJWAccountPrinterMatchedNotification})
        m_notifications.push_back(center.addObserver(name, nullptr, [self](const HXNotification &) {
            if (self)
                self->updatePrinterPopupMenuOnMain();
        }));
    updatePrinterPopupMenu();
}

void JWPrinterSelectionController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    QPointer<JWPrinterSelectionController> self(this);
    m_currentPrinterToken = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (!self)
            return;
        self->observeCurrentPrinter();
        self->updateSelectedPrinter();
    });
    observeCurrentPrinter();
    m_printerListController = JWPrinterListController::initWithPrintInfo(printInfo);
    m_printerListController->startListeningForJWPrinterListChanged();
    updatePrinterPopupMenu();
}

// Moves the state-reason observation to the print info's current printer.
void JWPrinterSelectionController::observeCurrentPrinter()
{
    m_stateReasonsToken.cancel();
    m_observedPrinter = printInfo() ? printInfo()->currentPrinter() : nullptr;
    if (!m_observedPrinter)
        return;
    QPointer<JWPrinterSelectionController> self(this);
    m_stateReasonsToken = m_observedPrinter->observe(QStringLiteral("printerStateReasons"), [self] {
        if (self)
            self->updatePrinterPopupMenuOnMain();
    });
}

void JWPrinterSelectionController::updatePrinterPopupMenuOnMain()
{
    // A change while a rebuild is under way starts it again from the new list.
    abandonMenuBuild();
    m_menuCurrent = false;
    m_menuBuildTimer->start();
}

// The first list fills a menu that lists no printer yet: its first step runs in the turn the
// list came in, not after the window's first frames, which would hold a timer back for tens of
// milliseconds. A list of a few hundred queues is then in the menu before the next frame.
void JWPrinterSelectionController::printerListChanged()
{
    if (m_menuListsPrinters || typeid(*this) != typeid(JWPrinterSelectionController) || !m_printerPopupButton) {
        updatePrinterPopupMenuOnMain();
        return;
    }
    abandonMenuBuild();
    m_menuCurrent = false;
    m_menuBuildTimer->stop();
    startMenuBuild();
    if (continueMenuBuild(kFirstFillStepNs))
        finishMenuBuild();
    else
        m_menuBuildTimer->start();
}

bool JWPrinterSelectionController::isUpdatingPrinterPopupMenu() const
{
    return m_menuBuild || m_menuBuildTimer->isActive();
}

void JWPrinterSelectionController::menuBuildStep()
{
    // A pop-up of a kind of its own builds its menu its own way, whole.
    if (typeid(*this) != typeid(JWPrinterSelectionController)) {
        updatePrinterPopupMenu();
        return;
    }
    if (!m_printerPopupButton)
        return;
    if (!m_menuBuild)
        startMenuBuild();
    if (continueMenuBuild(kMenuBuildStepNs))
        finishMenuBuild();
    else
        m_menuBuildTimer->start();
}

// Opening the menu finishes a rebuild under way; a menu already up to date opens as it is.
void JWPrinterSelectionController::printerPopupMenuWillOpen()
{
    m_menuBuildTimer->stop();
    const bool ownKind = typeid(*this) == typeid(JWPrinterSelectionController);
    if (!ownKind || alternateModifiersHeld()) {
        updatePrinterPopupMenu();
    } else if (m_menuBuild) {
        continueMenuBuild(std::numeric_limits<qint64>::max());
        finishMenuBuild();
    } else if (!m_menuCurrent) {
        updatePrinterPopupMenu();
    }
}

bool JWPrinterSelectionController::alternateModifiersHeld() const
{
    const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
    return (m & Qt::AltModifier) && (m & Qt::ControlModifier);
}

std::shared_ptr<HXPrinterWrapper> JWPrinterSelectionController::printerOfItem(const QAction *item)
{
    if (!item)
        return nullptr;
    return std::dynamic_pointer_cast<HXPrinterWrapper>(
        JWPopUpButton::representedObject(item).value<std::shared_ptr<HXObject>>());
}

void JWPrinterSelectionController::updatePrinterPopupMenu()
{
    m_menuBuildTimer->stop();
    JWPopUpButton *popup = m_printerPopupButton;
    if (!popup)
        return;
    if (alternateModifiersHeld()) {
        abandonMenuBuild();
        m_menuCurrent = false;
        updateAlternatePrinterPopupMenu();
        return;
    }
    startMenuBuild();
    continueMenuBuild(std::numeric_limits<qint64>::max());
    finishMenuBuild();
}

void JWPrinterSelectionController::startMenuBuild()
{
    abandonMenuBuild();
    auto build = std::make_unique<MenuBuild>();
    WrapperList account, local, nearby, offline, fax;
    if (m_printerListController) {
        // The five sections in one pass over the list: a printer's kind is worked out once.
        for (const auto &p : m_printerListController->printerListForDisplayType(kJWPrinterDisplayAll)) {
            if (!p)
                continue;
            switch (p->displayType()) {
            case kJWPrinterDisplayNimboltAndWiskel: account.append(p); break;
            case kJWPrinterDisplayOtherQueues: local.append(p); break;
            case kJWPrinterDisplayNearby: nearby.append(p); break;
            case kJWPrinterDisplayOffline: offline.append(p); break;
            case kJWPrinterDisplayFax: fax.append(p); break;
            default: break;
            }
        }
    }
    // Account printers by when they were last used, earliest first; those without a date last.
    std::stable_sort(account.begin(), account.end(), [](const auto &a, const auto &b) {
        const auto ra = a->kqNimboltPrinter(), rb = b->kqNimboltPrinter();
        const QDateTime da = ra ? ra->lastUsedDate() : QDateTime(), db = rb ? rb->lastUsedDate() : QDateTime();
        if (!da.isValid() || !db.isValid())
            return da.isValid() && !db.isValid();
        return da < db;
    });
    sortByName(local);
    sortByName(nearby);
    sortByName(offline);
    sortByName(fax);
    build->entries.reserve(size_t(account.size() + local.size() + nearby.size() + offline.size() + fax.size()));
    const auto add = [&build](const WrapperList &printers, MenuBuild::Section section) {
        for (const auto &p : printers)
            build->entries.push_back({p, section});
    };
    add(account, MenuBuild::Account);
    add(local, MenuBuild::Local);
    add(nearby, MenuBuild::Nearby);
    add(offline, MenuBuild::Offline);
    add(fax, MenuBuild::Fax);
    // The new items' icon observers start empty; the shown items keep theirs until they go.
    build->shownTokens.swap(m_iconTokens);
    m_menuBuild = std::move(build);
}

bool JWPrinterSelectionController::continueMenuBuild(qint64 budgetNs)
{
    MenuBuild *build = m_menuBuild.get();
    if (!build)
        return true;
    QElapsedTimer clock;
    clock.start();
    while (build->made < build->entries.size()) {
        const MenuBuild::Entry &e = build->entries[build->made++];
        build->madeItems.append(addPrinterToMenuItemList(
            e.printer, e.section == MenuBuild::Account ? e.printer->NimboltName() : e.printer->name(),
            build->items[e.section]));
        if (clock.nsecsElapsed() >= budgetNs)
            return build->made == build->entries.size();
    }
    return true;
}

void JWPrinterSelectionController::abandonMenuBuild()
{
    if (!m_menuBuild)
        return;
    const std::unique_ptr<MenuBuild> build = std::move(m_menuBuild);
    m_iconTokens.clear();
    m_iconTokens.swap(build->shownTokens);
    for (const QPointer<QAction> &item : build->madeItems)
        delete item.data();
}

void JWPrinterSelectionController::finishMenuBuild()
{
    JWPopUpButton *popup = m_printerPopupButton;
    if (!popup || !m_menuBuild) {
        abandonMenuBuild();
        return;
    }
    const std::unique_ptr<MenuBuild> build = std::move(m_menuBuild);
    m_menuCurrent = true;
    m_menuListsPrinters = !build->entries.empty();
    popup->removeAllItems();
    build->shownTokens.clear();
    QMenu *menu = popup->menu();
    const std::shared_ptr<HXPrintInfo> info = printInfo();
    const std::shared_ptr<HXPrinterWrapper> current = info ? info->currentPrinter() : nullptr;
    const QString currentID = current ? current->printerID() : QString();

    QList<QAction *> &accountItems = build->items[MenuBuild::Account];
    QList<QAction *> &localItems = build->items[MenuBuild::Local];
    QList<QAction *> &nearbyItems = build->items[MenuBuild::Nearby];
    QList<QAction *> &offlineItems = build->items[MenuBuild::Offline];
    QList<QAction *> &faxItems = build->items[MenuBuild::Fax];
    // The current printer's item, the last one made of it; nearby printers are never current.
    QAction *selected = nullptr;
    if (!currentID.isEmpty())
        for (const QList<QAction *> *items : {&accountItems, &localItems, &offlineItems, &faxItems})
            for (QAction *a : *items)
                if (const auto p = printerOfItem(a); p && p->printerID() == currentID)
                    selected = a;
    offlineItems.removeOne(selected);

    auto addItems = [&](QList<QAction *> items, bool sorted) {
        if (sorted)
            sortByTitle(items);
        for (QAction *a : items)
            menu->addAction(a);
    };
    auto addHeader = [&](const QLabel *label) { popup->addSectionHeaderItem(headerText(label)); };

    if (!accountItems.isEmpty()) {
        if (!localItems.isEmpty() || !nearbyItems.isEmpty() || !offlineItems.isEmpty())
            addHeader(m_NimboltPrintersLabel);
        addItems(accountItems, false);
    }
    if (!localItems.isEmpty()) {
        if (!accountItems.isEmpty())
            popup->addSeparatorItem();
        if (!accountItems.isEmpty() || !nearbyItems.isEmpty() || !offlineItems.isEmpty())
            addHeader(m_localPrintersLabel);
        addItems(localItems, true);
    }
    if (!faxItems.isEmpty()) {
        if (!accountItems.isEmpty() || !localItems.isEmpty())
            popup->addSeparatorItem();
        addHeader(m_faxesLabel);
        addItems(faxItems, true);
    }
    if (!nearbyItems.isEmpty()) {
        if (!accountItems.isEmpty() || !localItems.isEmpty() || !faxItems.isEmpty())
            popup->addSeparatorItem();
        addHeader(m_availablePrintersLabel);
        addItems(nearbyItems, true);
    }
    if (!offlineItems.isEmpty()) {
        sortByTitle(offlineItems);
        popup->addSeparatorItem();
        QAction *holder = nullptr;
        QMenu *submenu = popup->addSubmenuItem(jwGetLocalizedString(kJWOfflinePrintersText), &holder);
        for (QAction *a : offlineItems)
            submenu->addAction(a);
    }

    popup->setToolTip(QString());
    if (selected) {
        if (current->isOffline()) {
            menu->removeAction(selected);
            insertAt(menu, selected, 0);
            if (popup->numberOfItems() >= 2)
                insertAt(menu, separatorFor(menu), 1);
        }
        popup->selectItem(selected);
    } else {
        auto *none = new QAction(jwGetLocalizedString(kJWNoPrinterSelectedText), menu);
        none->setCheckable(true);
        // The generic printer already current stays so: a new one each time the menu is built
        // would be a printer switch each time the pop-up opens.
        const bool onGeneric = current && current->isGeneric();
        if (info)
            JWPopUpButton::setRepresentedObject(none, representing(onGeneric ? current : info->genericPrinter()));
        setWarningIcon(none);
        insertAt(menu, none, 0);
        popup->selectItem(none);
        // A scheduler that does not answer is said so; the panel stays usable meanwhile.
        if (m_printerListController && m_printerListController->schedulerUnreachable()) {
            const QString text = jwGetLocalizedString(QStringLiteral("The printers cannot be reached."));
            none->setToolTip(text);
            popup->setToolTip(text);
        }
        if (popup->numberOfItems() >= 2) {
            insertAt(menu, separatorFor(menu), 1);
            // The current printer is in none of the lists (a deleted queue, a printer the
            // application set that the user does not have): printing goes nowhere unasked.
            if (info && !onGeneric)
                info->setCurrentPrinter(info->genericPrinter());
        }
    }
    appendCommands();
}

void JWPrinterSelectionController::appendCommands()
{
    JWPopUpButton *popup = m_printerPopupButton;
    popup->addSeparatorItem();
    QMenu *menu = popup->menu();
    QAction *add = menu->addAction(jwGetLocalizedString(kJWAddPrinterText));
    connect(add, &QAction::triggered, this, [this] { showAddPrinter(); });
    QAction *settings = menu->addAction(jwGetLocalizedString(kJWPrinterSettingsText));
    connect(settings, &QAction::triggered, this, [this] { showPrinterScannerPreferences(); });
}

// The layout offered while Alt and Control are held: the local and fax printers this controller
// was given, then the nearby printers that are not among them.
void JWPrinterSelectionController::updateAlternatePrinterPopupMenu()
{
    JWPopUpButton *popup = m_printerPopupButton;
    popup->removeAllItems();
    QMenu *menu = popup->menu();
    const std::shared_ptr<HXPrintInfo> info = printInfo();
    const QString currentID = info && info->currentPrinter() ? info->currentPrinter()->printerID() : QString();
    auto addPrinter = [&](const std::shared_ptr<HXPrinterWrapper> &p) {
        QList<QAction *> items;
        QAction *a = addPrinterToMenuItemList(p, p->name(), items);
        menu->addAction(a);
        if (!currentID.isEmpty() && p->printerID() == currentID)
            popup->selectItem(a);
    };
    if (m_localPrinters.isEmpty()) {
        auto *none = new QAction(jwGetLocalizedString(kJWNoPrinterSelectedText), menu);
        if (info)
            JWPopUpButton::setRepresentedObject(none, representing(info->genericPrinter()));
        setWarningIcon(none);
        menu->addAction(none);
    } else {
        for (const auto &p : m_localPrinters)
            addPrinter(p);
    }
    if (!m_faxPrinters.isEmpty()) {
        popup->addSeparatorItem();
        popup->addSectionHeaderItem(headerText(m_faxesLabel));
        for (const auto &p : m_faxPrinters)
            addPrinter(p);
    }
    std::vector<std::shared_ptr<KQPrinter>> nearby;
    if (const auto all = JWPrinterListController::nearbyKQPrinters()) {
        for (const auto &k : *all) {
            const bool known = std::any_of(m_localPrinters.begin(), m_localPrinters.end(),
                                           [&](const auto &p) { return p->kqPrinter() == k; });
            if (!known)
                nearby.push_back(k);
        }
    }
    std::stable_sort(nearby.begin(), nearby.end(), [](const auto &a, const auto &b) {
        return QString::compare(a->displayName(), b->displayName(), Qt::CaseInsensitive) < 0;
    });
    if (!nearby.empty()) {
        QMenu *target = menu;
        popup->addSeparatorItem();
        if (nearby.size() >= 8 && !m_localPrinters.isEmpty()) {
            target = popup->addSubmenuItem(headerText(m_availablePrintersLabel));
        } else {
            popup->addSectionHeaderItem(headerText(m_availablePrintersLabel));
        }
        for (const auto &k : nearby) {
            QString title = k->displayName();
            if (!k->location().isEmpty())
                title = attributedPrinterName(title, k->location()).string();
            QAction *a = target->addAction(title);
            a->setProperty("kqPrinter", QVariant::fromValue(k));
        }
    }
    appendCommands();
}

QAction *JWPrinterSelectionController::addPrinterToMenuItemList(const std::shared_ptr<HXPrinterWrapper> &printer,
                                                                const QString &title, QList<QAction *> &list)
{
    QMenu *menu = m_printerPopupButton ? m_printerPopupButton->menu() : nullptr;
    const QString location = printer->location();
    // Menus show plain text: the location joins the title the way the styled title reads
    // (attributedPrinterName), without making the styled title for each of hundreds of items.
    const bool withLocation = !location.isEmpty() && !title.contains(location);
    auto *item = new QAction(withLocation ? title + QStringLiteral(" (") + location + QLatin1Char(')') : title, menu);
    item->setCheckable(true);
    if (!location.isEmpty())
        item->setProperty("attributedTitle", QVariant::fromValue(item->text()));
    JWPopUpButton::setRepresentedObject(item, representing(printer));
    item->setIcon(menuIconForPrinter(printer));
    // A driverless printer's own picture arrives after the menu is built; the others' never change.
    if (printer->printerImageMayChange()) {
        QPointer<QAction> iconGuard(item);
        std::weak_ptr<HXPrinterWrapper> weakPrinter = printer;
        m_iconTokens.push_back(printer->observe(QStringLiteral("printerImage"), [this, iconGuard, weakPrinter] {
            if (auto p = weakPrinter.lock(); p && iconGuard)
                iconGuard->setIcon(menuIconForPrinter(p));
        }));
    }
    item->setToolTip(printer->printerErrorString());
    QPointer<QAction> guard(item);
    connect(item, &QAction::triggered, this, [this, guard] {
        if (guard)
            selectPrinter(guard);
    });
    list.append(item);
    return item;
}

// Menu icons made once per picture and badge: printers showing the same picture share one icon.
QIcon JWPrinterSelectionController::menuIconForPrinter(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    const QImage base = printer->printerImage();
    int badge = 0;
    if (!base.isNull()) {
        if (printer->isOffline() || printer->isStopped())
            badge = 1;
        else if (printer->hasError())
            badge = 2;
    }
    const QPair<qint64, int> key(base.isNull() ? 0 : base.cacheKey(), badge);
    auto it = m_menuIcons.constFind(key);
    if (it != m_menuIcons.cend())
        return *it;
    const QIcon icon(QPixmap::fromImage(iconForPrinter(printer)));
    m_menuIcons.insert(key, icon);
    return icon;
}

QImage JWPrinterSelectionController::iconForPrinter(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    const QImage icon = printer->printerImage();
    if (!icon.isNull())
        return badgedPrinterImage(printer);
    return genericIcon();
}

// The generic printer icon: the outlet's image, else the printing library's drawn generic printer.
QImage JWPrinterSelectionController::genericIcon()
{
    QImage image;
    if (m_genericPrinterImage && !m_genericPrinterImage->pixmap().isNull())
        image = m_genericPrinterImage->pixmap().toImage();
    if (image.isNull()) {
        JWPrinter generic = nullptr;
        QByteArray png;
        if (JWCreateGenericPrinter(&generic) == kJWNoErr && JWPrinterGetIconData(generic, &png) == kJWNoErr)
            image = HXPrinterWrapper::imageFromPNGData(png);
        JWRelease(generic);
    }
    if (image.isNull())
        return image;
    image = image.scaled(int(kIconPoints * kIconScale), int(kIconPoints * kIconScale), Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
    image.setDevicePixelRatio(kIconScale);
    return image;
}

HXAttributedString JWPrinterSelectionController::attributedPrinterName(const QString &name, const QString &location)
{
    HXAttributedString title(name);
    if (!location.isEmpty() && !name.contains(location)) {
        HXTextAttributes secondary;
        secondary.pointSize = QApplication::font("QMenu").pointSizeF() > 0
            ? QApplication::font("QMenu").pointSizeF() * 0.85 : 11.0;
        secondary.foreground = QApplication::palette().color(QPalette::PlaceholderText);
        title.append(QStringLiteral(" (%1)").arg(location), secondary);
    }
    return title;
}

QImage JWPrinterSelectionController::tintedBadgeImage(const QColor &color) const
{
    const int side = int(kBadgePoints * kIconScale);
    QImage badge(side, side, QImage::Format_ARGB32_Premultiplied);
    badge.fill(Qt::transparent);
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    // Only the circle takes the colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(badge.rect(), color);
    p.end();
    badge.setDevicePixelRatio(kIconScale);
    return badge;
}

QImage JWPrinterSelectionController::badgedPrinterImage(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    QImage icon = printer->printerImage();
    const QImage *badge = nullptr;
    if (printer->isOffline() || printer->isStopped())
        badge = &m_printerErrorBadge;
    else if (printer->hasError())
        badge = &m_printerCautionBadge;
    if (!badge || badge->isNull() || icon.isNull())
        return icon;
    QImage out = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(icon.devicePixelRatio());
    QPainter p(&out);
    const qreal h = out.height() / out.devicePixelRatio();
    // The lower-left corner, as the icon is seen.
    p.drawImage(QRectF(0, h - kBadgePoints, kBadgePoints, kBadgePoints), *badge);
    p.end();
    return out;
}

void JWPrinterSelectionController::updateSelectedPrinter()
{
    JWPopUpButton *popup = m_printerPopupButton;
    const std::shared_ptr<HXPrintInfo> info = printInfo();
    const std::shared_ptr<HXPrinterWrapper> current = info ? info->currentPrinter() : nullptr;
    if (popup) {
        if (!current || current->isGeneric()) {
            popup->selectItemAtIndex(0);
        } else {
            // The item of the current printer, or else of its queue: window load may make
            // another wrapper of the queue an item was made for.
            QAction *sameQueue = nullptr;
            QAction *same = nullptr;
            for (QAction *a : allItems(popup->menu())) {
                const auto printer = printerOfItem(a);
                if (printer == current) {
                    same = a;
                    break;
                }
                if (!sameQueue && printer && !printer->isGeneric() && printer->printerID() == current->printerID())
                    sameQueue = a;
            }
            if (QAction *item = same ? same : sameQueue)
                popup->selectItem(item);
        }
    }
    if (current && !current->isWiskel())
        if (auto ppd = current->ppdWrapper())
            ppd->markPPDFromSettings(info);
}

void JWPrinterSelectionController::selectPrinter(QAction *item)
{
    const std::shared_ptr<HXPrinterWrapper> printer = printerOfItem(item);
    if (!printer)
        return;
    if (printer->jwPrinter()) {
        if (alternateModifiersHeld())
            RXBCreateAndLaunchPrinterProxy(printer->jwPrinter(), 4);
        // A printer not used yet has its PPD fetched off the main thread first; the switch
        // follows when it is there (at once for one already open).
        QPointer<JWPrinterSelectionController> self(this);
        JWPrinterLoadPPDAsync(printer->jwPrinter(), this, [self, printer] {
            if (!self)
                return;
            if (auto info = self->printInfo())
                info->setCurrentPrinter(printer);
            // The offline printer's item moves to the top; the rebuild waits for the item's own
            // delivery to end, since the rebuild deletes the item.
            if (printer->isOffline())
                self->updatePrinterPopupMenuOnMain();
        });
    } else if (printer->kqPrinter()) {
        startQueueCreation(printer);
    }
}

#include "JWPresetStateController.h"
#include "JWPrinterInfoController.h"
#include "JWPrinterOptionsSectionController.h"
#include "JWPrinterStateController.h"
#include "platform/hx/HXInterfaceLoader.h"

void JWRegisterPrinterInterfaceClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    HXInterfaceLoader::registerControllerClass<JWPrinterSelectionController>(QStringLiteral("JWPrinterSelectionController"));
    HXInterfaceLoader::registerControllerClass<JWPrinterStateController>(QStringLiteral("JWPrinterStateController"));
    HXInterfaceLoader::registerControllerClass<JWPresetStateController>(QStringLiteral("JWPresetStateController"));
    HXInterfaceLoader::registerControllerClass<JWPrinterOptionsSectionController>(
        QStringLiteral("JWPrinterOptionsSectionController"));
    HXInterfaceLoader::registerControllerClass<JWPrinterInfoController>(QStringLiteral("JWPrinterInfoController"));
}
