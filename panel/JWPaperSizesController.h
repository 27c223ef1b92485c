// The paper size row: a pop-up of the relevant printer's papers (the current printer's in the
// print panel, the page-format printer's elsewhere), grouped as roll and loaded papers, other
// papers and the user's custom papers, then "Manage Custom Sizes...". Choosing an entry sets the
// print info's paperSizeObject; the row follows that paper and the printers' paper lists.
//
// The menu is rebuilt whole when the print info arrives, each time the pop-up is about to open,
// and when either printer or its papers change; between rebuilds only the selection follows.
// The destination-paper row of the paper handling panes derives from this class.
#pragma once

#include "JWPopUpButton.h"
#include "JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXWindowController.h"

#include <QLabel>
#include <QPointer>
#include <memory>

class HXPrinterWrapper;
class JWCustomPapersWindowController;
class JWPaperSize;
class QAction;
class QMenu;

class JWPaperSizesController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWPaperSizesController(QObject *parent = nullptr);
    JWPaperSizesController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWPaperSizesController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPaperSizes"); }

    void awakeFromInterface() override;
    bool shouldBeShown() override;
    // Observes and builds the menu only when shouldBeShown.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // The paper's name.
    QString summary() override;
    // Selects the entry of the print info's paper.
    void doUpdate() override;
    // The printer whose papers are listed.
    virtual std::shared_ptr<HXPrinterWrapper> currentPrinter();
    // Rebuilds the menu.
    virtual void updatePaperSizePopupMenu();
    // The observation callback: key is the key that changed.
    virtual void observeValueForKeyPath(const QString &key);

    // "name  size" (the size in the small secondary style where the menu can show it).
    QString attributedPaperTitle(const std::shared_ptr<JWPaperSize> &paper) const;
    void addTitleSeparator(const QString &title, QMenu *menu);
    QAction *addPaperSize(const std::shared_ptr<JWPaperSize> &paper, QMenu *menu, bool includeSizeStr);

    // A menu item's paper (its represented object), or null.
    static std::shared_ptr<JWPaperSize> paperOfItem(const QAction *item);

    bool observingPrintInfo() const { return m_observingPrintInfo; }
    JWPopUpButton *paperPopupButton() const { return m_paperPopupButton; }
    QLabel *paperTextView() const { return m_paperTextView; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }
    // The custom paper sizes sheet while it is open, else null. The sheet is made by class name
    // ("JWCustomPapersWindowController", registered by the custom paper editor); the getter is a
    // template so that the sheet's type is resolved where the caller has its header.
    template <class Sheet = JWCustomPapersWindowController>
    Sheet *customPapersSheet() const { return qobject_cast<Sheet *>(m_customPapersSheet.data()); }
    std::shared_ptr<HXPrinterWrapper> observedFormattingPrinter() const { return m_observedFormattingPrinter; }

public Q_SLOTS:
    virtual void selectPaperSize(QAction *item);
    // Shows the current paper again instead of the command and opens the custom paper sizes
    // sheet; after its OK the printer's papers are read again.
    void showManageCustomPaperSizes(QObject *sender = nullptr);

protected:
    void observeCurrentPrinter();
    void observeFormattingPrinter(bool askPapers = true);
    void updatePaperListsOf(const std::shared_ptr<HXPrinterWrapper> &printer);
    QLabel *loadedPapersLabel() const { return m_loadedPapersLabel; }
    QLabel *otherPapersLabel() const { return m_otherPapersLabel; }
    QLabel *customPapersLabel() const { return m_customPapersLabel; }

private:
    bool m_observingPrintInfo = false;
    QPointer<JWPopUpButton> m_paperPopupButton;
    QPointer<HXWindowController> m_customPapersSheet;
    QPointer<QLabel> m_paperTextView, m_loadedPapersLabel, m_otherPapersLabel, m_customPapersLabel;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    std::shared_ptr<HXPrinterWrapper> m_observedFormattingPrinter;
    std::vector<HXObservationToken> m_printerObservations;
    std::vector<HXObservationToken> m_formattingPrinterObservations;
    HXObservationToken m_willPopUpToken;
    bool m_menuRebuildHeld = false;
};
