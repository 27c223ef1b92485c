#include "JWFinishingsController.h"

#include "JWApplyFinishingsController.h"
#include "JWFinishingNotifications.h"
#include "JWFinishingTemplatesController.h"
#include "JWPaneFormat.h"
#include "JWPrinterFinishingsController.h"

#include "panel/JWPopUpButton.h"

#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrintSettings.h"

#include <QAction>

JWFinishingsController::JWFinishingsController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("finishingOptionsStackView"), &m_finishingOptionsStackView);
    bindOutlet(QStringLiteral("applyFinishingsController"), &m_applyFinishingsController);
    bindOutlet(QStringLiteral("finishingTemplatesController"), &m_finishingTemplatesController);
    bindOutlet(QStringLiteral("printerFinishingController"), &m_printerFinishingController);
}

JWFinishingsController::~JWFinishingsController()
{
    m_tokens.clear();
}

void JWFinishingsController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    if (titleTextField())
        titleTextField()->setText(JWPaneString(titleTextField()->text()));
    if (m_applyFinishingsController)
        if (QLabel *title = m_applyFinishingsController->findView<QLabel>(QStringLiteral("applyFinishingsTitle")))
            title->setText(JWPaneString(title->text()));
    HXStackView *stack = m_finishingOptionsStackView;
    if (!stack)
        return;
    if (m_applyFinishingsController && m_applyFinishingsController->view())
        stack->addArrangedSubview(m_applyFinishingsController->view());
    AddSpacerView(stack);
    if (m_finishingTemplatesController && m_finishingTemplatesController->view())
        stack->addArrangedSubview(m_finishingTemplatesController->view());
    if (m_printerFinishingController && m_printerFinishingController->view())
        stack->addArrangedSubview(m_printerFinishingController->view());
}

void JWFinishingsController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    m_tokens.clear();
    QPointer<JWFinishingsController> self(this);
    for (const QString &key : {QStringLiteral("currentPrinter"), QStringLiteral("finishingOptionSelection")})
        m_tokens.push_back(printInfo->observe(key, [self] {
            if (self)
                self->doUpdate();
        }));
    if (m_applyFinishingsController)
        m_applyFinishingsController->setPrintInfo(printInfo);
    if (m_finishingTemplatesController)
        m_finishingTemplatesController->setPrintInfo(printInfo);
    if (m_printerFinishingController)
        m_printerFinishingController->setPrintInfo(printInfo);
    updateFinishingChoices();
    auto &center = HXNotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(kJWFinishingsNeedsUpdateNotification, printInfo.get(),
                                          [self](const HXNotification &) {
                                              if (self)
                                                  self->updateFinishingChoices();
                                          }));
    m_tokens.push_back(center.addObserver(kJWFinishingsNeedsSummaryUpdateNotification, printInfo.get(),
                                          [self](const HXNotification &) {
                                              if (self)
                                                  self->updateSummaryForFinishingsOptions();
                                          }));
    updateSummaryForFinishingsOptions();
}

bool JWFinishingsController::shouldBeShown()
{
    return (m_finishingTemplatesController && m_finishingTemplatesController->shouldBeShown()) ||
           (m_printerFinishingController && m_printerFinishingController->shouldBeShown());
}

void JWFinishingsController::doUpdate()
{
    updateFinishingChoices();
    updateSummaryForFinishingsOptions();
}

void JWFinishingsController::updateFinishingChoices()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t effective = JWApplyFinishingsController::effectiveApplyType(info);
    if (m_applyFinishingsController)
        if (JWPopUpButton *popup = m_applyFinishingsController->applyFinishingsPopup()) {
            QAction *match = nullptr;
            for (QAction *item : popup->itemArray())
                if (item->data().toLongLong() == effective)
                    match = item;
            popup->selectItem(match);
        }
    if (HXStackView *stack = m_finishingOptionsStackView) {
        if (m_finishingTemplatesController)
            stack->setVisibilityPriority(effective == kJWApplyFinishingTemplates ? HXStackView::VisibilityPriorityMustHold
                                                                                 : HXStackView::VisibilityPriorityNotVisible,
                                         m_finishingTemplatesController->view());
        if (m_printerFinishingController)
            stack->setVisibilityPriority(effective == kJWApplyFinishingOptions ? HXStackView::VisibilityPriorityMustHold
                                                                               : HXStackView::VisibilityPriorityNotVisible,
                                         m_printerFinishingController->view());
    }
    if (m_finishingTemplatesController)
        m_finishingTemplatesController->doUpdate();
    if (m_printerFinishingController)
        m_printerFinishingController->doUpdate();
}

void JWFinishingsController::updateSummaryForFinishingsOptions()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t stored = info->finishingOptionSelection();
    QString summary;
    if (stored == kJWApplyFinishingTemplates && m_finishingTemplatesController)
        summary = m_finishingTemplatesController->summary();
    else if (stored == kJWApplyFinishingOptions && m_printerFinishingController)
        summary = m_printerFinishingController->summary();
    else
        summary = JWPaneString(QStringLiteral("None"));
    // Only the kind in force describes the job.
    if (stored != kJWApplyFinishingOptions)
        if (JWPrintSettings settings = info->JWPrintSettings())
            JWPrintSettingsSetValue(settings, kJWFinishingOptionsUsedKey, QVariant(), false);
    if (!summary.isNull())
        setSummaryText(summary);
}

QString JWFinishingsController::presetSummaryForFinishingOptions(const QVariantMap &presetSettings)
{
    QString summary;
    if (m_finishingTemplatesController) {
        m_finishingTemplatesController->setPresetDict(presetSettings);
        JWAppendToSummaryString(m_finishingTemplatesController->summaryForPreset(), summary);
    }
    if (m_printerFinishingController) {
        m_printerFinishingController->setPresetDict(presetSettings);
        JWAppendToSummaryString(m_printerFinishingController->summaryForPreset(), summary);
    }
    if (summary.isEmpty())
        return QString();
    return JWLocalizedFormat(QStringLiteral("Finishing Options: %@"), {summary});
}
