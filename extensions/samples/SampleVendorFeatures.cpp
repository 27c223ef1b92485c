// A printer vendor's features panel: it takes the place of the built-in printer-features panel
// (same kind, an allowed class) and handles the vendor's own PPD option "FDFinish".
#include "SamplePanel.h"

#include <QComboBox>
#include <QFormLayout>

// Keeps one print setting, FDFinish, in step with a combo box. Restoring reads the setting from
// the host into the box, and saving asks the host to accept the choice before storing it. The
// summary reports the text shown in the box. The box exists only once makeView has run.
class JWPrinterFeaturesPDE : public SamplePanel {
public:
    explicit JWPrinterFeaturesPDE(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Vendor Features"), QStringLiteral("com.zelto.print.pde.PrinterFeaturesKind"), host)
    {
    }

    uint32_t optionalOperations() override { return kJWPDESupportedPPDOptionKeys | kJWPDESetPPDKeysToSupport; }
    QStringList supportedPPDOptionKeys() override { return {QStringLiteral("FDFinish")}; }
    bool jw_setPPDKeysToSupport() override { return true; }

    bool restoreValuesAndReturnError(QString *) override
    {
        // Called for its effect: m_finish is null until makeView has run, so the view must exist
        // before the box is used.
        panelView();
        const int index = m_finish->findData(host()->printSettingValue(QStringLiteral("FDFinish")).toString());
        // findData gives -1 for a value the box does not hold, such as an unset one, and index 0
        // then selects Matte.
        m_finish->setCurrentIndex(index >= 0 ? index : 0);
        return true;
    }
    bool saveValuesAndReturnError(QString *error) override
    {
        const QString choice = m_finish->currentData().toString();
        // The host can veto the choice; the setting is then left as it was and the save fails. The
        // error pointer may be null.
        if (!host()->willChangePPDOptionKeyValue(QStringLiteral("FDFinish"), choice)) {
            if (error)
                *error = QStringLiteral("refused");
            return false;
        }
        host()->setPrintSettingValue(QStringLiteral("FDFinish"), choice);
        return true;
    }
    QVariantMap summaryInfo() override
    {
        panelView();
        // A QVariantMap sorts by key, so the display order travels as a list whose entries must
        // equal the keys below.
        return {{QStringLiteral(kJWPDESummaryDisplayOrderKey), QStringList{QStringLiteral("Finish"), QStringLiteral("Vendor")}},
                {QStringLiteral("Finish"), m_finish->currentText()},
                {QStringLiteral("Vendor"), QStringLiteral("Fendrel")}};
    }

protected:
    QWidget *makeView() override
    {
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("VendorFeaturesView"));
        auto *form = new QFormLayout(view);
        m_finish = new QComboBox(view);
        m_finish->setObjectName(QStringLiteral("FDFinish"));
        // The second argument is the value saved and looked up, the first the text shown; only the
        // text could be translated without breaking stored settings.
        m_finish->addItem(QStringLiteral("Matte"), QStringLiteral("Matte"));
        m_finish->addItem(QStringLiteral("Glossy"), QStringLiteral("Glossy"));
        form->addRow(QStringLiteral("Finish:"), m_finish);
        return view;
    }

private:
    QComboBox *m_finish = nullptr;
};

JW_PDE_EXPORT_PLUGIN(SampleVendorPlugIn<JWPrinterFeaturesPDE>)
