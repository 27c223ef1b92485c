// The use-cover-page switch of the fax pane.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QCheckBox>
#include <QPointer>

class JWFaxUseCoverPageViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWFaxUseCoverPageViewController(QObject *parent = nullptr);
    ~JWFaxUseCoverPageViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    // The sender is ignored: the new value is read from the switch itself, and without a print
    // info nothing is stored.
    Q_INVOKABLE void changeUseCoverPageSwitch(QObject *sender = nullptr);
    // "Use Cover Page" or "No Cover Page".
    QString summary() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }

    QCheckBox *useCoverPageSwitch() const { return m_useCoverPageSwitch; }

protected:
    QStringList observedKeys() const override { return {QStringLiteral("faxUseCoverPage")}; }

private:
    // Becomes null when the check box is destroyed, so the code tests it before reading or setting
    // its state.
    QPointer<QCheckBox> m_useCoverPageSwitch;
};
