// The paper-feed row of the media and quality pane: the printer's input slots, plus an item for
// "any" slot when the printer offers no automatic choice of its own; bound to feedFromSlot.
#pragma once

#include "JWMediaChoiceRowController.h"

#include <QLabel>

class JWFeedFromController : public JWMediaChoiceRowController {
    Q_OBJECT
public:
    explicit JWFeedFromController(QObject *parent = nullptr);

    QList<QStringList> choices() override;
    JWPopUpButton *popUpButton() const override { return m_feedFromPopUpButton; }
    void rebuild() override { populateFeedFromPopup(); }
    void populateFeedFromPopup();
    void doUpdate() override;
    void changeFeedFromPopup(JWPopUpButton *popup);
    QString summary() override;
    QString summaryForPreset() override;

    JWPopUpButton *feedFromPopUpButton() const { return m_feedFromPopUpButton; }
    QLabel *feedFromTextView() const { return m_feedFromTextView; }

protected:
    QString choiceTable() const override { return QStringLiteral("InputSlots"); }
    QStringList observedKeys() const override
    {
        return {QStringLiteral("currentPrinter"), QStringLiteral("feedFromSlot")};
    }
    QStringList observedPrinterKeys() const override
    {
        return {QStringLiteral("feedFromChoices"), QStringLiteral("localizableStringsDict")};
    }
    void changeFromPopup(JWPopUpButton *popup) override { changeFeedFromPopup(popup); }

private:
    QPointer<JWPopUpButton> m_feedFromPopUpButton;
    QPointer<QLabel> m_feedFromTextView;
};
