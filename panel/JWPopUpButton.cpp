/*
 * Makes a push button that opens a QMenu and shows the title of the selected item. A click runs
 * popUp, which tells listeners before it opens the menu; a choice comes back through
 * onMenuTriggered, which selects the item, emits itemChosen and calls the target's action. The
 * selection lives in m_selected, and selectItem keeps it in step with the check marks and the
 * title. Owners may also change the menu directly, so an event filter watches it and its submenus.
 * In pull-down mode the first item gives the title and choices leave the selection alone.
 */
#include "JWPopUpButton.h"

#include "platform/hx/HXNotificationCenter.h"

#include <QActionEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>

const QString HXPopUpButtonWillPopUpNotification = QStringLiteral("HXPopUpButtonWillPopUpNotification");

namespace {
const char kRepresentedObjectProperty[] = "jwRepresentedObject";
// JWPaperSizesController sets this property by its literal name, so the two strings must change
// together.
const char kSectionHeaderProperty[] = "jwSectionHeader";
const char kItemStateProperty[] = "jwItemState";
// Reserved for the arrow in both size hints and in indicatorRect, which must agree or title and
// arrow would overlap.
constexpr int kIndicatorWidth = 16;

// The dash a mixed-state item shows where an on item shows its check mark.
QIcon mixedStateIcon()
{
    // Drawn once, on first use, and shared afterwards. The bar is centred: 4 + 8 + 4 = 16 across
    // and 7 + 2 + 7 = 16 down.
    static const QIcon icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.fillRect(QRect(4, 7, 8, 2), Qt::black);
        return QIcon(pm);
    }();
    return icon;
}

// Depth-first over a menu's items, submenus included; stops when fn answers true.
bool forEachItem(const QMenu *menu, const std::function<bool(QAction *)> &fn)
{
    if (!menu)
        return false;
    for (QAction *a : menu->actions()) {
        // An item is offered before the items of its submenu, so a search finds the outer one
        // first.
        if (fn(a))
            return true;
        if (QMenu *sub = a->menu<QMenu *>())
            if (forEachItem(sub, fn))
                return true;
    }
    return false;
}
} // namespace

JWPopUpButton::JWPopUpButton(QWidget *parent) : HXButton(parent), m_menu(new QMenu(this))
{
    // A click opens the menu; the button's action belongs to the choice of an item.
    disconnect(this, &QAbstractButton::clicked, this, nullptr);
    connect(this, &QAbstractButton::clicked, this, &JWPopUpButton::popUp);
    watchMenu(m_menu);
    // Its widest item asks for the width, but the column has the last word (a push button would
    // never go below its hint and push the whole column past the window).
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

JWPopUpButton::~JWPopUpButton() = default;

// Can be called again for the same menu: Qt keeps a filter object installed only once, and the
// unique connection prevents a second call of the handler for one choice.
void JWPopUpButton::watchMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->installEventFilter(this);
    connect(menu, &QMenu::triggered, this, &JWPopUpButton::onMenuTriggered, Qt::UniqueConnection);
    for (QAction *a : menu->actions())
        if (QMenu *sub = a->menu<QMenu *>())
            watchMenu(sub);
}

bool JWPopUpButton::eventFilter(QObject *watched, QEvent *event)
{
    // A submenu can come with a new item or be set on an existing one, as addPaperSize does; the
    // latter shows up only as ActionChanged. Both must be caught, or choices in that submenu would
    // go unwatched.
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) {
        if (QAction *a = static_cast<QActionEvent *>(event)->action()) {
            if (QMenu *sub = a->menu<QMenu *>())
                watchMenu(sub);
            // An owner may retitle the selected item (the presets pop-up does): the button follows.
            if (event->type() == QEvent::ActionChanged && a == m_selected && text() != a->text())
                refreshTitle();
        }
    } else if (event->type() == QEvent::ActionRemoved) {
        // Covers items that owners remove through the menu itself, so that the button does not go
        // on showing a title that is gone.
        if (static_cast<QActionEvent *>(event)->action() == m_selected) {
            m_selected = nullptr;
            refreshTitle();
        }
    }
    return HXButton::eventFilter(watched, event);
}

