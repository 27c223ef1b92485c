#include "JWMediaQualityController.h"

#include "JWFeedFromController.h"
#include "JWMediaTypeController.h"
#include "JWPaneFormat.h"
#include "JWQualityController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

JWMediaQualityController::JWMediaQualityController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("mediaQualityOptionsStackView"), &m_mediaQualityOptionsStackView);
    bindOutlet(QStringLiteral("feedFromViewController"), &m_feedFromViewController);
    bindOutlet(QStringLiteral("mediaTypeViewController"), &m_mediaTypeViewController);
    bindOutlet(QStringLiteral("qualityViewController"), &m_qualityViewController);
}

JWMediaQualityController::~JWMediaQualityController()
{
    m_tokens.clear();
}

void JWMediaQualityController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    if (titleTextField())
        titleTextField()->setText(JWPaneString(titleTextField()->text()));
    HXStackView *stack = m_mediaQualityOptionsStackView;
    if (!stack)
        return;
    AddThinSpacerView(stack);
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_feedFromViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_mediaTypeViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_qualityViewController.data())}) {
        if (!row || !row->view())
            continue;
        stack->addArrangedSubview(row->view());
        row->setSeparatorLineView(AddSeparatorLineView(stack, 0.0));
    }
    AddThinSpacerView(stack);
}

void JWMediaQualityController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_feedFromViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_mediaTypeViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_qualityViewController.data())})
        if (row)
            row->setPrintInfo(printInfo);
    m_tokens.clear();
    QPointer<JWMediaQualityController> self(this);
    m_tokens.push_back(printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->updateMediaQualityViews();
    }));
    for (const QString &key : {QStringLiteral("mediaType"), QStringLiteral("feedFromSlot"), QStringLiteral("quality")})
        m_tokens.push_back(printInfo->observe(key, [self] {
            if (self)
                self->doUpdate();
        }));
    doUpdate();
    updateMediaQualityViews();
    m_tokens.push_back(HXNotificationCenter::defaultCenter().addObserver(
        kJWMediaQualityNeedsUpdateNotification, printInfo.get(), [self](const HXNotification &) {
            if (self)
                self->updateMediaQualityViews();
        }));
}

void JWMediaQualityController::doUpdate()
{
    setSummaryText(summaryForOptions());
}

void JWMediaQualityController::updateMediaQualityViews()
{
    HXStackView *stack = m_mediaQualityOptionsStackView;
    if (!stack)
        return;
    auto show = [stack](JWPrintOptionController *row) {
        if (!row)
            return false;
        const bool shown = row->shouldBeShown();
        const int priority = shown ? HXStackView::VisibilityPriorityMustHold : HXStackView::VisibilityPriorityNotVisible;
        stack->setVisibilityPriority(priority, row->view());
        stack->setVisibilityPriority(priority, row->separatorLineView());
        return shown;
    };
    const bool feedShown = show(m_feedFromViewController);
    const bool mediaShown = show(m_mediaTypeViewController);
    const bool qualityShown = show(m_qualityViewController);
    JWPrintOptionController *last = nullptr;
    if (qualityShown) {
        m_qualityViewController->updateQualityPopupChoices();
        last = m_qualityViewController;
    } else if (mediaShown) {
        last = m_mediaTypeViewController;
    } else if (feedShown) {
        last = m_feedFromViewController;
    }
    if (last)
        stack->setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, last->separatorLineView());
    doUpdate();
}

QString JWMediaQualityController::summaryForOptions()
{
    QString summary = QStringLiteral("");
    addOptionSummaryInfo(m_feedFromViewController, summary);
    addOptionSummaryInfo(m_mediaTypeViewController, summary);
    addOptionSummaryInfo(m_qualityViewController, summary);
    return summary;
}

QString JWMediaQualityController::presetSummaryForMediaQualityOptions(const QVariantMap &presetSettings)
{
    QString summary;
    for (JWMediaChoiceRowController *row : {static_cast<JWMediaChoiceRowController *>(m_feedFromViewController.data()),
                                            static_cast<JWMediaChoiceRowController *>(m_mediaTypeViewController.data()),
                                            static_cast<JWMediaChoiceRowController *>(m_qualityViewController.data())}) {
        if (!row)
            continue;
        row->setPresetDict(presetSettings);
        JWAppendToSummaryString(row->summaryForPreset(), summary);
    }
    if (summary.isEmpty())
        return QString();
    return JWLocalizedFormat(QStringLiteral("Media & Quality: %@"), {summary});
}
