/*
 * Keeps an ordered list of weakly held views in step with a box layout, so that a position in one
 * is the same position in the other. Inserting and removing change both. A view's priority is
 * stored on the view itself as a dynamic property, so it can be set before the view is arranged
 * and outlives its removal.
 */
#include "HXStackView.h"

HXStackView::HXStackView(QWidget *parent) : HXStackView(Qt::Vertical, parent) {}

HXStackView::HXStackView(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent),
      m_layout(new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this)),
      m_orientation(orientation)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void HXStackView::addArrangedSubview(QWidget *view)
{
    insertArrangedSubview(view, int(m_views.size()));
}

void HXStackView::insertArrangedSubview(QWidget *view, int index)
{
    if (!view)
        return;
    // Destroyed views go first: the index found next counts live views only, yet it is used on
    // m_views.
    m_views.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
    const int existing = arrangedSubviews().indexOf(view);
    // A view already arranged is moved, and index counts the list without it: with A, B, C,
    // inserting A at 2 leaves B, C and then gives B, C, A.
    if (existing >= 0) {
        m_layout->removeWidget(view);
        m_views.removeAt(existing);
    }
    // An index out of range goes to the nearest end: -1 becomes 0.
    index = qBound(0, index, int(m_views.size()));
    m_views.insert(index, view);
    m_layout->insertWidget(index, view);
    applyPriority(view);
}

void HXStackView::removeArrangedSubview(QWidget *view)
{
    if (!view)
        return;
    m_layout->removeWidget(view);
    m_views.removeIf([view](const QPointer<QWidget> &p) { return p.isNull() || p == view; });
    // Outside the layout the view would stay drawn at its last place. When arranged again it stays
    // hidden unless it has a priority that shows it.
    view->hide();
}

QList<QWidget *> HXStackView::arrangedSubviews() const
{
    QList<QWidget *> out;
    for (const auto &p : m_views)
        if (p)
            out << p.data();
    return out;
}

void HXStackView::setVisibilityPriority(int priority, QWidget *view)
{
    if (!view)
        return;
    view->setProperty("hxVisibilityPriority", priority);
    applyPriority(view);
}

int HXStackView::visibilityPriority(QWidget *view) const
{
    if (!view)
        return VisibilityPriorityNotVisible;
    const QVariant v = view->property("hxVisibilityPriority");
    // A view without a priority reports 1000, though applyPriority leaves its visibility alone.
    return v.isValid() ? v.toInt() : int(VisibilityPriorityMustHold);
}

void HXStackView::applyPriority(QWidget *view)
{
    const QVariant v = view->property("hxVisibilityPriority");
    if (!v.isValid())
        return; // never set: the view keeps its own visibility
    view->setVisible(v.toInt() != VisibilityPriorityNotVisible);
}

int HXStackView::spacing() const
{
    return m_layout->spacing();
}

void HXStackView::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void HXStackView::setEdgeInsets(const QMargins &insets)
{
    m_layout->setContentsMargins(insets);
}

QMargins HXStackView::edgeInsets() const
{
    return m_layout->contentsMargins();
}

void HXStackView::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    m_layout->setDirection(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void HXStackView::awakeFromInterface()
{
    // Children placed in the description without a layout become the arranged views, in order.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Child windows such as dialogs take no place in the stack, and skipping arranged views
        // makes a repeated call harmless.
        if (child->isWindow() || arrangedSubviews().contains(child))
            continue;
        // Adding can show the child through its priority, so its hidden state is read first and
        // put back afterwards.
        const bool hidden = child->isHidden();
        addArrangedSubview(child);
        if (hidden)
            child->hide();
    }
}
