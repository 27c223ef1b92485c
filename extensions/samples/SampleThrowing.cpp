// A faulty plug-in: every operation of its panel raises, the optional ones included, and asked
// for the page-setup sheet's panels it raises itself.
#include "SamplePanel.h"

#include <stdexcept>

namespace {
// Turns nearly every call on the panel into a std::runtime_error that carries the name of the
// operation. The constructor and optionalOperations return normally, so a panel can be created and
// can announce its optional operations before anything throws. The plug-in throws for the
// page-setup type and hands other types to its base class.
[[noreturn]] void fail(const char *operation)
{
    throw std::runtime_error(std::string("the sample panel fails in ") + operation);
}

class SampleThrowingPanel : public JWPDEPanel {
public:
    explicit SampleThrowingPanel(JWPDEHostInfo *) {}
    // The bodies need no return statement because fail is [[noreturn]].
    QString panelName() override { fail("panelName"); }
    QString panelKind() override { fail("panelKind"); }
    QWidget *panelView() override { fail("panelView"); }
    bool restoreValuesAndReturnError(QString *) override { fail("restoreValuesAndReturnError"); }
    bool saveValuesAndReturnError(QString *) override { fail("saveValuesAndReturnError"); }
    void willShow() override { fail("willShow"); }
    bool shouldHide() override { fail("shouldHide"); }
    QVariantMap summaryInfo() override { fail("summaryInfo"); }
    uint32_t optionalOperations() override
    {
        // These four bits match the four optional overrides below; an override added there needs
        // its bit here too.
        return kJWPDESupportedPPDOptionKeys | kJWPDEShouldPrint | kJWPDEPrintWindowWillClose | kJWPDEPPDOptionKeyValueDidChange;
    }
    QStringList supportedPPDOptionKeys() override { fail("supportedPPDOptionKeys"); }
    bool shouldPrint() override { fail("shouldPrint"); }
    void printWindowWillClose(bool) override { fail("printWindowWillClose"); }
    void PPDOptionKeyValueDidChange(const QString &, const QString &) override { fail("PPDOptionKeyValueDidChange"); }
};

class SampleThrowingPlugIn : public SamplePlugIn<SampleThrowingPanel> {
public:
    std::vector<std::shared_ptr<JWPDEPanel>> JWPDEPanelsForType(const QString &type, JWPDEHostInfo *host) override
    {
        // Throws before the base class is asked, so no panel is made for this type.
        if (type == QLatin1String(kJWPDEPageSetupType))
            fail("JWPDEPanelsForType");
        return SamplePlugIn<SampleThrowingPanel>::JWPDEPanelsForType(type, host);
    }
};
} // namespace

JW_PDE_EXPORT_PLUGIN(SampleThrowingPlugIn)
