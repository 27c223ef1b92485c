// The controller of a separator row ("ui/JWPrintPanelSeparatorLine"); its outlet is the
// constraint of the line's leading edge.
#pragma once

#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXViewController.h"

#include <QPointer>

class JWPrintPanelSeparatorLineController : public HXViewController {
    Q_OBJECT
public:
    explicit JWPrintPanelSeparatorLineController(QObject *parent = nullptr);

    HXLayoutConstraint *separatorLineLeadingEdgeContstraint() const
    {
        return m_separatorLineLeadingEdgeContstraint;
    }
    void setSeparatorLineLeadingEdgeContstraint(HXLayoutConstraint *constraint)
    {
        m_separatorLineLeadingEdgeContstraint = constraint;
    }

private:
    QPointer<HXLayoutConstraint> m_separatorLineLeadingEdgeContstraint;
};
