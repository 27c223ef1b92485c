// The save sheet for a file destination: proposed name, file type, tags, the PDF accessory.
#include "JWPrintPanelController.h"
#include "JWPrintPanelController_SavePanel.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWSession.h"

// Opens the save sheet and returns; the answer comes later through savePanelDidEnd.
// m_hasOpenSavePanel turns a second call away until that method clears it.
void JWPrintPanelController::promptUserForFile()
{
    if (m_hasOpenSavePanel || !m_printInfo)
        return;
    m_hasOpenSavePanel = true;
    auto *panel = new JWPrintPanelSavePanel(window());
    m_savePanel = panel;
    QString name = defaultFileName();
    panel->setShowsTagField(true);
    if (m_printInfo->destinationFormat() == kJWDestinationFormatPDF) {
        if (!m_savePDFAccessoryController) {
            HXViewController *made = JWPrintPanelSections::makeController(QStringLiteral("JWSavePDFAccessoryController"));
            // The controller is kept only if it also implements the accessory interface. Otherwise
            // it is deleted, m_savePDFAccessoryController stays empty, and the sheet opens without
            // an accessory; the next PDF save tries again.
            if (dynamic_cast<JWPanelSavePDFAccessory *>(made)) {
                made->setParent(this);
                made->initWithInterfaceName(QStringLiteral("ui/JWSavePDFAccessory"), FendrelBundle());
                m_savePDFAccessoryController = made;
            } else {
                delete made;
            }
        }
        if (auto *accessory = dynamic_cast<JWPanelSavePDFAccessory *>(m_savePDFAccessoryController.data())) {
            if (QWidget *view = m_savePDFAccessoryController->view())
                panel->setAccessoryView(view);
            // Runs before the suffix is added, so the accessory gets the bare name: "Report" here,
            // "Report.pdf" in the name field.
            accessory->populateAccessoryViewWithName(name, m_printInfo);
        }
        name += QStringLiteral(".pdf");
        panel->setAllowedFileType(QStringLiteral("pdf"), jwGetLocalizedString(QStringLiteral("PDF document")));
    } else {
        name += QStringLiteral(".ps");
        panel->setAllowedFileType(QStringLiteral("ps"), jwGetLocalizedString(QStringLiteral("PostScript document")));
    }
    panel->setNameFieldStringValue(name);
    panel->setCanSelectHiddenExtension(true);

    // Weak pointers, because the controller or the panel may be destroyed before the sheet is
    // answered.
    QPointer<JWPrintPanelController> self(this);
    QPointer<JWPrintPanelSavePanel> guard(panel);
    HXSheetPresenter::beginSheet(panel, window(), [self, guard](int response) {
        // Must come before the panel is released: savePanelDidEnd reads the URL, tags and
        // extension choice from it. The controller is tested again afterwards, since that call can
        // finish the whole dialog.
        if (self)
            self->savePanelDidEnd(response);
        if (guard) {
            // The accessory stays the panel's for the next save sheet.
            guard->setAccessoryView(nullptr);
            // setAccessoryView(nullptr) only hides the view and takes it out of the layout. Still
            // a child of the panel, it would be deleted with it, so it is detached before
            // deleteLater.
            if (self && self->m_savePDFAccessoryController && self->m_savePDFAccessoryController->viewIfLoaded())
                self->m_savePDFAccessoryController->viewIfLoaded()->setParent(nullptr);
            guard->deleteLater();
        }
    });
}

void JWPrintPanelController::savePanelDidEnd(int response)
{
    JWPrintPanelSavePanel *panel = m_savePanel;
    if (response == 1 && panel) {
        m_printInfo->setHidesFileExtension(panel->isExtensionHidden());
        m_printInfo->setDestinationURL(panel->URL());
        const QStringList tags = panel->tagNames();
        // With no tags entered, the print info and the session keep what they had.
        if (!tags.isEmpty()) {
            m_printInfo->setDavrelTagNames(tags);
            JWSessionSetDataInSession(m_printInfo->JWPrintSession(), QStringLiteral("com.zelto.print.DavrelTagNames"), tags);
        }
        // The save state is reset before doDialogDone, so code run from there finds no sheet open.
        m_hasOpenSavePanel = false;
        m_savePanel = nullptr;
        doDialogDone(1);
        return;
    }
    // Any response other than 1 puts the destination back to the printer, with an empty name and
    // URL, and leaves the print dialog open.
    m_printInfo->setDestinationInfo(kJWDestinationPrinter, QString(), QUrl());
    m_hasOpenSavePanel = false;
    m_savePanel = nullptr;
}
