// The page-range row: All pages, From-To, the application's selection and a custom list of
// ranges (made in the live preview; this row shows and restores it), with the two page fields.
// It shows and writes the print info's pageRanges (0-based location and length; the fields are
// 1-based) and its selection-only flag, keeps a single range in step with the document's page
// count, stores a summary of the ranges in the print settings ("com.zelto.print.pageRange") and
// refuses printing while From or To is out of range.
//
// Every range it writes has a start page of at least 1 and a length of at least 0.
#pragma once

#include "JWPrintOptionController.h"

#include "platform/hx/HXRange.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <optional>

extern const QString kJWPrintSelectionTitleKey; // "com.zelto.printSelection.title" (session data)
extern const QString kJWPageRangeSettingsKey;   // "com.zelto.print.pageRange" (print settings)

class JWPageRangeViewController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWPageRangeViewController(QObject *parent = nullptr);
    JWPageRangeViewController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWPageRangeViewController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPageRange"); }

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    bool shouldAllowPrint() override;

    // Writes the one range of pages start to end (1-based), start raised to 1 and the length
    // kept at 0 or more.
    void setPageRangeWithStartPage(int64_t startPage, int64_t endPage);
    bool validateStartPage(bool alertMode);
    bool validateEndPage();
    QString summaryForNumPages();
    QString summaryForRange(const QList<HXRange> &ranges);

    void updatePageRangeSelection();
    void pageCountDidChange();

    bool hasPrintSelectionOnlyChoice() const { return m_hasPrintSelectionOnlyChoice; }
    int64_t pageCount() const { return m_pageCount; }
    std::optional<QList<HXRange>> lastMultiPageRange() const { return m_lastMultiPageRange; }

    QAbstractButton *allPagesRadioButton() const { return m_allPagesRadioButton; }
    QAbstractButton *startEndPageRadioButton() const { return m_startEndPageRadioButton; }
    QAbstractButton *selectionOnlyRadioButton() const { return m_selectionOnlyRadioButton; }
    QAbstractButton *customRangeRadioButton() const { return m_customRangeRadioButton; }
    QLineEdit *startPageTextField() const { return m_startPageTextField; }
    QLineEdit *endPageTextField() const { return m_endPageTextField; }
    QLabel *customRangeTextField() const { return m_customRangeTextField; }

public Q_SLOTS:
    void pageRangeButtonSelected(QObject *sender);
    void selectFromtToRangeItem();
    void startPageDidEndEditing();
    void endPageDidEndEditing();

protected:
    // Whether the window's print panel shows the live preview (where custom lists are made).
    virtual bool showingThumbnailPreview();

private:
    // The all-pages text for pageCount pages.
    QString allPagesSummary(int64_t pageCount);
    bool isOn(QAbstractButton *button) const { return button && button->isChecked(); }

    QPointer<QAbstractButton> m_allPagesRadioButton, m_startEndPageRadioButton, m_selectionOnlyRadioButton,
        m_customRangeRadioButton;
    QPointer<QLineEdit> m_startPageTextField, m_endPageTextField;
    QPointer<QLabel> m_customRangeTextField, m_customRangeExplanatoryTextField, m_toLabel;
    bool m_hasPrintSelectionOnlyChoice = false;
    int64_t m_pageCount = 0;
    std::optional<QList<HXRange>> m_lastMultiPageRange;
};
