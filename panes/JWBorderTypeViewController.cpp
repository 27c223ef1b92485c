/*
 * Translates between positions in a border pop-up and the border types kept in the print info. A
 * fixed table gives the type for each position, and a reverse search finds the position to select
 * when the print info changes. Summaries take their wording from the type instead, so live
 * settings and presets share the same names.
 */
#include "JWBorderTypeViewController.h"

#include "model/JWPrintInfoTypes.h"
#include "panel/JWPopUpButton.h"
#include "platform/hx/HXPrintInfo.h"

// Indexed by pop-up position, so it must follow the order of the menu in the interface
// description. Positions 0, 1 and 4 all stand for no border.
const int32_t kJWBorderTypeMenuValues[7] = {kJWBorderNone,           kJWBorderNone,           kJWBorderSingleHairline,
                                            kJWBorderSingleThinLine, kJWBorderNone,           kJWBorderDoubleHairline,
                                            kJWBorderDoubleThinLine};

namespace {
const QString kBorderTypeKey = QStringLiteral("com.zelto.print.PrintSettings.JWBorderType");

int positionOf(int64_t borderType)
{
    // The search skips the leading no-border entries, and the second test keeps position 4 from
    // matching no border. A double hairline gives 5; no border or an unknown type falls through to
    // position 0.
    for (int i = 2; i < 7; ++i)
        if (kJWBorderTypeMenuValues[i] == borderType && borderType != kJWBorderNone)
            return i;
    return 0;
}
} // namespace

QString JWBorderTypeName(int64_t borderType)
{
    // These English names serve as lookup keys for the callers, which translate them. No border
    // has no name, so it adds nothing to a summary.
    switch (borderType) {
    case kJWBorderSingleHairline: return QStringLiteral("Single Hairline Border");
    case kJWBorderDoubleHairline: return QStringLiteral("Double Hairline Border");
    case kJWBorderSingleThinLine: return QStringLiteral("Single Thin Line Border");
    case kJWBorderDoubleThinLine: return QStringLiteral("Double Thin Line Border");
    default: return QString();
    }
}

JWBorderTypeViewController::JWBorderTypeViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("borderTypePopUpButton"), &m_borderTypePopUpButton);
    bindOutlet(QStringLiteral("borderTypeTextView"), &m_borderTypeTextView);
}

void JWBorderTypeViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_borderTypePopUpButton)
        connect(m_borderTypePopUpButton, &JWPopUpButton::itemChosen, this,
                [this] { changeBorderPopup(m_borderTypePopUpButton); });
}

void JWBorderTypeViewController::changeBorderPopup(QObject *)
{
    const auto info = printInfo();
    // A missing pop-up counts as position -1. The range check below rejects that and keeps the
    // index inside the seven table entries.
    const int position = m_borderTypePopUpButton ? m_borderTypePopUpButton->indexOfSelectedItem() : -1;
    if (info && position >= 0 && position < 7)
        info->setPageBorderType(uint16_t(kJWBorderTypeMenuValues[position]));
}

void JWBorderTypeViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_borderTypePopUpButton)
        return;
    m_borderTypePopUpButton->selectItemAtIndex(positionOf(info->pageBorderType()));
    // The text view copies the title after the new selection is made, so it shows the current
    // border and not the previous one.
    if (m_borderTypeTextView)
        m_borderTypeTextView->setText(m_borderTypePopUpButton->titleOfSelectedItem());
}

QString JWBorderTypeViewController::summary()
{
    const auto info = printInfo();
    const QString name = info ? JWBorderTypeName(info->pageBorderType()) : QString();
    // A null name is returned as it is, without a lookup, so callers can still tell that there is
    // nothing to show.
    return name.isNull() ? name : text(name);
}

QString JWBorderTypeViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    if (!preset.contains(kBorderTypeKey))
        return QString();
    const QString name = JWBorderTypeName(preset.value(kBorderTypeKey).toLongLong());
    return name.isNull() ? name : text(name);
}
