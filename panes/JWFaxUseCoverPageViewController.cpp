/*
 * Keeps a check box and the print info's faxUseCoverPage in step. A click writes the box's state
 * to the print info, and doUpdate copies the stored value back to the box. The summary reads the
 * print info, not the box.
 */
#include "JWFaxUseCoverPageViewController.h"

#include "platform/hx/HXPrintInfo.h"

JWFaxUseCoverPageViewController::JWFaxUseCoverPageViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("useCoverPageSwitch"), &m_useCoverPageSwitch);
}

JWFaxUseCoverPageViewController::~JWFaxUseCoverPageViewController() = default;

void JWFaxUseCoverPageViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    // QCheckBox does not emit clicked for setChecked, so the refresh in doUpdate never writes back
    // to the print info.
    if (printInfo && m_useCoverPageSwitch)
        connect(m_useCoverPageSwitch, &QCheckBox::clicked, this, [this] { changeUseCoverPageSwitch(m_useCoverPageSwitch); });
}

void JWFaxUseCoverPageViewController::doUpdate()
{
    if (m_useCoverPageSwitch && printInfo())
        m_useCoverPageSwitch->setChecked(printInfo()->faxUseCoverPage());
}

void JWFaxUseCoverPageViewController::changeUseCoverPageSwitch(QObject *)
{
    if (m_useCoverPageSwitch && printInfo())
        printInfo()->setFaxUseCoverPage(m_useCoverPageSwitch->isChecked());
}

QString JWFaxUseCoverPageViewController::summary()
{
    // No print info reads as no cover page.
    const bool use = printInfo() && printInfo()->faxUseCoverPage();
    return text(use ? QStringLiteral("Use Cover Page") : QStringLiteral("No Cover Page"));
}
