/*
 * Builds stack rows from interface descriptions: load a controller, take its view, append it to
 * the stack. The controllers are local to each call, so whatever is needed from them, such as the
 * separator's constraint, must be read before returning.
 */
#include "JWHelpers.h"

#include "JWPrintPanelSeparatorLineController.h"

#include "platform/hx/HXStackView.h"
#include "platform/hx/HXViewController.h"

namespace {
// Loads a row's description and appends its view; the controller is dropped, the stack keeps
// the view.
QWidget *appendRow(HXStackView *stackView, const QString &interfaceName)
{
    auto controller = HXViewController::loadFromInterface<HXViewController>(interfaceName, FendrelBundle());
    // With no description or no stack, nothing is appended and the spacer functions return
    // silently.
    if (!controller || !stackView)
        return nullptr;
    QWidget *view = controller->view();
    stackView->addArrangedSubview(view);
    return view;
}
} // namespace

void AddSpacerView(HXStackView *stackView)
{
    appendRow(stackView, QStringLiteral("ui/JWPrintPanelSpacer"));
}

void AddThinSpacerView(HXStackView *stackView)
{
    appendRow(stackView, QStringLiteral("ui/JWPrintPanelSpacerThin"));
}

QWidget *AddSeparatorLineView(HXStackView *stackView, double leadingInset)
{
    auto controller = HXViewController::loadFromInterface<JWPrintPanelSeparatorLineController>(
        QStringLiteral("ui/JWPrintPanelSeparatorLine"), FendrelBundle());
    if (!controller || !stackView)
        return nullptr;
    QWidget *view = controller->view();
    stackView->addArrangedSubview(view);
    // The inset adds to the described constant: 20 with an inset of 16 gives 36. Without a bound
    // outlet the row stays, unshifted.
    if (HXLayoutConstraint *edge = controller->separatorLineLeadingEdgeContstraint())
        edge->setConstant(edge->constant() + leadingInset);
    return view;
}
