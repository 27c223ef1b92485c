// The PPD wrapper's conflict alerts: two runners (Continue/Cancel and OK) and the texts of each
// conflict, looked up by their English wording in the panel's default string table.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlert.h"
#include "platform/hx/HXAlertPresenter.h"

#include <QRegularExpression>

using namespace jwppd;

namespace {

QString localized(const char *english)
{
    return jwGetLocalizedString(QString::fromUtf8(english));
}

// The informative text of the page-scale and uninstalled-option alerts.
QString scaleToFitInfo(const QString &paper, const QString &option)
{
    return fillTemplate(localized("To scale to fit to %@, click Continue. To change %@ to its previous setting, click Cancel."),
                {paper, option});
}

} // namespace

bool JW_PPDWrapper::displayResolvableConstraintsAlert(const QString &message, const QString &info)
{
    HXAlert alert;
    alert.addButtonWithTitle(localized("Continue"));
    alert.addButtonWithTitle(localized("Cancel"));
    alert.messageText = message;
    alert.informativeText = info.isNull() ? QString(QLatin1String("")) : info;
    alert.style = HXAlert::Style::Warning;
    return HXAlertPresenter::runModal(alert) == HXAlertFirstButtonReturn;
}

bool JW_PPDWrapper::displayUnresolvableConstraintsAlert(const QString &message)
{
    HXAlert alert;
    alert.addButtonWithTitle(localized("OK"));
    alert.messageText = message;
    alert.style = HXAlert::Style::Warning;
    return HXAlertPresenter::runModal(alert) == HXAlertFirstButtonReturn;
}

bool JW_PPDWrapper::displayPageScaleAlert(const QString &s1, const QString &s2, const QString &s3, const QString &s4)
{
    return displayResolvableConstraintsAlert(
        fillTemplate(localized("The %@ option, %@, is not available when the destination paper size is set to %@."), {s1, s2, s3}),
        scaleToFitInfo(s4, s1));
}

bool JW_PPDWrapper::displayUninstalledOptionAlert(const QString &s1, const QString &s2, const QString &s3)
{
    return displayResolvableConstraintsAlert(
        fillTemplate(localized("The %@ option, %@, isn't available, because the printer doesn't have the necessary hardware or "
                       "the printer's available features aren't correctly set."),
             {s1, s2}),
        scaleToFitInfo(s3, s1));
}

bool JW_PPDWrapper::displaySingleResolvableConflictAlert(const QString &s1, const QString &s2, const QString &s3,
                                                         const QString &s4, const QString &s5)
{
    return displayResolvableConstraintsAlert(
        fillTemplate(localized("The %@ option, %@, is not available when %@ is set to %@."), {s1, s2, s3, s4}),
        fillTemplate(localized("To set %@ to %@, select Continue. To keep %@ at its previous setting, select Cancel."),
             {s3, s5, s1}));
}

bool JW_PPDWrapper::displayMultipleResolvableConflictAlert(const QString &s1, const QString &s2, const QString &alertInfo)
{
    return displayResolvableConstraintsAlert(
        fillTemplate(localized("Changing the setting of %@ to %@ will cause conflicts with other print settings. The following "
                       "changes can be made to resolve the conflicts. To accept the changes, select Continue. To revert "
                       "%@, select Cancel."),
             {s1, s2, s1}),
        alertInfo);
}

bool JW_PPDWrapper::displaySingleResolvablePaperConflictAlert(const QString &s1, const QString &s2, const QString &s3,
                                                              const QString &s4)
{
    return displayResolvableConstraintsAlert(
        fillTemplate(localized("The destination paper, %@, is not available when %@ is set to %@."), {s1, s2, s3}),
        fillTemplate(localized("To set %@ to %@, click Continue. To change the destination paper to its previous setting, "
                       "click Cancel."),
             {s2, s4}));
}

bool JW_PPDWrapper::displayMultipleResolvablePaperConflictAlert(const QString &s1, const QString &alertInfo)
{
    return displayResolvableConstraintsAlert(
        fillTemplate(localized("Changing the setting of the destination paper to %@ will cause conflicts with other print "
                       "settings. The following changes can be made to resolve the conflicts. To accept the changes, "
                       "select Continue. To revert the destination paper, select Cancel."),
             {s1}),
        alertInfo);
}

void JW_PPDWrapper::displayUnresolvablePaperConflictAlert(const QString &s1)
{
    displayUnresolvableConstraintsAlert(
        fillTemplate(localized("Changing the destination paper to %@ would cause a conflict that cannot be resolved. No change "
                       "will be made."),
             {s1}));
}

void JW_PPDWrapper::displayUnresolvableConflictWithCustomPaperAlert(const QString &s1, const QString &s2)
{
    displayUnresolvableConstraintsAlert(
        fillTemplate(localized("Changing \"%@\" to \"%@\" would cause an unresolvable conflict with the selected custom paper. "
                       "No change will be made."),
             {s1, s2}));
}

void JW_PPDWrapper::displayUnresolvableConflictAlert(const QString &s1, const QString &s2)
{
    displayUnresolvableConstraintsAlert(
        fillTemplate(localized("Changing the setting of %@ to %@ would cause a conflict that cannot be resolved. No change will "
                       "be made."),
             {s1, s2}));
}