void JWPopUpButton::onMenuTriggered(QAction *item)
{
    // A submenu's item is reported by its own menu and again by the menus above it: take it once.
    auto *menu = qobject_cast<QMenu *>(sender());
    // For an item in a submenu, the outer menu's signal arrives too, but the outer menu's actions
    // do not contain the item, so that call ends here. Entries that merely open a submenu are no
    // choice either.
    if (!item || (menu && !menu->actions().contains(item)) || item->menu<QMenu *>() || item->isSeparator())
        return;
    if (!m_pullsDown)
        selectItem(item);
    Q_EMIT itemChosen(item);
    QObject *t = target();
    const QByteArray a = action();
    if (t && !a.isEmpty()) {
        const QMetaObject *mo = t->metaObject();
        // The action is looked up by name in the target's meta-object, so it must be a slot or
        // invokable. For an action "choose", "choose(QObject*)" is tried first and gets this
        // button, then "choose()"; if neither exists, nothing is called.
        int index = mo->indexOfMethod(QMetaObject::normalizedSignature(a + "(QObject*)"));
        if (index >= 0) {
            mo->method(index).invoke(t, Qt::DirectConnection, Q_ARG(QObject *, this));
        } else if ((index = mo->indexOfMethod(QMetaObject::normalizedSignature(a + "()"))) >= 0) {
            mo->method(index).invoke(t, Qt::DirectConnection);
        }
    }
}

void JWPopUpButton::removeAllItems()
{
    // Cleared before the menu, so that the removal events no longer match the selection.
    m_selected = nullptr;
    m_menu->clear(); // deletes the actions the menu owns
    refreshTitle();
}

QAction *JWPopUpButton::addItemWithTitle(const QString &title)
{
    QAction *a = m_menu->addAction(title);
    a->setCheckable(true);
    // A pop-up shows a selected item, so the first one added becomes the selection. Items added
    // straight to the menu do not pass here and must be selected by their owner.
    if (!m_selected && !m_pullsDown)
        selectItem(a);
    updateGeometry();
    return a;
}

void JWPopUpButton::addItemsWithTitles(const QStringList &titles)
{
    for (const QString &t : titles)
        addItemWithTitle(t);
}

QAction *JWPopUpButton::insertItemWithTitle(const QString &title, int index)
{
    const QList<QAction *> items = m_menu->actions();
    // An index outside the menu appends: with three items, both 3 and -1 add a fourth at the end.
    if (index < 0 || index >= items.size())
        return addItemWithTitle(title);
    auto *a = new QAction(title, m_menu);
    a->setCheckable(true);
    m_menu->insertAction(items.at(index), a);
    if (!m_selected && !m_pullsDown)
        selectItem(a);
    updateGeometry();
    return a;
}

void JWPopUpButton::removeItemAtIndex(int index)
{
    QAction *a = itemAtIndex(index);
    if (!a)
        return;
    // indexOfItem also answers for items in submenus, so removing an entry whose submenu holds the
    // selection clears it as well.
    if (a == m_selected || (m_selected && indexOfItem(m_selected) == index))
        m_selected = nullptr;
    m_menu->removeAction(a);
    // The action of a submenu belongs to that submenu, not to m_menu; it is only taken out of the
    // menu.
    if (a->parent() == m_menu)
        delete a;
    refreshTitle();
    updateGeometry();
}

QAction *JWPopUpButton::addSeparatorItem()
{
    return m_menu->addSeparator();
}

QAction *JWPopUpButton::addSectionHeaderItem(const QString &title)
{
    QAction *a = m_menu->addAction(title);
    a->setEnabled(false);
    a->setProperty(kSectionHeaderProperty, true);
    return a;
}

QMenu *JWPopUpButton::addSubmenuItem(const QString &title, QAction **outItem)
{
    auto *sub = new QMenu(title, m_menu);
    QAction *a = m_menu->addMenu(sub);
    watchMenu(sub);
    if (outItem)
        *outItem = a;
    updateGeometry();
    return sub;
}

int JWPopUpButton::numberOfItems() const
{
    return int(m_menu->actions().size());
}

QList<QAction *> JWPopUpButton::itemArray() const
{
    return m_menu->actions();
}

