// A touch-strip bar: the identifiers it shows by default, its principal item, and a delegate that
// makes the item of an identifier on first request. No touch strip exists on this platform; the
// bar and its items are plain objects the window's controller keeps.
#pragma once

#include "HXStripdeckItem.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>

// The place where a bar shows the items of the controllers behind the window's.
extern const QString HXStripdeckItemIdentifierOtherItemsProxy; // "HXStripdeckItemIdentifierOtherItemsProxy"

class HXStripdeck : public QObject {
    Q_OBJECT
public:
    // Makes the item of an identifier (the bar takes it), or null for an identifier it has none for.
    using ItemMaker = std::function<HXStripdeckItem *(HXStripdeck *bar, const QString &identifier)>;

    explicit HXStripdeck(QObject *parent = nullptr);

    // The delegate (kept weakly: nothing more is made once it is gone) and its item maker.
    void setDelegate(QObject *delegate, ItemMaker maker);
    QObject *delegate() const { return m_delegate; }

    QStringList defaultItemIdentifiers() const { return m_defaultIdentifiers; }
    void setDefaultItemIdentifiers(const QStringList &identifiers) { m_defaultIdentifiers = identifiers; }
    QString principalItemIdentifier() const { return m_principal; }
    void setPrincipalItemIdentifier(const QString &identifier) { m_principal = identifier; }

    // The item of identifier, asked of the delegate the first time; null when it makes none.
    HXStripdeckItem *itemForIdentifier(const QString &identifier);
    // The items of the default identifiers that exist (the proxy stands for no item of its own).
    QList<HXStripdeckItem *> items();

private:
    QPointer<QObject> m_delegate;
    ItemMaker m_maker;
    QStringList m_defaultIdentifiers;
    QString m_principal;
    std::map<QString, QPointer<HXStripdeckItem>> m_made;
};
