// The finishing pane's first row: whether the job is finished by nothing, by one of the printer's
// finishing templates or by the printer's own finishing options (finishingOptionSelection).
#pragma once

#include "JWOptionRowController.h"

#include <QPointer>

#include "panel/JWPopUpButton.h"

class JWApplyFinishingsController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWApplyFinishingsController(QObject *parent = nullptr);
    ~JWApplyFinishingsController() override;

    QString stringsTable() const override { return QStringLiteral("MediaFinishingPanes"); }
    // Rebuilds the pop-up for the current printer and selects the effective apply type.
    void updateFinishingChoices();
    void rebuild() override { updateFinishingChoices(); }
    // The pop-up's action: the chosen type becomes the print info's.
    void selectApplyFinishingsType(JWPopUpButton *popup);

    // The stored type when it is 1 or 2 and the printer has the matching list, else 0.
    static int64_t effectiveApplyType(const std::shared_ptr<HXPrintInfo> &printInfo);

    JWPopUpButton *applyFinishingsPopup() const { return m_applyFinishingsPopup; }

protected:
    QStringList observedKeys() const override
    {
        return {QStringLiteral("currentPrinter"), QStringLiteral("finishingOptionSelection")};
    }
    // Every observed change rebuilds the pop-up.
    void observeValueForKeyPath(const QString &) override { updateFinishingChoices(); }

private:
    QPointer<JWPopUpButton> m_applyFinishingsPopup;
};
