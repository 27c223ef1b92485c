// A vendor bundle that declares no allowed panel class: the print panel must never load it. Its
// static initialiser leaves a mark in the environment, so a test can tell whether it ran.
#include "SamplePanel.h"

#include <QLabel>

#include <cstdlib>

namespace {
[[maybe_unused]] const int kRan = setenv("FENDREL_SAMPLE_UNDECLARED_RAN", "1", 1);
}

class SampleUndeclaredPanel : public SamplePanel {
public:
    explicit SampleUndeclaredPanel(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Undeclared"), QStringLiteral("com.fendrel.sample.UndeclaredKind"), host) {}

protected:
    QWidget *makeView() override { return new QLabel(QStringLiteral("Undeclared")); }
};

JW_PDE_EXPORT_PLUGIN(SampleVendorPlugIn<SampleUndeclaredPanel>)
