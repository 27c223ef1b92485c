// A panel that handles two PPD options and says so to the host.
#include "SamplePanel.h"

#include <QLabel>

namespace {
const QString kKind = QStringLiteral("com.fendrel.sample.PPDKeysKind");

class SamplePPDKeysPanel : public SamplePanel {
public:
    explicit SamplePPDKeysPanel(JWPDEHostInfo *host) : SamplePanel(QStringLiteral("Media Options"), kKind, host)
    {
        host->addSupportedPPDKeysDict({{QStringLiteral("MediaType"), kKind}, {QStringLiteral("InputSlot"), kKind}});
    }
    uint32_t optionalOperations() override { return kJWPDESupportedPPDOptionKeys; }
    QStringList supportedPPDOptionKeys() override { return {QStringLiteral("MediaType"), QStringLiteral("InputSlot")}; }
    // What the host says some panel handles, as the host reports it now.
    QVariantMap summaryInfo() override
    {
        QStringList keys = host()->ppdKeysSupportedArray();
        keys.sort();
        return {{QStringLiteral("Handled"), keys.join(QStringLiteral(", "))}};
    }

protected:
    QWidget *makeView() override { return new QLabel(QStringLiteral("Media type and source are set here.")); }
};
} // namespace

JW_PDE_EXPORT_PLUGIN(SamplePlugIn<SamplePPDKeysPanel>)