QAction *JWPopUpButton::itemAtIndex(int index) const
{
    const QList<QAction *> items = m_menu->actions();
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QAction *JWPopUpButton::lastItem() const
{
    const QList<QAction *> items = m_menu->actions();
    return items.isEmpty() ? nullptr : items.last();
}

QStringList JWPopUpButton::itemTitles() const
{
    QStringList out;
    // Separators give an empty title instead of being left out, so positions here match
    // itemAtIndex.
    for (QAction *a : m_menu->actions())
        out << (a->isSeparator() ? QString() : a->text());
    return out;
}

// For an item inside a submenu, the answer is the position of the top-level entry above it: an
// item below the third entry gives 2. selectItem relies on this to accept such items.
int JWPopUpButton::indexOfItem(QAction *item) const
{
    if (!item)
        return -1;
    const QList<QAction *> items = m_menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i) == item)
            return i;
        if (QMenu *sub = items.at(i)->menu<QMenu *>())
            if (forEachItem(sub, [item](QAction *a) { return a == item; }))
                return i;
    }
    return -1;
}

// Searches the top level only, whereas itemWithTitle also goes into submenus and passes over the
// entries that open them.
int JWPopUpButton::indexOfItemWithTitle(const QString &title) const
{
    const QList<QAction *> items = m_menu->actions();
    for (int i = 0; i < items.size(); ++i)
        if (!items.at(i)->isSeparator() && items.at(i)->text() == title)
            return i;
    return -1;
}

int JWPopUpButton::indexOfItemWithRepresentedObject(const QVariant &object) const
{
    const QList<QAction *> items = m_menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        const QVariant v = representedObject(items.at(i));
        // Items without an object hold an invalid variant and are skipped, so looking for an
        // invalid one finds nothing.
        if (v.isValid() && v == object)
            return i;
    }
    return -1;
}

QAction *JWPopUpButton::itemWithTitle(const QString &title) const
{
    QAction *found = nullptr;
    forEachItem(m_menu, [&](QAction *a) {
        if (!a->isSeparator() && a->text() == title && !a->menu<QMenu *>())
            found = a;
        return found != nullptr;
    });
    return found;
}

// Unlike itemWithTitle, this can return an entry that opens a submenu, if it carries the object.
QAction *JWPopUpButton::itemWithRepresentedObject(const QVariant &object) const
{
    QAction *found = nullptr;
    forEachItem(m_menu, [&](QAction *a) {
        const QVariant v = representedObject(a);
        if (v.isValid() && v == object)
            found = a;
        return found != nullptr;
    });
    return found;
}

void JWPopUpButton::setRepresentedObject(QAction *item, const QVariant &object)
{
    if (item)
        item->setProperty(kRepresentedObjectProperty, object);
}

QVariant JWPopUpButton::representedObject(const QAction *item)
{
    return item ? item->property(kRepresentedObjectProperty) : QVariant();
}

bool JWPopUpButton::isSectionHeader(const QAction *item)
{
    return item && item->property(kSectionHeaderProperty).toBool();
}

void JWPopUpButton::setItemState(QAction *item, int state)
{
    if (!item)
        return;
    // QAction knows only checked and unchecked, so the property keeps the third state. A mixed
    // item is unchecked and has the dash as its icon; the other states remove the icon.
    item->setProperty(kItemStateProperty, state);
    item->setCheckable(true);
    item->setChecked(state == StateOn);
    item->setIcon(state == StateMixed ? mixedStateIcon() : QIcon());
}

int JWPopUpButton::itemState(const QAction *item)
{
    if (!item)
        return StateOff;
    const QVariant v = item->property(kItemStateProperty);
    // An item that setItemState never touched is judged by its check mark.
    return v.isValid() ? v.toInt() : (item->isChecked() ? StateOn : StateOff);
}

void JWPopUpButton::selectItem(QAction *item)
{
    // An item that is not in this menu counts as null, and null clears the selection and the
    // title.
    if (item && indexOfItem(item) < 0)
        item = nullptr;
    // The old item is switched off before the new one is switched on, so the selection moves
    // without leaving two check marks. Pull-down menus keep their marks as they are.
    if (m_selected && m_selected != item && !m_pullsDown)
        setItemState(m_selected, StateOff);
    m_selected = item;
    if (item && !m_pullsDown)
        setItemState(item, StateOn);
    refreshTitle();
}

void JWPopUpButton::selectItemAtIndex(int index)
{
    QAction *a = itemAtIndex(index);
    selectItem(a && !a->isSeparator() ? a : nullptr);
}

bool JWPopUpButton::selectItemWithTitle(const QString &title)
{
    // An unknown title does not keep the old selection: it is cleared, and false is returned.
    QAction *a = itemWithTitle(title);
    selectItem(a);
    return a != nullptr;
}

