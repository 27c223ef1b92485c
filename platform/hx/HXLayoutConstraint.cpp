/*
 * Holds one edge distance or one dimension of a widget at a constant by writing it into ordinary
 * Qt state: layout margins, widget geometry, or minimum and maximum sizes. Activation first saves
 * what is there, then writes the constant; deactivation writes the saved numbers back. For an
 * edge, currentValue() and writeValue() choose between margin and geometry by the same layout
 * search, so a distance read by one can be put back by the other. While inactive, a new constant
 * is only stored.
 */
#include "HXLayoutConstraint.h"

#include <QLayout>
#include <QWidget>
#include <QtMath>

namespace {
// The layout that holds w directly (searching nested layouts of its parent), or null.
QLayout *layoutHolding(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    // indexOf() sees direct items only, so nested layouts are searched depth first. layout() is
    // null for widget items, which keeps the search out of the layouts inside child widgets.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *inner = layout->itemAt(i)->layout())
            if (QLayout *found = layoutHolding(inner, w))
                return found;
    return nullptr;
}

bool isEdge(HXLayoutConstraint::Attribute a)
{
    using A = HXLayoutConstraint::Attribute;
    return a == A::Leading || a == A::Trailing || a == A::Top || a == A::Bottom;
}
} // namespace

HXLayoutConstraint::HXLayoutConstraint(QWidget *item, Attribute attribute, Relation relation, double constant)
    : QObject(item), m_item(item), m_attribute(attribute), m_relation(relation), m_constant(constant)
{
}

HXLayoutConstraint *HXLayoutConstraint::constraintForEdge(QWidget *item, Attribute edge)
{
    auto *c = new HXLayoutConstraint(item, edge, Relation::Equal, 0);
    // The measured distance replaces the 0, so activating right away leaves the edge where it is.
    c->m_constant = c->currentValue();
    return c;
}

HXLayoutConstraint::~HXLayoutConstraint() = default;

void HXLayoutConstraint::setConstant(double constant)
{
    // m_saved stays untouched, so deactivating still returns to the state before activation,
    // however often the constant changed.
    m_constant = constant;
    if (m_active)
        apply();
}

void HXLayoutConstraint::setActive(bool active)
{
    // A repeated activation must not reach the save below: it would record the constraint's own
    // value as the original.
    if (active == m_active)
        return;
    if (active) {
        m_saved = currentValue();
        if (m_item) {
            const bool width = m_attribute == Attribute::Width;
            m_saved2 = width ? m_item->maximumWidth() : m_item->maximumHeight();
            // Equal sets both limits of a dimension, so the maximum must be kept beside the
            // minimum; an edge is a single number and needs only m_saved.
            m_saved2Valid = !isEdge(m_attribute);
        }
        m_active = true;
        apply();
    } else {
        m_active = false;
        restore();
    }
}

int HXLayoutConstraint::currentValue() const
{
    if (!m_item)
        return 0;
    switch (m_attribute) {
    case Attribute::Width:
        return m_item->minimumWidth();
    case Attribute::Height:
        return m_item->minimumHeight();
    default:
        break;
    }
    QWidget *parent = m_item->parentWidget();
    if (QLayout *l = parent ? layoutHolding(parent->layout(), m_item) : nullptr) {
        const QMargins m = l->contentsMargins();
        switch (m_attribute) {
        case Attribute::Leading: return m.left();
        case Attribute::Trailing: return m.right();
        case Attribute::Top: return m.top();
        case Attribute::Bottom: return m.bottom();
        default: return 0;
        }
    }
    switch (m_attribute) {
    case Attribute::Leading: return m_item->x();
    case Attribute::Top: return m_item->y();
    // QRect::right() is x + width - 1, hence the extra 1. In a parent 300 wide, an item at x 20
    // with width 100 has right 119, so the distance is 300 - 119 - 1 = 180; writeValue() inverts
    // this with 300 - 1 - 180 = 119.
    case Attribute::Trailing: return parent ? parent->width() - m_item->geometry().right() - 1 : 0;
    case Attribute::Bottom: return parent ? parent->height() - m_item->geometry().bottom() - 1 : 0;
    default: return 0;
    }
}

void HXLayoutConstraint::writeValue(int value)
{
    if (!m_item)
        return;
    QWidget *parent = m_item->parentWidget();
    if (isEdge(m_attribute)) {
        if (QLayout *l = parent ? layoutHolding(parent->layout(), m_item) : nullptr) {
            // The margin belongs to the whole layout, so changing it also shifts the other items
            // there. The other three sides are written back as read.
            QMargins m = l->contentsMargins();
            switch (m_attribute) {
            case Attribute::Leading: m.setLeft(value); break;
            case Attribute::Trailing: m.setRight(value); break;
            case Attribute::Top: m.setTop(value); break;
            case Attribute::Bottom: m.setBottom(value); break;
            default: break;
            }
            l->setContentsMargins(m);
            return;
        }
        QRect g = m_item->geometry();
        switch (m_attribute) {
        case Attribute::Leading: g.moveLeft(value); break;
        case Attribute::Top: g.moveTop(value); break;
        case Attribute::Trailing: if (parent) g.moveRight(parent->width() - 1 - value); break;
        case Attribute::Bottom: if (parent) g.moveBottom(parent->height() - 1 - value); break;
        default: break;
        }
        m_item->setGeometry(g);
        return;
    }
    const bool width = m_attribute == Attribute::Width;
    switch (m_relation) {
    case Relation::Equal:
        width ? m_item->setFixedWidth(value) : m_item->setFixedHeight(value);
        break;
    case Relation::GreaterThanOrEqual:
        width ? m_item->setMinimumWidth(value) : m_item->setMinimumHeight(value);
        break;
    case Relation::LessThanOrEqual:
        width ? m_item->setMaximumWidth(value) : m_item->setMaximumHeight(value);
        break;
    }
}

void HXLayoutConstraint::apply()
{
    // Margins and sizes are whole pixels, so a constant of 7.5 is applied as 8 while constant()
    // still returns 7.5.
    writeValue(qRound(m_constant));
}

void HXLayoutConstraint::restore()
{
    if (!m_item)
        return;
    if (isEdge(m_attribute)) {
        writeValue(m_saved);
        return;
    }
    const bool width = m_attribute == Attribute::Width;
    if (width) {
        m_item->setMinimumWidth(m_saved);
        if (m_saved2Valid)
            m_item->setMaximumWidth(m_saved2);
    } else {
        m_item->setMinimumHeight(m_saved);
        if (m_saved2Valid)
            m_item->setMaximumHeight(m_saved2);
    }
}
