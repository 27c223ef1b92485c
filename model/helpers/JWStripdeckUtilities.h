// Touch-strip twins of the panel's buttons.
#pragma once

#include "platform/hx/HXButton.h"
#include "platform/hx/HXStripdeckItem.h"

#include <QByteArray>
#include <QString>
#include <memory>

class JWStripdeckUtilities {
public:
    JWStripdeckUtilities() = delete;

    // A push button with the title, target and action whose width is held at width.
    static HXButton *buttonWithTitle(const QString &title, QObject *target, const QByteArray &action,
                                     double width);
    // An item with the identifier whose view is a twin of button: pressing it clicks button; it
    // has button's key equivalent and follows its title and enabled state; at least width wide.
    static std::unique_ptr<HXStripdeckItem> stripdeckButtonWithButton(QAbstractButton *button,
                                                                      double width,
                                                                      const QString &identifier);
    // The same, 144 points wide.
    static std::unique_ptr<HXStripdeckItem> stripdeckButtonWithButton(QAbstractButton *button,
                                                                      const QString &identifier);
    // The group a sheet shows on the strip: the twin of its Cancel button, then the twin of its
    // default button (which answers Return), in the application's reading direction.
    static HXStripdeckItem *cancelAndDefaultButtonGroup(const QString &groupIdentifier,
                                                        QAbstractButton *cancelButton,
                                                        const QString &cancelIdentifier,
                                                        QAbstractButton *defaultButton,
                                                        const QString &defaultIdentifier);
};
