/*
 * Lets the user restrict a job to odd or even sheets, using the pop-up position directly as the
 * stored value. A choice is range-checked in changePagesToPrint and written to the print info;
 * doUpdate goes the other way and also enables or disables the controls by page count. The live
 * summary reads the print info, while the preset summary reads the saved page-set text.
 */
#include "JWPagesToPrintViewController.h"

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXPrintInfo.h"

#include <QPalette>

namespace {
const QString kPageSetKey = QStringLiteral("page-set");
} // namespace

JWPagesToPrintViewController::JWPagesToPrintViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("pagesToPrintPopUpButton"), &m_pagesToPrintPopUpButton);
    bindOutlet(QStringLiteral("pagesToPrintTextView"), &m_pagesToPrintTextView);
}

void JWPagesToPrintViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_pagesToPrintPopUpButton)
        connect(m_pagesToPrintPopUpButton, &JWPopUpButton::itemChosen, this,
                [this] { changePagesToPrint(m_pagesToPrintPopUpButton); });
}

bool JWPagesToPrintViewController::shouldBeShown()
{
    // The row is left out for one application, matched by its exact bundle identifier. With no
    // main bundle the row is shown.
    const HXBundle *main = HXBundle::mainBundle();
    return !(main && main->bundleIdentifier() == QStringLiteral("com.microsoft.Word"));
}

void JWPagesToPrintViewController::changePagesToPrint(QObject *)
{
    const auto info = printInfo();
    // A pop-up that is gone gives -1, the same as no selection, and the range test below then
    // writes nothing.
    const int position = m_pagesToPrintPopUpButton ? m_pagesToPrintPopUpButton->indexOfSelectedItem() : -1;
    // The menu order must follow the constants from kJWPagesToPrintAll to kJWPagesToPrintEven,
    // since no table translates between them.
    if (info && position >= kJWPagesToPrintAll && position <= kJWPagesToPrintEven)
        info->setPagesToPrint(position);
}

void JWPagesToPrintViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_pagesToPrintPopUpButton)
        return;
    // With fewer than two pages there is no odd or even set to choose between. The stored value is
    // still shown, only greyed.
    const bool enabled = info->pageCount() >= 2;
    m_pagesToPrintPopUpButton->setEnabled(enabled);
    const int64_t pages = info->pagesToPrint();
    // A stored value outside the known range selects the first item and is not written back.
    m_pagesToPrintPopUpButton->selectItemAtIndex(pages >= kJWPagesToPrintAll && pages <= kJWPagesToPrintEven ? int(pages)
                                                                                                            : 0);
    if (m_pagesToPrintTextView) {
        m_pagesToPrintTextView->setEnabled(enabled);
        m_pagesToPrintTextView->setText(m_pagesToPrintPopUpButton->titleOfSelectedItem());
    }
}

QString JWPagesToPrintViewController::summary()
{
    const auto info = printInfo();
    // Without a print info the row is summed up as all sheets.
    const int64_t pages = info ? info->pagesToPrint() : kJWPagesToPrintAll;
    return text(pages == kJWPagesToPrintOdd    ? QStringLiteral("Odd numbered sheets")
                : pages == kJWPagesToPrintEven ? QStringLiteral("Even numbered sheets")
                                               : QStringLiteral("All Sheets"));
}

QString JWPagesToPrintViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    // A preset without the key adds no text. With the key, "even" reads as even and other values
    // as odd.
    if (!preset.contains(kPageSetKey))
        return QString();
    return fill(QStringLiteral("Sheets: %@"),
                preset.value(kPageSetKey).toString() == QStringLiteral("even") ? QStringLiteral("Even")
                                                                                : QStringLiteral("Odd"));
}
