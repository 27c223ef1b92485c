// A stack of views, vertical by default, over a box layout. Arranged views can be hidden by
// their visibility priority: 0 takes a view out of the stack, any other value shows it.
// In an interface description, the stack's direct child widgets become its arranged views in
// document order.
#pragma once

#include "HXInterfaceAwakable.h"

#include <QBoxLayout>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class HXStackView : public QWidget, public HXInterfaceAwakable {
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
public:
    enum : int { VisibilityPriorityNotVisible = 0, VisibilityPriorityMustHold = 1000 };

    explicit HXStackView(QWidget *parent = nullptr);
    explicit HXStackView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Appends view (null is ignored); the stack becomes its parent.
    void addArrangedSubview(QWidget *view);
    void insertArrangedSubview(QWidget *view, int index);
    // Takes view out of the arrangement; it stays a child of the stack, hidden.
    void removeArrangedSubview(QWidget *view);
    QList<QWidget *> arrangedSubviews() const;

    void setVisibilityPriority(int priority, QWidget *view);
    int visibilityPriority(QWidget *view) const;

    int spacing() const;
    void setSpacing(int spacing);
    // Space between the stack's edges and its views.
    void setEdgeInsets(const QMargins &insets);
    QMargins edgeInsets() const;
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    void awakeFromInterface() override;

private:
    void applyPriority(QWidget *view);
    QBoxLayout *m_layout;
    Qt::Orientation m_orientation;
    QList<QPointer<QWidget>> m_views;
};
