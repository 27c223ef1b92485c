// The "PDF" button of the print panel and its menu: save as PDF or PostScript, open in the PDF
// viewer, the PDF workflow items, and "Edit Menu...". Choosing an entry writes the destination
// into the print info's session, records the entry's title as the way the panel was dismissed and
// asks the panel to print (JWDoPrintNotification).
#pragma once

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXViewController.h"
#include "JWWorkflowItemsWindowController.h"

#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <memory>

class QAction;
class QMenu;
class QToolButton;

// The default PDF action preference and its keys.
extern const QString kJWDefaultWorkflowDictPref;       // "com.zelto.print.defaultWorkflowDict"
extern const QString kJWDefaultWorkflowTitleKey;       // "com.zelto.print.defaultWorkflowTitle"
extern const QString kJWDefaultWorkflowDestTypeKey;    // "com.zelto.print.defaultWorkflowDestType"
extern const QString kJWDefaultWorkflowDestFormatKey;  // "com.zelto.print.defaultWorkflowDestFormat"
extern const QString kJWDefaultWorkflowPathKey;        // "com.zelto.print.defaultWorkflowPath"
extern const QString kJWDefaultWorkflowHideExtKey;     // "com.zelto.print.defaultWorkflowHideExt"

class JWPDFServicesController : public HXViewController, public JWPanelPDFServices {
    Q_OBJECT
public:
    explicit JWPDFServicesController(QObject *parent = nullptr);
    ~JWPDFServicesController() override;

    void loadView() override;
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }

    QToolButton *pdfServicesComboButton() const { return m_button; }
    QMenu *pdfServicesMenu() const { return m_menu; }
    bool isPDFProtected() const { return m_isPDFProtected; }
    bool disablePDFServices() const { return m_disablePDFServices; }
    JWWorkflowItemsWindowController *workflowItemsWindowController() const { return m_editor; }

    void updatePDFPopup();
    void addWorkflowItems(const QVariantList &items, QMenu *menu);

    // The destination actions; sender is the chosen item (doSaveAsPDF also runs without one).
    void doSaveAsPDF(QAction *sender = nullptr);
    void doLumard(QAction *sender);
    void doSaveAsPostscript(QAction *sender);
    void doPDFAction(QAction *sender);
    void doPDFServicesDefaultAction();
    bool defaultWorkflowExists() const;
    void postProcessPDFAction(const QString &title);
    void editPDFServicesMenu(QAction *sender = nullptr);

private:
    QAction *makeItem(const QString &title, void (JWPDFServicesController::*action)(QAction *));

    std::shared_ptr<HXPrintInfo> m_printInfo;
    QPointer<QToolButton> m_button;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_saveAsPDFMenuItem, m_openPDFInLumardMenuItem, m_saveAsPostscriptMenuItem, m_editPDFServicesMenuItem;
    bool m_isPDFProtected = false;
    bool m_disablePDFServices = false;
    QPointer<JWWorkflowItemsWindowController> m_editor;
    HXObservationToken m_pageRangesObservation;
};
