/*
 * Builds touch-strip counterparts of ordinary buttons. A twin has no action of its own: it aims
 * performClick at the original button and is bound to that button's title and enabled state, so
 * the original remains the place where the work happens. The group function makes two such twins
 * and lays them out in one row.
 */
#include "JWStripdeckUtilities.h"

#include "JWHelpers.h"

#include "platform/hx/HXLayoutConstraint.h"

#include <QGuiApplication>
#include <QHBoxLayout>

const double stripdeckDefaultPrintButtonWidth = 144.0;

HXButton *JWStripdeckUtilities::buttonWithTitle(const QString &title, QObject *target, const QByteArray &action,
                                                double width)
{
    auto *button = new HXButton(title);
    button->setTarget(target);
    button->setAction(action);
    (new HXLayoutConstraint(button, HXLayoutConstraint::Attribute::Width, HXLayoutConstraint::Relation::Equal, width))
        ->activated();
    return button;
}

std::unique_ptr<HXStripdeckItem> JWStripdeckUtilities::stripdeckButtonWithButton(QAbstractButton *button, double width,
                                                                                 const QString &identifier)
{
    auto item = std::make_unique<HXStripdeckItem>(identifier);
    // The item still comes back, only with no view set here, which is why the group function tests
    // view().
    if (!button)
        return item;
    auto *twin = new HXButton(button->text());
    twin->setTarget(button);
    twin->setAction("performClick");
    // An HXButton carries its key and modifier mask separately, so both are copied; other buttons
    // offer only Qt's shortcut.
    if (auto *hx = qobject_cast<HXButton *>(button)) {
        twin->setKeyEquivalent(hx->keyEquivalent());
        twin->setKeyEquivalentModifierMask(hx->keyEquivalentModifierMask());
    } else {
        twin->setShortcut(button->shortcut());
    }
    twin->bindTitleAndEnabledTo(button);
    (new HXLayoutConstraint(twin, HXLayoutConstraint::Attribute::Width,
                            HXLayoutConstraint::Relation::GreaterThanOrEqual, width))
        ->activated();
    item->setView(twin);
    return item;
}

std::unique_ptr<HXStripdeckItem> JWStripdeckUtilities::stripdeckButtonWithButton(QAbstractButton *button,
                                                                                 const QString &identifier)
{
    // Same value as stripdeckDefaultPrintButtonWidth, so change them together. It is a minimum
    // here: a longer title may widen the twin.
    return stripdeckButtonWithButton(button, 144.0, identifier);
}

HXStripdeckItem *JWStripdeckUtilities::cancelAndDefaultButtonGroup(const QString &groupIdentifier,
                                                                   QAbstractButton *cancelButton,
                                                                   const QString &cancelIdentifier,
                                                                   QAbstractButton *defaultButton,
                                                                   const QString &defaultIdentifier)
{
    // Tested before anything is allocated, so this return leaves nothing to free.
    if (!cancelButton || !defaultButton)
        return nullptr;
    std::unique_ptr<HXStripdeckItem> byDefault = stripdeckButtonWithButton(defaultButton, defaultIdentifier);
    // Replaces the key copied from the original, on the twin only.
    if (auto *twin = qobject_cast<HXButton *>(byDefault->view()))
        twin->setKeyEquivalent(QStringLiteral("\r"));
    std::unique_ptr<HXStripdeckItem> cancel = stripdeckButtonWithButton(cancelButton, cancelIdentifier);

    auto *row = new QWidget;
    // The horizontal layout follows its widget's direction: cancel sits left of the default button
    // in left-to-right, right of it in right-to-left.
    row->setLayoutDirection(QGuiApplication::layoutDirection());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (cancel->view())
        layout->addWidget(cancel->view());
    if (byDefault->view())
        layout->addWidget(byDefault->view());
    // release() empties both pointers, so the views had to be placed in the row first; from here
    // the group has the items.
    auto *group = new HXStripdeckGroupItem(groupIdentifier, {cancel.release(), byDefault.release()});
    group->setView(row);
    return group;
}
