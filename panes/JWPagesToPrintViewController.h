// The pages-to-print row of the paper-handling pane: all, odd-numbered or even-numbered sheets;
// usable for documents of two pages or more.
#pragma once

#include "JWOptionRowController.h"

#include "panel/JWPopUpButton.h"

#include <QLabel>
#include <QPointer>

class JWPagesToPrintViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWPagesToPrintViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    bool shouldBeShown() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    JWPopUpButton *pagesToPrintPopUpButton() const { return m_pagesToPrintPopUpButton; }
    QLabel *pagesToPrintTextView() const { return m_pagesToPrintTextView; }

public Q_SLOTS:
    void changePagesToPrint(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("pagesToPrint"), QStringLiteral("pageCount")}; }

private:
    QPointer<JWPopUpButton> m_pagesToPrintPopUpButton;
    QPointer<QLabel> m_pagesToPrintTextView;
};
