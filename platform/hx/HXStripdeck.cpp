/*
 * Makes touch-strip items on demand through the delegate's maker and keeps them by identifier, so
 * asking again returns the same object while it lives.
 */
#include "HXStripdeck.h"

const QString HXStripdeckItemIdentifierOtherItemsProxy = QStringLiteral("HXStripdeckItemIdentifierOtherItemsProxy");

HXStripdeck::HXStripdeck(QObject *parent) : QObject(parent) {}

void HXStripdeck::setDelegate(QObject *delegate, ItemMaker maker)
{
    m_delegate = delegate;
    m_maker = std::move(maker);
}

HXStripdeckItem *HXStripdeck::itemForIdentifier(const QString &identifier)
{
    if (identifier == HXStripdeckItemIdentifierOtherItemsProxy)
        return nullptr;
    auto it = m_made.find(identifier);
    // An item deleted meanwhile reads as null and is made anew. Items still alive are returned
    // even after the delegate is gone.
    if (it != m_made.end() && it->second)
        return it->second;
    if (!m_delegate || !m_maker)
        return nullptr;
    HXStripdeckItem *item = m_maker(this, identifier);
    // A null answer is not remembered, so the maker is asked again next time.
    if (!item)
        return nullptr;
    item->setParent(this);
    m_made[identifier] = item;
    return item;
}

QList<HXStripdeckItem *> HXStripdeck::items()
{
    QList<HXStripdeckItem *> out;
    for (const QString &identifier : std::as_const(m_defaultIdentifiers))
        if (HXStripdeckItem *item = itemForIdentifier(identifier))
            out << item;
    return out;
}
