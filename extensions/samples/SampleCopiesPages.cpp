// A panel that takes the place of the panel's own copies and page range.
#include "SamplePanel.h"

#include <QFormLayout>
#include <QSpinBox>

namespace {
const QString kCopiesKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");

class SampleCopiesPagesPanel : public SamplePanel {
public:
    explicit SampleCopiesPagesPanel(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Document Copies"), QStringLiteral(kJWPDECopiesAndPagesKind), host)
    {
    }
    bool restoreValuesAndReturnError(QString *) override
    {
        // makeView creates m_copies, so the view has to exist before its value can be set.
        panelView();
        // A missing or non-numeric setting reads as 0 and is raised to 1; a stored 1500 is cut to
        // 999 by the spin box's range.
        m_copies->setValue(std::max(1, host()->printSettingValue(kCopiesKey).toInt()));
        return true;
    }
    // Needs the view to have been made, through panelView or a restore, because m_copies is null
    // until then. The same holds for summaryInfo.
    bool saveValuesAndReturnError(QString *) override
    {
        host()->setPrintSettingValue(kCopiesKey, m_copies->value());
        return true;
    }
    QVariantMap summaryInfo() override { return {{QStringLiteral("Copies"), QString::number(m_copies->value())}}; }

protected:
    QWidget *makeView() override
    {
        auto *view = new QWidget;
        auto *form = new QFormLayout(view);
        m_copies = new QSpinBox(view);
        m_copies->setObjectName(QStringLiteral("copies"));
        m_copies->setRange(1, 999);
        form->addRow(QStringLiteral("Copies:"), m_copies);
        return view;
    }

private:
    QSpinBox *m_copies = nullptr;
};
} // namespace

JW_PDE_EXPORT_PLUGIN(SamplePlugIn<SampleCopiesPagesPanel>)
