// The custom paper sizes editor: the user's custom papers as rows (name, size, margins, every
// length in the user's unit), six fields for the selected row, a pop-up of printers whose custom
// size limits and hardware margins apply, add, remove and duplicate, and OK and Cancel. Values
// are checked when a field's editing ends (a fixed range without a printer, the printer's PPD
// limits and hardware margins with one) and when OK saves (margins that fit the paper). OK
// stores the rows, all papers made first, and makes the selected row's paper the
// print info's; the store is left as it was when anything fails. Only what the session changed is
// stored, against the store as it is then. A write the disk refuses later is told in an alert.
#pragma once

#include "panel/JWPopUpButton.h"
#include "platform/hx/HXWindowController.h"
#include "platform/printing/JWTypes.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVariantList>
#include <memory>

class CustomPageSizeNumberFormatter;
class HXPrintInfo;
class HXPrinterWrapper;
class HXViewController;

// The keys of a custom paper record; lengths in the editor's unit.
extern const QString kPaperNameKey;         // "name"
extern const QString kPaperWidthKey;        // "width"
extern const QString kPaperHeightKey;       // "height"
extern const QString kPaperTopMarginKey;    // "topMargin"
extern const QString kPaperBottomMarginKey; // "bottomMargin"
extern const QString kPaperLeftMarginKey;   // "leftMargin"
extern const QString kPaperRightMarginKey;  // "rightMargin"
// The help anchor of the custom paper sizes topic.
extern const QString kJWCustomPaperSizesHelpAnchor; // "prtct003"
// The editor's own entry of a row: the margins the row came with, to reset it to.
extern const QString kJWOriginalMarginsKey;  // "jwOriginalMargins"

class JWCustomPapersWindowController : public HXWindowController {
    Q_OBJECT
public:
    // Field tags.
    enum Tag { kWidthTag = 1, kHeightTag = 2, kTopTag = 3, kLeftTag = 4, kRightTag = 5, kBottomTag = 6 };

    // A new editor with the stored papers as rows and its printer pop-up filled; null when the
    // sheet's description cannot be loaded.
    static JWCustomPapersWindowController *customPapersSizeWindowController(const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JWCustomPapersWindowController() override;

    QDialog *window() const { return qobject_cast<QDialog *>(HXWindowController::window()); }

    // ---- Records, store and checks
    void updatePageSizeItems();
    bool savePageSizes();
    double convertToPoints(double value) const;
    double convertFromPoints(double value) const;
    // The smallest width or height in the editor's unit: a point, the least a medium is.
    double smallestLength() const;
    // A length in points as a new row shows it in the editor's unit.
    double lengthInUnit(float points) const;
    bool isValidValue(QLineEdit *field) const;
    bool isValidPageSize(QLineEdit *field, JWPrinter printer);
    bool isValidMargin(QLineEdit *field, JWPrinter printer);
    QString createNewPaperSizeName(const QString &base) const;
    bool paperSizeNameExists(const QString &name) const;
    // The name as the row keeps it: "Custom" and "Custom.…" are the PPD's own and get a small c.
    static QString nameAfterEditing(const QString &name);
    // The stored name: at most 128 UTF-16 units, never splitting a character.
    static QString storedName(const QString &name);
    QString getLocalizedString(double value) const;
    // The format with each "%@" replaced by the next value.
    static QString fill(QString format, const QStringList &values);
    void saveOriginalMargins(float top, float left, float bottom, float right);

    // ---- The sheet
    // Offers the first item at once and asks for the printers on a worker (the queue list and
    // each queue's PPD are requests to the scheduler); they are added when the answer arrives.
    void populatePrinterPopup();
    // True from populatePrinterPopup until the printers asked for have been added.
    bool isLoadingPrinters() const { return m_printersRequested != m_printersApplied; }
    int32_t getDefaultPaperSize(float *width, float *height, JWRect *margins);
    Q_INVOKABLE void createNewPaperSize(QObject *sender = nullptr);
    Q_INVOKABLE void duplicateSelectedPageSize(QObject *sender = nullptr);
    Q_INVOKABLE void removeSelectedPageSize(QObject *sender = nullptr);
    Q_INVOKABLE void printerSelected(QObject *item);
    Q_INVOKABLE void ok(QObject *sender = nullptr);
    Q_INVOKABLE void cancel(QObject *sender = nullptr);
    // Announces the custom paper sizes help anchor (kJWHelpAnchorRequestedNotification).
    Q_INVOKABLE void showHelp(QObject *sender = nullptr);
    void setButtonStates();

    // The rows (records of the seven keys).
    QVariantList paperSizes() const;
    void setPaperSizes(const QVariantList &rows);
    int selectedRow() const;
    bool usingMetrics() const { return m_usingMetrics; }
    int errorNum() const { return m_errorNum; }
    QString infoText() const { return m_infoText; }

    QTableWidget *pageSizeTableView() const { return m_table; }
    QLineEdit *field(int tag) const;
    JWPopUpButton *printerPopupButton() const { return m_printerPopup; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    JWPopUpButton *actionPopupButton() const { return m_actionPopup; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    JWCustomPapersWindowController(QDialog *window, HXViewController *content);
    JWPrinter chosenPrinter() const;
    JWPrinter genericJWPrinter();
    void reloadTable();
    void showSelectedRow();
    void storeFieldsInSelectedRow();
    void fieldBeganEditing(QLineEdit *field);
    void fieldEndedEditing(QLineEdit *field);
    // The value the selected row holds for the field: the last one accepted, which a refused
    // edit goes back to.
    double acceptedValue(QLineEdit *field) const;
    void setTextFieldValue(QLineEdit *field, double value);
    static CustomPageSizeNumberFormatter *formatterOf(QLineEdit *field);
    QString fieldText(QLineEdit *field, double value, bool editing) const;
    double valueOf(QLineEdit *field) const;
    void putUpAlertAndResetValues();
    void showAllowableSizesAlert();
    void resetTextFieldsWithCustomValues();
    QString unitText() const;
    QVariantMap withOriginalMargins(QVariantMap record) const;
    void restoreOriginalMargins(int row);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void addPrinterItems(const QList<JWPrinter> &queues);
    void releaseLoadedPapers();

    std::shared_ptr<HXPrintInfo> m_printInfo;
    QVariantList m_paperSizes;
    bool m_usingMetrics = true;
    JWPrinter m_genericJWPrinter = nullptr;
    int32_t m_errorNum = 0;
    QString m_infoText;
    QPointer<QLineEdit> m_modifiedTF;
    double m_origTopMarginVal = 0, m_origLeftMarginVal = 0, m_origBottomMarginVal = 0, m_origRightMarginVal = 0;
    bool m_alertIsShowing = false;
    bool m_storeFailed = false;
    int m_failedRow = -1;
    bool m_showingRow = false;
    // The stored papers the rows were made from, and those rows, so that OK stores only what the
    // session changed (another process's papers stay).
    QList<JWPaper> m_loadedPapers;
    QVariantList m_loadedRows;
    QList<std::shared_ptr<HXPrinterWrapper>> m_printers;
    uint64_t m_printersRequested = 0, m_printersApplied = 0;

    QPointer<QTableWidget> m_table;
    QPointer<QLineEdit> m_fields[7];
    QPointer<JWPopUpButton> m_printerPopup;
    QPointer<QPushButton> m_addButton, m_removeButton, m_okButton, m_cancelButton;
    QPointer<JWPopUpButton> m_actionPopup;
    QPointer<QAction> m_duplicateItem;
};
