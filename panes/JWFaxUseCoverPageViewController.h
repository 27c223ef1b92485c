// The use-cover-page switch of the fax pane.
#pragma once

#include "panel/JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"

#include <QCheckBox>
#include <QPointer>

class JWFaxUseCoverPageViewController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWFaxUseCoverPageViewController(QObject *parent = nullptr);
    ~JWFaxUseCoverPageViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    Q_INVOKABLE void changeUseCoverPageSwitch(QObject *sender = nullptr);
    // "Use Cover Page" or "No Cover Page".
    QString summary() override;

    QCheckBox *useCoverPageSwitch() const { return m_useCoverPageSwitch; }

private:
    QPointer<QCheckBox> m_useCoverPageSwitch;
    HXObservationToken m_token;
};
