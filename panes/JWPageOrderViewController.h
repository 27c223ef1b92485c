// The page-order row of the paper-handling pane: automatic, normal or reverse sheet order. A
// printer whose PPD has the option "OutputOrder" gives the normal and reverse items its own
// wording; the items keep the last wording they had otherwise.
#pragma once

#include "JWOptionRowController.h"

#include "panel/JWPopUpButton.h"

#include <QLabel>
#include <QPointer>

typedef struct ppd_choice_s ppd_choice_t;

class JWPageOrderViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWPageOrderViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;
    void updatePageOrderMenu();
    // The choice of "OutputOrder" with that keyword in the current printer's PPD, or null.
    ppd_choice_t *getOutputOrderChoice(const char *choice);

    JWPopUpButton *pageOrderPopUpButton() const { return m_pageOrderPopUpButton; }
    QLabel *pagesOrderTextView() const { return m_pagesOrderTextView; }

public Q_SLOTS:
    void changePageOrder(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("pageOrder"), QStringLiteral("currentPrinter")}; }
    void observeValueForKeyPath(const QString &key) override;

private:
    QPointer<JWPopUpButton> m_pageOrderPopUpButton;
    QPointer<QLabel> m_pagesOrderTextView;
};
