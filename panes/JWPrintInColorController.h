// The colour row of the standard options section: a switch (colour or black and white), or, for a
// printer that offers wide-gamut colour, a pop-up of black and white, colour and wide-gamut
// colour. Shown for a colour printer that is a driverless network printer or the generic
// PostScript printer; a change of what the printer can print re-runs the section's visibility.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

#include "panel/JWPopUpButton.h"

// The colour model of each colour pop-up position.
extern const char *const kJWColorMenuModels[3];

class JWPrintInColorController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWPrintInColorController(QObject *parent = nullptr);

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPrintInColor"); }
    void awakeFromInterface() override;
    bool shouldBeShown() override;
    void doUpdate() override;

    bool colorModelIsColor();
    void updateColorUI();
    void updateColorMenu();

    QCheckBox *printInColorSwitch() const { return m_printInColorSwitch; }
    JWPopUpButton *colorMenu() const { return m_colorMenu; }
    bool usingColorMenu() const { return m_usingColorMenu; }

public Q_SLOTS:
    void printInColorSwitchChanged(QObject *sender = nullptr);
    void changeColorFromMenu(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("colorModel"), QStringLiteral("currentPrinter")}; }
    QStringList observedPrinterKeys() const override { return {QStringLiteral("canPrintColor")}; }
    void observeValueForKeyPath(const QString &key) override;

private:
    QPointer<QCheckBox> m_printInColorSwitch;
    QPointer<JWPopUpButton> m_colorMenu;
    bool m_usingColorMenu = false;
};
