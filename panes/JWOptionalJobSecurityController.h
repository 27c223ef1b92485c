// The collapsible job security pane of the further options, for a printer that takes an account
// ID or a PIN if the user wants one: each row with its switch.
#pragma once

#include "panel/JWDisclosurePrintOptionController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"

#include <QPointer>

class HXPrinterWrapper;
#include "JWJobAccountIDViewController.h"
#include "JWJobPinViewController.h"

class JWOptionalJobSecurityController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWOptionalJobSecurityController(QObject *parent = nullptr);
    ~JWOptionalJobSecurityController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWOptionalJobSecurity"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    // The optional rows' lines joined with " • ", or "None"; never empty.
    QString summaryForOptions();
    void updateJobSecurityViews();
    // Asks the optional rows; a row the printer does not offer as optional is neither asked nor
    // committed.
    bool shouldAllowPrint() override;

    HXStackView *optionalJobSecurityStackView() const { return m_optionalJobSecurityStackView; }
    JWJobAccountIDViewController *jobAccountIDViewController() const { return m_jobAccountIDViewController; }
    JWJobPinViewController *jobPINViewController() const { return m_jobPINViewController; }
    uint64_t jobPINLength() const { return m_jobPINLength; }

private:
    void observePrinter();
    void observedChange(bool printerChanged);

    QPointer<QWidget> m_optionalJobSecurityView;
    QPointer<HXStackView> m_optionalJobSecurityStackView;
    QPointer<JWJobAccountIDViewController> m_jobAccountIDViewController;
    QPointer<JWJobPinViewController> m_jobPINViewController;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    uint64_t m_jobPINLength = 0;
    std::vector<HXObservationToken> m_tokens;
    std::vector<HXObservationToken> m_printerTokens;
};

// Shared by both job security panes: stacks the two rows (each with its separator) and shows the
// rows whose level is `level`, hiding the separator under the last one shown.
namespace JWJobSecurityRows {
void stack(HXStackView *stack, JWPrintOptionController *accountRow, JWPrintOptionController *pinRow, bool spacers);
void show(HXStackView *stack, JWPrintOptionController *accountRow, JWPrintOptionController *pinRow, bool accountShown,
          bool pinShown);
// Asks both rows (each may commit its field and alert), but only those at `level`.
bool allowPrint(JWPrintOptionController *accountRow, int64_t accountLevel, JWPrintOptionController *pinRow,
                int64_t pinLevel, int64_t level);
} // namespace JWJobSecurityRows
