// The collapsible job security pane of the further options, for a printer that takes an account
// ID or a PIN if the user wants one: each row with its switch.
#pragma once

#include "JWJobAccountIDViewController.h"
#include "JWJobPinViewController.h"
#include "JWOptionPaneController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>

class JWOptionalJobSecurityController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWOptionalJobSecurityController(QObject *parent = nullptr);
    ~JWOptionalJobSecurityController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWOptionalJobSecurity"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }
    // The optional rows' lines joined with " • ", or "None"; never empty.
    QString summaryForOptions();
    QString paneSummary() override { return summaryForOptions(); }
    void updateJobSecurityViews();
    // Asks the optional rows; a row the printer does not offer as optional is neither asked nor
    // committed.
    bool shouldAllowPrint() override;

    HXStackView *optionalJobSecurityStackView() const { return m_optionalJobSecurityStackView; }
    JWJobAccountIDViewController *jobAccountIDViewController() const { return m_jobAccountIDViewController; }
    JWJobPinViewController *jobPINViewController() const { return m_jobPINViewController; }
    uint64_t jobPINLength() const { return m_jobPINLength; }

protected:
    RowList rowsInStackOrder() const override { return {m_jobAccountIDViewController, m_jobPINViewController}; }
    QStringList observedKeys() const override;
    QStringList observedPrinterKeys() const override;
    // A new printer also brings its rows and PIN length.
    void observeValueForKeyPath(const QString &key) override;
    // The summary reads the rows' fields: they take each change first.
    bool observesAfterRows() const override { return true; }

private:
    QPointer<QWidget> m_optionalJobSecurityView;
    QPointer<HXStackView> m_optionalJobSecurityStackView;
    QPointer<JWJobAccountIDViewController> m_jobAccountIDViewController;
    QPointer<JWJobPinViewController> m_jobPINViewController;
    uint64_t m_jobPINLength = 0;
};

// Shared by both job security panes: asks both rows (each may commit its field and alert), but
// only those the printer offers at `level`.
bool JWJobSecurityRowsAllowPrint(JWPrintOptionController *accountRow, int64_t accountLevel,
                                 JWPrintOptionController *pinRow, int64_t pinLevel, int64_t level);
