// A well-behaved panel: a finish and a draft switch, stored in the print settings, summarised
// under a group heading.
#include "SamplePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace {
const QString kFinishKey = QStringLiteral("com.fendrel.sample.Finish");
const QString kDraftKey = QStringLiteral("com.fendrel.sample.Draft");

class SampleOptionsPanel : public SamplePanel {
public:
    explicit SampleOptionsPanel(JWPDEHostInfo *host)
        : SamplePanel(QStringLiteral("Sample Options"), QStringLiteral("com.fendrel.sample.OptionsKind"), host)
    {
    }

    bool restoreValuesAndReturnError(QString *) override
    {
        panelView();
        const QString finish = host()->printSettingValue(kFinishKey).toString();
        // findText gives -1 for a missing or unknown finish, which max turns into 0, so Matte is
        // the default as long as it stays the first item.
        m_finish->setCurrentIndex(std::max(0, m_finish->findText(finish)));
        m_draft->setChecked(host()->printSettingValue(kDraftKey).toBool());
        return true;
    }
    // The finish is stored as the text shown, not as an index. Items can be reordered without harm
    // to stored settings, but after renaming one, settings holding the old text fall back to the
    // first item.
    bool saveValuesAndReturnError(QString *) override
    {
        host()->setPrintSettingValue(kFinishKey, m_finish->currentText());
        host()->setPrintSettingValue(kDraftKey, m_draft->isChecked());
        return true;
    }
    // The map sorts its keys as Draft, Finish, GROUP_KEY_1, so the order list is what puts the
    // heading first. The heading's text is the value stored under GROUP_KEY_1. Both controls are
    // read directly, so the view must already exist.
    QVariantMap summaryInfo() override
    {
        return {{QStringLiteral(kJWPDESummaryDisplayOrderKey), QStringList{QStringLiteral("GROUP_KEY_1"), QStringLiteral("Finish"), QStringLiteral("Draft")}},
                {QStringLiteral("GROUP_KEY_1"), QStringLiteral("Sample Options")},
                {QStringLiteral("Finish"), m_finish->currentText()},
                {QStringLiteral("Draft"), m_draft->isChecked() ? QStringLiteral("On") : QStringLiteral("Off")}};
    }

protected:
    // Runs at the first panelView() and sets m_finish and m_draft, which restoring, saving and the
    // summary use without a null check.
    QWidget *makeView() override
    {
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("SampleOptionsView"));
        auto *form = new QFormLayout(view);
        m_finish = new QComboBox(view);
        m_finish->setObjectName(QStringLiteral("finish"));
        m_finish->addItems({QStringLiteral("Matte"), QStringLiteral("Glossy"), QStringLiteral("Satin")});
        m_draft = new QCheckBox(QStringLiteral("Print as draft"), view);
        m_draft->setObjectName(QStringLiteral("draft"));
        form->addRow(QStringLiteral("Finish:"), m_finish);
        form->addRow(QString(), m_draft);
        return view;
    }

private:
    QComboBox *m_finish = nullptr;
    QCheckBox *m_draft = nullptr;
};
} // namespace

JW_PDE_EXPORT_PLUGIN(SamplePlugIn<SampleOptionsPanel>)
