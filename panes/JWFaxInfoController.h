// The fax pane: recipients, dialing prefix and cover page, shown (and opened) for a fax queue.
// It gates printing on valid recipients and a valid prefix.
#pragma once

#include "JWOptionPaneController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QVariantMap>

#include "JWFaxCoverPageTextViewController.h"
#include "JWFaxDialingPrefixViewController.h"
#include "JWFaxRecipientsViewController.h"
#include "JWFaxUseCoverPageViewController.h"

class JWFaxInfoController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWFaxInfoController(QObject *parent = nullptr);
    ~JWFaxInfoController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWFaxInfo"); }
    void awakeFromInterface() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }
    QString summaryForFaxOptions();
    QString paneSummary() override { return summaryForFaxOptions(); }
    // The rows' preset lines joined with " • ", or null when none applies.
    Q_INVOKABLE QString presetSummaryForFaxOptions(const QVariantMap &presetSettings);
    // For a fax queue: ends editing, then the recipients and (only then) the prefix must pass.
    bool shouldAllowPrint() override;

    HXStackView *faxOptionsStackView() const { return m_faxOptionsStackView; }
    JWFaxRecipientsViewController *recipientsViewController() const { return m_recipientsViewController; }
    JWFaxDialingPrefixViewController *dialingPrefixViewController() const { return m_dialingPrefixViewController; }
    JWFaxUseCoverPageViewController *useCoverPageViewController() const { return m_useCoverPageViewController; }
    JWFaxCoverPageSubjectViewController *coverPageSubjectViewController() const { return m_coverPageSubjectViewController; }
    JWFaxCoverPageMessageViewController *coverPageMessageViewController() const { return m_coverPageMessageViewController; }

protected:
    RowList rowsInStackOrder() const override;
    QStringList observedKeys() const override;
    // The summary reads the rows' fields: they take each change first.
    bool observesAfterRows() const override { return true; }

private:
    QPointer<HXStackView> m_faxOptionsStackView;
    QPointer<JWFaxRecipientsViewController> m_recipientsViewController;
    QPointer<JWFaxDialingPrefixViewController> m_dialingPrefixViewController;
    QPointer<JWFaxUseCoverPageViewController> m_useCoverPageViewController;
    QPointer<JWFaxCoverPageSubjectViewController> m_coverPageSubjectViewController;
    QPointer<JWFaxCoverPageMessageViewController> m_coverPageMessageViewController;
};
