#include "JWStripdeckUtilities.h"

#include "JWHelpers.h"

#include "platform/hx/HXLayoutConstraint.h"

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
    if (!button)
        return item;
    auto *twin = new HXButton(button->text());
    twin->setTarget(button);
    twin->setAction("performClick");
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
    return stripdeckButtonWithButton(button, 144.0, identifier);
}
