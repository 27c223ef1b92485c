// A faulty panel: every operation raises, the optional ones included.
#include "SamplePanel.h"

#include <stdexcept>

namespace {
[[noreturn]] void fail(const char *operation)
{
    throw std::runtime_error(std::string("the sample panel fails in ") + operation);
}

class SampleThrowingPanel : public JWPDEPanel {
public:
    explicit SampleThrowingPanel(JWPDEHostInfo *) {}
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
        return kJWPDESupportedPPDOptionKeys | kJWPDEShouldPrint | kJWPDEPrintWindowWillClose | kJWPDEPPDOptionKeyValueDidChange;
    }
    QStringList supportedPPDOptionKeys() override { fail("supportedPPDOptionKeys"); }
    bool shouldPrint() override { fail("shouldPrint"); }
    void printWindowWillClose(bool) override { fail("printWindowWillClose"); }
    void PPDOptionKeyValueDidChange(const QString &, const QString &) override { fail("PPDOptionKeyValueDidChange"); }
};
} // namespace

JW_PDE_EXPORT_PLUGIN(SamplePlugIn<SampleThrowingPanel>)
