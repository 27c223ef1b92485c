/*
 * Holds views weakly and deletes one only when it has no parent object; a group item becomes the
 * parent of its items, so they are destroyed with it.
 */
#include "HXStripdeckItem.h"

HXStripdeckItem::HXStripdeckItem(const QString &identifier, QObject *parent) : QObject(parent), m_identifier(identifier) {}

HXStripdeckItem::~HXStripdeckItem()
{
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void HXStripdeckItem::setView(QWidget *view)
{
    // Without this check, setting the same parentless view again would delete it and then store
    // it.
    if (m_view == view)
        return;
    if (m_view && !m_view->parent())
        delete m_view.data();
    m_view = view;
}

HXStripdeckGroupItem::HXStripdeckGroupItem(const QString &identifier, QList<HXStripdeckItem *> items, QObject *parent)
    : HXStripdeckItem(identifier, parent)
{
    for (HXStripdeckItem *item : items) {
        if (!item)
            continue;
        item->setParent(this);
        m_items << item;
    }
}

QList<HXStripdeckItem *> HXStripdeckGroupItem::items() const
{
    QList<HXStripdeckItem *> out;
    for (const auto &p : m_items)
        if (p)
            out << p.data();
    return out;
}