bool JWPopUpButton::selectItemWithRepresentedObject(const QVariant &object)
{
    QAction *a = itemWithRepresentedObject(object);
    selectItem(a);
    return a != nullptr;
}

QString JWPopUpButton::titleOfSelectedItem() const
{
    return m_selected ? m_selected->text() : QString();
}

void JWPopUpButton::setPullsDown(bool pullsDown)
{
    m_pullsDown = pullsDown;
    refreshTitle();
}

void JWPopUpButton::setSizingBehavior(int behavior)
{
    m_sizingBehavior = behavior;
    updateGeometry();
}

void JWPopUpButton::refreshTitle()
{
    if (m_pullsDown) {
        QAction *first = itemAtIndex(0);
        setTitle(first ? first->text() : QString());
    } else {
        setTitle(titleOfSelectedItem());
    }
    // Overwrites the tool tip on every refresh, so an owner with its own text must set it after
    // selecting.
    setToolTip(m_selected ? m_selected->toolTip() : QString());
}

void JWPopUpButton::popUp()
{
    // Sent before the menu is looked at, since a listener may fill or rebuild it here, as the
    // paper size row does. The emptiness test and m_selected below therefore see the new items.
    HXNotificationCenter::defaultCenter().postNotification(HXPopUpButtonWillPopUpNotification, this);
    Q_EMIT willPopUp();
    if (m_menu->isEmpty())
        return;
    if (m_selected && !m_pullsDown)
        m_menu->setActiveAction(m_selected);
    // A pop-up opens with the selected item over the button, a pull-down below its bottom edge.
    m_menu->popup(mapToGlobal(QPoint(0, m_pullsDown ? height() : 0)), m_pullsDown ? nullptr : m_selected.data());
}

void JWPopUpButton::chooseItem(QAction *item)
{
    if (!item || !item->isEnabled() || item->isSeparator() || indexOfItem(item) < 0)
        return;
    // Triggering the action takes the same way as a click, through onMenuTriggered to the target.
    // Disabled items, and so the section headers, were turned away above.
    m_menu->hide();
    item->trigger();
}

void JWPopUpButton::awakeFromInterface()
{
    _setSemanticContext(8);
    setSizingBehavior(SizingFitsWidestItem);
}

QSize JWPopUpButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    int widest = fm.horizontalAdvance(text());
    if (m_sizingBehavior == SizingFitsWidestItem)
        forEachItem(m_menu, [&](QAction *a) {
            if (!a->isSeparator())
                widest = qMax(widest, fm.horizontalAdvance(a->text()));
            return false;
        });
    // The push button's own measure, for the widest title plus the menu indicator.
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The title ends a few pixels before the arrow (titleRect), which the style's margins do not cover.
    const QSize content(widest + kIndicatorWidth + 8, qMax(fm.height(), 16));
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this);
}

QSize JWPopUpButton::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Room for one wide letter and the ellipsis: a narrow column may shrink the button this far,
    // and paintEvent elides the title.
    const QSize content(fm.horizontalAdvance(QStringLiteral("M…")) + kIndicatorWidth + 8, qMax(fm.height(), 16));
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this);
}

QRect JWPopUpButton::indicatorRect() const
{
    const int side = 9;
    // In a button of 100 by 24 the arrow's square starts at x = 100 - 16 - 2 = 82 and y = (24 - 9)
    // / 2 = 7.
    return QRect(width() - kIndicatorWidth - 2, (height() - side) / 2, side, side);
}

QRect JWPopUpButton::titleRect() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // Ends the title 3 pixels before the arrow's left edge, at 79 in a button 100 wide, unless the
    // style's contents end sooner.
    r.setRight(qMin(r.right(), indicatorRect().left() - 3));
    return r;
}

// The bevel, then the title from the leading edge up to the arrow (elided when the button is
// narrower than its title), then the arrow: a centred title would run under the arrow.
void JWPopUpButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    p.drawControl(QStyle::CE_PushButtonBevel, opt);

    QRect title = titleRect();
    if (!opt.icon.isNull()) {
        const QRect iconRect(title.left(), title.top() + (title.height() - opt.iconSize.height()) / 2,
                             opt.iconSize.width(), opt.iconSize.height());
        opt.icon.paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The icon takes its width from the title before the text is elided, so the elision below
        // works with the space that is left.
        title.setLeft(iconRect.right() + 4);
    }
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, title.width());
    p.drawItemText(title, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown, QPalette::ButtonText);

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = indicatorRect();
    p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}
