// A vendor's colour-matching panel that refuses printing and notes, in the environment, how the
// print panel told it it was closing.
#include "SamplePanel.h"

#include <QLabel>

#include <cstdlib>

class JWColorMatchingPDE : public SamplePanel {
public:
    explicit JWColorMatchingPDE(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Vendor Color"), QStringLiteral("com.zelto.print.pde.ColorMatchingKind"), host) {}

    uint32_t optionalOperations() override { return kJWPDEShouldPrint | kJWPDEPrintWindowWillClose; }
    bool shouldPrint() override { return false; }
    void printWindowWillClose(bool closedWithoutPrinting) override
    {
        setenv("FENDREL_SAMPLE_REFUSING_CLOSED", closedWithoutPrinting ? "without printing" : "printing", 1);
    }

protected:
    QWidget *makeView() override { return new QLabel(QStringLiteral("Vendor Color")); }
};

JW_PDE_EXPORT_PLUGIN(SampleVendorPlugIn<JWColorMatchingPDE>)
