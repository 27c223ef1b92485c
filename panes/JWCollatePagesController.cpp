/*
 * Ties a checkbox to the print info's collation setting and decides whether the row has a place in
 * the panel at all. Clicks write the setting and observed changes refresh the box. Visibility
 * depends on the printer and on the identity of the running application, while the two summaries
 * differ in when they stay silent.
 */
#include "JWCollatePagesController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXPrintInfo.h"

// Compared exactly and with case, so each entry must be spelled as the application's bundle
// identifier is.
const char *const kJWCollatingHostApplications[4] = {"com.microsoft.Word", "com.microsoft.Excel",
                                                     "com.microsoft.Powerpoint", "com.microsoft.Entourage"};

namespace {
const QString kCopyCollateKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
} // namespace

JWCollatePagesController::JWCollatePagesController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("collateSwitch"), &m_collateSwitch);
}

void JWCollatePagesController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // Listening to clicked rather than toggled keeps the refresh in doUpdate() from being taken
    // for a user's choice.
    if (m_collateSwitch)
        connect(m_collateSwitch, &QCheckBox::clicked, this, [this] { changeCollation(m_collateSwitch); });
}

bool JWCollatePagesController::applicationHasCollate()
{
    const HXBundle *main = HXBundle::mainBundle();
    // Without a main bundle the identifier is empty and matches no entry, so the row is not held
    // back.
    const QString identifier = main ? main->bundleIdentifier() : QString();
    for (const char *app : kJWCollatingHostApplications)
        if (identifier == QLatin1String(app))
            return true;
    return false;
}

bool JWCollatePagesController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Only a known fax printer hides the row; with no printer chosen yet it still shows, unless
    // the application collates for itself.
    return !(printer && printer->isFax()) && !applicationHasCollate();
}

void JWCollatePagesController::changeCollation(QObject *)
{
    if (const auto info = printInfo(); info && m_collateSwitch)
        info->setCollatePages(m_collateSwitch->isChecked());
}

void JWCollatePagesController::doUpdate()
{
    if (const auto info = printInfo(); info && m_collateSwitch)
        m_collateSwitch->setChecked(info->collatePages());
}

QString JWCollatePagesController::summary()
{
    const auto info = printInfo();
    if (!info)
        return QString();
    // The live summary names both states, unlike the preset's, which mentions only collation
    // turned off.
    return text(info->collatePages() ? QStringLiteral("Collate Sheets") : QStringLiteral("Collation Off"));
}

QString JWCollatePagesController::summaryForPreset()
{
    // A preset that collates adds nothing: collating is what a reader expects.
    const QVariantMap preset = presetDict();
    // A preset without the key is treated like one that collates: both give null.
    if (!preset.contains(kCopyCollateKey) || preset.value(kCopyCollateKey).toBool())
        return QString();
    return text(QStringLiteral("Collation Off"));
}
