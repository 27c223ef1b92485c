// The two-sided row of the standard options section: off, long-edge or short-edge binding, and
// "On (Booklet)" while booklet printing fixes two-sided printing. Usable for documents of more
// than one page; a printer change resets two-sided printing to the new printer's default (a
// booklet in progress keeps its short-edge binding on a printer that can print it).
#pragma once

#include "JWOptionRowController.h"

#include <QAction>
#include <QPointer>

#include "panel/JWPopUpButton.h"

class JWDuplexController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWDuplexController(QObject *parent = nullptr);

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWDuplex"); }
    void awakeFromInterface() override;
    bool shouldBeShown() override;
    void doUpdate() override;

    JWPopUpButton *duplexPopupButton() const { return m_duplexPopupButton; }
    QAction *bookletOnMenuItem() const { return m_bookletOnMenuItem; }

public Q_SLOTS:
    void changeDuplexFromPopup(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override
    {
        return {QStringLiteral("currentPrinter"), QStringLiteral("duplexMode"), QStringLiteral("bookletStyle"),
                QStringLiteral("pageCount")};
    }
    QStringList observedPrinterKeys() const override { return {QStringLiteral("canDuplex")}; }
    void observeValueForKeyPath(const QString &key) override;

private:
    QPointer<JWPopUpButton> m_duplexPopupButton;
    QPointer<QAction> m_bookletOnMenuItem;
};
