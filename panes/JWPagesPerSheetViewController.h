// The pages-per-sheet row of the layout pane: 1, 2, 4, 6, 9 or 16 pages on a sheet, and "Print As
// Booklet" for a driverless network printer that prints two-sided. A printer change to one that
// cannot print booklets turns booklet printing off; between two that can, it stays on and the
// booklet style follows the new printer.
#pragma once

#include "JWOptionRowController.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

#include "panel/JWPopUpButton.h"

// Rows and columns per pop-up position, stored columns first.
struct JWPagesPerSheetEntry {
    int32_t columns;
    int32_t rows;
};
extern const JWPagesPerSheetEntry kJWPagesPerSheetRowsColumns[8];

class JWPagesPerSheetViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWPagesPerSheetViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;
    bool canDoBooklet();

    JWPopUpButton *pagesPerSheetPopUpButton() const { return m_pagesPerSheetPopUpButton; }
    QLabel *pagesPerSheetTextView() const { return m_pagesPerSheetTextView; }
    QAction *bookletMenuItem() const { return m_bookletMenuItem; }

public Q_SLOTS:
    void changePagesPerSheetPopup(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override;
    void observeValueForKeyPath(const QString &key) override;

private:
    QString pagesText(int64_t pages) const;

    QPointer<JWPopUpButton> m_pagesPerSheetPopUpButton;
    QPointer<QLabel> m_pagesPerSheetTextView;
    QPointer<QAction> m_bookletMenuItem;
};
