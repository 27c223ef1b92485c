// The job security row of the printer section, for a printer that will not print without an
// account ID or a PIN: a warning and the rows the printer requires, stacked in the row itself.
#pragma once

#include "JWJobAccountIDViewController.h"
#include "JWJobPinViewController.h"
#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXStackView.h"

#include <QLabel>
#include <QPointer>

class JWRequiredJobSecurityController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWRequiredJobSecurityController(QObject *parent = nullptr);
    ~JWRequiredJobSecurityController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWRequiredJobSecurity"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void rebuild() override { updateJobSecurityViews(); }
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }
    // Row visibility and the warning for the current printer's levels.
    void updateJobSecurityViews();
    // Shown while the printer requires an account ID or a PIN.
    bool shouldBeShown() override;
    // Asks the required rows; a row the printer does not require is neither asked nor committed.
    bool shouldAllowPrint() override;

    HXStackView *requiredJobSecurityStackView() const { return m_requiredJobSecurityStackView; }
    JWJobAccountIDViewController *jobAccountIDViewController() const { return m_jobAccountIDViewController; }
    JWJobPinViewController *jobPINViewController() const { return m_jobPINViewController; }
    QLabel *warningLabel() const { return m_warningLabel; }

protected:
    QStringList observedKeys() const override { return {QStringLiteral("currentPrinter")}; }
    QStringList observedPrinterKeys() const override;
    void observeValueForKeyPath(const QString &) override { updateJobSecurityViews(); }

private:
    QPointer<QWidget> m_requiredJobSecurityView;
    QPointer<HXStackView> m_requiredJobSecurityStackView;
    QPointer<JWJobAccountIDViewController> m_jobAccountIDViewController;
    QPointer<JWJobPinViewController> m_jobPINViewController;
    QPointer<QLabel> m_warningLabel;
};
