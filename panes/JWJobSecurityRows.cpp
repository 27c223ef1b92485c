/*
 * Lays out the account and PIN rows, shows or hides them, and asks them before printing. The
 * separator that stack hands to each row is the one show later hides or reveals, so stack has to
 * run first. A missing row is skipped, and it does not hold up printing.
 */
#include "JWOptionalJobSecurityController.h"

#include "model/helpers/JWHelpers.h"

namespace JWJobSecurityRows {

void stack(HXStackView *stack, JWPrintOptionController *accountRow, JWPrintOptionController *pinRow, bool spacers)
{
    if (!stack)
        return;
    if (spacers)
        AddThinSpacerView(stack);
    for (JWPrintOptionController *row : {accountRow, pinRow}) {
        if (!row || !row->view())
            continue;
        stack->addArrangedSubview(row->view());
        row->setSeparatorLineView(AddSeparatorLineView(stack, 0.0));
    }
    if (spacers)
        AddThinSpacerView(stack);
}

void show(HXStackView *stack, JWPrintOptionController *accountRow, JWPrintOptionController *pinRow, bool accountShown,
          bool pinShown)
{
    if (!stack)
        return;
    const auto priority = [](bool shown) {
        return shown ? HXStackView::VisibilityPriorityMustHold : HXStackView::VisibilityPriorityNotVisible;
    };
    for (auto [row, shown] : {std::pair{accountRow, accountShown}, std::pair{pinRow, pinShown}}) {
        if (!row)
            continue;
        stack->setVisibilityPriority(priority(shown), row->viewIfLoaded());
        stack->setVisibilityPriority(priority(shown), row->separatorLineView());
    }
    // No line under the last row shown.
    JWPrintOptionController *last = pinShown ? pinRow : accountRow;
    // This follows the loop, which would otherwise turn the line back on. With both rows shown the
    // account row keeps its line and the PIN row loses it; with the account row alone, its line
    // goes.
    if (last)
        stack->setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, last->separatorLineView());
}

bool allowPrint(JWPrintOptionController *accountRow, int64_t accountLevel, JWPrintOptionController *pinRow,
                int64_t pinLevel, int64_t level)
{
    // A row is asked only if its own level equals the given one. Both answers are worked out
    // before they are joined, so the PIN row still makes its check when the account row refuses.
    const bool account = accountLevel != level || !accountRow || accountRow->shouldAllowPrint();
    const bool pin = pinLevel != level || !pinRow || pinRow->shouldAllowPrint();
    return account && pin;
}

} // namespace JWJobSecurityRows
