// A row of the vendor options pane (JWVendorPrintOption: the panel's title, a one-line summary,
// a button) and the vendor options sheet that the button opens (one panel at a time over the print
// panel; OK stores the panel's values, Cancel puts the print settings and page format back exactly
// as they were when the sheet opened, Help shows the panel's help or the printer-options topic).
#pragma once

#include "panel/JWPrintOptionController.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXWindowController.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <memory>

class HXPrinterWrapper;
class JWBasePDEPlugin;
class JWVendorPrinterOptionsController;

extern const QString kJWPrinterOptionsHelpAnchor; // "prtct002"

class JWVendorPrintOption : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWVendorPrintOption(QObject *parent = nullptr);
    ~JWVendorPrintOption() override;

    void setPDEPlugin(const std::shared_ptr<JWBasePDEPlugin> &plugin, JWVendorPrinterOptionsController *pane);
    std::shared_ptr<JWBasePDEPlugin> printOptionPDEPlugin() const { return m_printOptionPDEPlugin; }
    JWVendorPrinterOptionsController *vendorPrinterOptionsController() const;
    QAbstractButton *showVendorPDEButton() const { return m_showVendorPDEButton; }
    // The row's summary of a summary dictionary ("title:text" joined by " • "); none without one.
    static std::optional<QString> summaryText(const QVariantMap &summary);

public Q_SLOTS:
    void showVendorPrinterOptions(QObject *sender = nullptr);

private:
    std::shared_ptr<JWBasePDEPlugin> m_printOptionPDEPlugin;
    QPointer<QObject> m_pane;
    QPointer<QAbstractButton> m_showVendorPDEButton;
};

class JWVendorPrinterOptionsWindowController : public HXWindowController {
    Q_OBJECT
public:
    explicit JWVendorPrinterOptionsWindowController(const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JWVendorPrinterOptionsWindowController() override;

    // Loads the window from "ui/JWVendorPrinterOptionsWindow" and starts observing the printer.
    void windowDidLoad();
    QDialog *dialog() const;
    QWidget *parentForPrintOptionViews() const { return m_parentForPrintOptionViews; }
    QLabel *titleTextField() const { return m_titleTextField; }
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    std::shared_ptr<JWBasePDEPlugin> currentPDEPlugin() const { return m_currentPDEPlugin; }
    std::shared_ptr<HXPrinterWrapper> printerWrapper() const { return m_printerWrapper; }

    void setCurrentPDEPlugin(const std::shared_ptr<JWBasePDEPlugin> &plugin);
    int32_t writeAllPDEValuesToPrintSettings();
    // Keeps, in memory only, the print settings and page format as they are now (credentials and
    // the page range included); nothing is written to any store.
    void takeSnapshot();
    bool hasSnapshot() const { return static_cast<bool>(m_snapshot); }
    void beginSheet(QWidget *printPanel);
    // Ends the sheet (if shown) with code 0 and nothing more.
    void closeWindow();
    bool isSheetShown() const { return m_shown; }

public Q_SLOTS:
    void okayButtonClicked(QObject *sender = nullptr);
    void cancelButtonClicked(QObject *sender = nullptr);
    void helpButtonClicked(QObject *sender = nullptr);

private:
    void endSheet(int code);
    void printerDidChange();
    void restoreSnapshot();

    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<HXPrintInfo> m_snapshot;
    std::shared_ptr<JWBasePDEPlugin> m_currentPDEPlugin;
    std::shared_ptr<HXPrinterWrapper> m_printerWrapper;
    QPointer<HXViewController> m_content;
    QPointer<QWidget> m_parentForPrintOptionViews;
    QPointer<QLabel> m_titleTextField;
    HXObservationToken m_printerObservation;
    bool m_shown = false;
    // OK's write may wait on a remote panel with the event loop turning: OK is ignored meanwhile,
    // and a Cancel meanwhile undoes whatever the write still brings.
    bool m_writing = false;
    bool m_cancelledWhileWriting = false;
};
