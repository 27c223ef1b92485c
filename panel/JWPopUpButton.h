// The pop-up button of the panes: a button over a QMenu, so its items can have submenus, disabled
// section headers, represented objects and on, off or mixed states. The button shows the title of
// its selected item; clicking it posts HXPopUpButtonWillPopUpNotification (and willPopUp), so an
// owner can rebuild the menu, and then pops the menu up without blocking.
//
// When an item is chosen: the item becomes the selected item (unless the button pulls down), the
// item's own triggered() connections run (an item's action), then itemChosen is emitted and the
// button's target/action is called with the button as argument.
#pragma once

#include "platform/hx/HXButton.h"
#include "platform/hx/HXInterfaceAwakable.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QVariant>

// Posted on the default centre, object the pop-up button, before its menu opens.
extern const QString HXPopUpButtonWillPopUpNotification; // "HXPopUpButtonWillPopUpNotification"

class JWPopUpButton : public HXButton, public HXInterfaceAwakable {
    Q_OBJECT
public:
    enum ItemState : int { StateMixed = -1, StateOff = 0, StateOn = 1 };
    // Sizing behaviours: 0 fits the current title, 1 keeps the width of the widest item so the
    // button does not jump when the selection changes.
    enum SizingBehavior : int { SizingFitsTitle = 0, SizingFitsWidestItem = 1 };

    explicit JWPopUpButton(QWidget *parent = nullptr);
    ~JWPopUpButton() override;

    QMenu *menu() const { return m_menu; }

    // Top-level items (separators and headers included, as the menu holds them).
    void removeAllItems();
    QAction *addItemWithTitle(const QString &title);
    void addItemsWithTitles(const QStringList &titles);
    QAction *insertItemWithTitle(const QString &title, int index);
    void removeItemAtIndex(int index);
    QAction *addSeparatorItem();
    // A disabled item that titles the section of items after it.
    QAction *addSectionHeaderItem(const QString &title);
    // An item with a submenu; the submenu's items can be selected like top-level ones.
    QMenu *addSubmenuItem(const QString &title, QAction **outItem = nullptr);

    int numberOfItems() const;
    QList<QAction *> itemArray() const;
    QAction *itemAtIndex(int index) const;
    QAction *lastItem() const;
    QStringList itemTitles() const;
    // The top-level index of item, or of the top-level item whose submenu holds it; -1 if none.
    int indexOfItem(QAction *item) const;
    int indexOfItemWithTitle(const QString &title) const;
    int indexOfItemWithRepresentedObject(const QVariant &object) const;
    // The first item, submenus included, with that title / represented object.
    QAction *itemWithTitle(const QString &title) const;
    QAction *itemWithRepresentedObject(const QVariant &object) const;

    static void setRepresentedObject(QAction *item, const QVariant &object);
    static QVariant representedObject(const QAction *item);
    static bool isSectionHeader(const QAction *item);
    static void setItemState(QAction *item, int state);
    static int itemState(const QAction *item);

    // Selection (null or -1: none). Selecting turns the old item's state off and the new one's on.
    void selectItem(QAction *item);
    void selectItemAtIndex(int index);
    bool selectItemWithTitle(const QString &title);
    bool selectItemWithRepresentedObject(const QVariant &object);
    QAction *selectedItem() const { return m_selected; }
    int indexOfSelectedItem() const { return indexOfItem(m_selected); }
    QString titleOfSelectedItem() const;

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);
    int sizingBehavior() const { return m_sizingBehavior; }
    void setSizingBehavior(int behavior);
    // The toolkit's semantic context; kept for the toolkit's styling, 0 until set.
    int semanticContext() const { return m_semanticContext; }
    void _setSemanticContext(int context) { m_semanticContext = context; }

    // Opens the menu as a click does (notification, willPopUp, then the menu, not blocking).
    void popUp();
    // Chooses item as the user would from the open menu.
    void chooseItem(QAction *item);

    // Semantic context 8 and sizing behaviour 1, as every pop-up of the panes has.
    void awakeFromInterface() override;
    QSize sizeHint() const override;
    // As narrow as the column needs: the title is cut with "…" before it would run under the arrow,
    // and a long item (a printer's own paper name) never widens the column past its window.
    QSize minimumSizeHint() const override;
    // Where the title is drawn and where the arrow is: the title never runs under the arrow.
    QRect titleRect() const;
    QRect indicatorRect() const;

Q_SIGNALS:
    void willPopUp();
    void itemChosen(QAction *item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void watchMenu(QMenu *menu);
    void onMenuTriggered(QAction *item);
    void refreshTitle();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_selected;
    bool m_pullsDown = false;
    int m_sizingBehavior = SizingFitsTitle;
    int m_semanticContext = 0;
};
