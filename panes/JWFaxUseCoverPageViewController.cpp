#include "JWFaxUseCoverPageViewController.h"

#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXPrintInfo.h"

JWFaxUseCoverPageViewController::JWFaxUseCoverPageViewController(QObject *parent) : JWPrintOptionItemViewController(parent)
{
    bindOutlet(QStringLiteral("useCoverPageSwitch"), &m_useCoverPageSwitch);
}

JWFaxUseCoverPageViewController::~JWFaxUseCoverPageViewController() = default;

void JWFaxUseCoverPageViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    QPointer<JWFaxUseCoverPageViewController> self(this);
    m_token = printInfo->observe(QStringLiteral("faxUseCoverPage"), [self] {
        if (self)
            self->doUpdate();
    });
    if (m_useCoverPageSwitch)
        connect(m_useCoverPageSwitch, &QCheckBox::clicked, this, [this] { changeUseCoverPageSwitch(m_useCoverPageSwitch); });
    doUpdate();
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
    const bool use = printInfo() && printInfo()->faxUseCoverPage();
    return JWSecurityFaxWatermarkString(use ? QStringLiteral("Use Cover Page") : QStringLiteral("No Cover Page"));
}
