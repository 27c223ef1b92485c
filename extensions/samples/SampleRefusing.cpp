// A panel that never lets the print panel print.
#include "SamplePanel.h"

#include <QLabel>

namespace {
// Refuses every print request by pairing two overrides: optionalOperations sets the
// kJWPDEShouldPrint bit to announce the operation, and shouldPrint then answers false. The bit and
// the override belong together, so change them as a pair.
class SampleRefusingPanel : public SamplePanel {
public:
    explicit SampleRefusingPanel(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Refusing Options"), QStringLiteral("com.fendrel.sample.RefusingKind"), host)
    {
    }
    uint32_t optionalOperations() override { return kJWPDEShouldPrint; }
    bool shouldPrint() override { return false; }

protected:
    QWidget *makeView() override
    {
        auto *label = new QLabel(QStringLiteral("This panel refuses printing."));
        label->resize(240, 24);
        return label;
    }
};
} // namespace

JW_PDE_EXPORT_PLUGIN(SamplePlugIn<SampleRefusingPanel>)
