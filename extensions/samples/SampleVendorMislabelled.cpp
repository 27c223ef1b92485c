// A vendor bundle whose Info file names an allowed class but whose panel is of another one: it is
// loaded, and its panel is dropped.
#include "SamplePanel.h"

#include <QLabel>

class SampleMislabelledPanel : public SamplePanel {
public:
    explicit SampleMislabelledPanel(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Mislabelled"), QStringLiteral("com.fendrel.sample.MislabelledKind"), host) {}

protected:
    QWidget *makeView() override { return new QLabel(QStringLiteral("Mislabelled")); }
};

JW_PDE_EXPORT_PLUGIN(SampleVendorPlugIn<SampleMislabelledPanel>)
