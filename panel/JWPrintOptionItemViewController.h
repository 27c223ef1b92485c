// The base of row panes stacked inside a section or container pane. A row that describes presets
// declares its own presetDict (a preset's print-settings dictionary) and setPresetDict; the owner
// sets it right before asking summaryForPreset.
#pragma once

#include "JWPrintOptionController.h"

class JWPrintOptionItemViewController : public JWPrintOptionController {
    Q_OBJECT
public:
    using JWPrintOptionController::JWPrintOptionController;

    // A one-line localized description of the current setting; null adds nothing to a summary.
    virtual QString summary();
    // The same description computed from the preset dictionary set last; null in the base.
    virtual QString summaryForPreset();
};
