// The finishing pane's first row: whether the job is finished by nothing, by one of the printer's
// finishing templates or by the printer's own finishing options (finishingOptionSelection).
#pragma once

#include "panel/JWPrintOptionController.h"

#include "platform/hx/HXObservationToken.h"

#include <QPointer>
#include <vector>

class HXPrinterWrapper;
#include "panel/JWPopUpButton.h"

class JWApplyFinishingsController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWApplyFinishingsController(QObject *parent = nullptr);
    ~JWApplyFinishingsController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Rebuilds the pop-up for the current printer and selects the effective apply type.
    void updateFinishingChoices();
    // The pop-up's action: the chosen type becomes the print info's.
    void selectApplyFinishingsType(JWPopUpButton *popup);

    // The stored type when it is 1 or 2 and the printer has the matching list, else 0.
    static int64_t effectiveApplyType(const std::shared_ptr<HXPrintInfo> &printInfo);

    JWPopUpButton *applyFinishingsPopup() const { return m_applyFinishingsPopup; }

private:
    QPointer<JWPopUpButton> m_applyFinishingsPopup;
    std::vector<HXObservationToken> m_tokens;
};
