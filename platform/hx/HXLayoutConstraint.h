// A layout constraint over Qt's layouts: one edge distance or one dimension of a widget, held at
// a constant while active. Edges are the widget's distance from its parent's edge, carried by the
// margin of the layout that holds the widget (or of the parent's layout); dimensions are the
// widget's fixed, minimum or maximum size.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class HXLayoutConstraint : public QObject {
    Q_OBJECT
    Q_PROPERTY(double constant READ constant WRITE setConstant)
    Q_PROPERTY(bool active READ isActive WRITE setActive)
public:
    enum class Attribute { Leading, Trailing, Top, Bottom, Width, Height };
    enum class Relation { Equal, GreaterThanOrEqual, LessThanOrEqual };

    // A constraint on item, child of item (so it lives and dies with it). Not active until
    // setActive(true) (or activated()).
    HXLayoutConstraint(QWidget *item, Attribute attribute, Relation relation, double constant);
    // An edge constraint whose constant is the edge's current distance.
    static HXLayoutConstraint *constraintForEdge(QWidget *item, Attribute edge);
    ~HXLayoutConstraint() override;

    QWidget *item() const { return m_item; }
    Attribute attribute() const { return m_attribute; }
    Relation relation() const { return m_relation; }

    double constant() const { return m_constant; }
    void setConstant(double constant);
    bool isActive() const { return m_active; }
    // Deactivating gives the item back the value it had before the constraint was applied.
    void setActive(bool active);
    HXLayoutConstraint *activated() { setActive(true); return this; }

private:
    void apply();
    void restore();
    int currentValue() const;
    void writeValue(int value);

    QPointer<QWidget> m_item;
    Attribute m_attribute;
    Relation m_relation;
    double m_constant;
    bool m_active = false;
    int m_saved = 0;
    bool m_saved2Valid = false;
    int m_saved2 = 0;
};
