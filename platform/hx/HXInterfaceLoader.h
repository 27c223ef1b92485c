// Interface descriptions: Qt Designer .ui files found by name in a bundle ("ui/JWPrintPanel" is
// <root>/ui/JWPrintPanel.ui) and built with QUiLoader, which also makes the classes registered
// here (the toolkit's and the system's own widget classes).
//
// What a description may say beyond plain Designer widgets (all as dynamic string properties):
//  - "controllerClass" on a widget: a placeholder for a view controller of that registered class.
//    With "interfaceName" (else the name the controller's constructor gave it, else its class's
//    defaultInterfaceName()) the controller loads that description (from its own bundle, else the
//    container's) and its view takes the placeholder's place (same parent, layout position and
//    objectName); without, the placeholder itself becomes the controller's view. The controller
//    belongs to the description's owner and is found as a controller outlet by that objectName.
//  - "formatterClass" on a line edit or spin box: a registered formatter (an HXNumberFormatter)
//    made as a child of the field and installed as its validator.
//  - "hxLeadingConstraint", "hxTrailingConstraint", "hxTopConstraint", "hxBottomConstraint",
//    "hxWidthConstraint", "hxHeightConstraint" on a widget: an HXLayoutConstraint of that edge or
//    dimension, child of the widget, named by the property's value (an outlet name).
//  - "hxAction" on a button: the name of a slot or Q_INVOKABLE method of the controller whose view
//    holds the button, called on click (with the button as argument when the method takes a
//    QObject*).
//
// Order of waking: every placeholder's controller (inner ones first, each after its own rows),
// then the widgets implementing HXInterfaceAwakable (children before parents), then the inline
// controllers and last the owner: outlets bound, then awakeFromInterface().
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class HXBundle;
class HXObject;
class HXViewController;
class HXWindowController;

class HXInterfaceLoader {
public:
    using WidgetFactory = std::function<QWidget *(QWidget *parent)>;
    using ControllerFactory = std::function<HXViewController *()>;
    using ObjectFactory = std::function<QObject *(QObject *parent)>;
    using WindowControllerFactory = std::function<HXWindowController *(const std::shared_ptr<HXObject> &object)>;

    static void registerWidgetClass(const QString &className, WidgetFactory factory);
    template <class W>
    static void registerWidgetClass(const QString &className)
    {
        registerWidgetClass(className, [](QWidget *parent) -> QWidget * { return new W(parent); });
    }
    static bool isWidgetClassRegistered(const QString &className);

    static void registerControllerClass(const QString &className, ControllerFactory factory);
    template <class C>
    static void registerControllerClass(const QString &className)
    {
        registerControllerClass(className, []() -> HXViewController * { return new C(); });
    }
    static bool isControllerClassRegistered(const QString &className);
    // A new controller of a registered class, or null.
    static HXViewController *makeController(const QString &className);

    // Window controllers made for a model object (a sheet for a print info): a lower floor opens
    // a sheet of a higher one by class name, without its header.
    static void registerWindowControllerClass(const QString &className, WindowControllerFactory factory);
    // A new window controller of a registered class for object, or null (not registered, or the
    // factory could not make one).
    static HXWindowController *makeWindowController(const QString &className, const std::shared_ptr<HXObject> &object);

    static void registerFormatterClass(const QString &className, ObjectFactory factory);
    template <class F>
    static void registerFormatterClass(const QString &className)
    {
        registerFormatterClass(className, [](QObject *parent) -> QObject * { return new F(parent); });
    }

    // The file of a description name in a bundle (null: the main bundle); empty when missing.
    static QString pathForInterface(const QString &name, const HXBundle *bundle);

    // Builds a description for owner (may be null): the root widget (parented to parent, else
    // owned by the caller), or null with an error logged when the description is missing or
    // unreadable.
    static QWidget *load(const QString &name, const HXBundle *bundle, HXViewController *owner,
                         QWidget *parent = nullptr, QString *error = nullptr);
    // The same from the text of a description.
    // Whether a description is safe to hand to Qt's loader: well-formed XML under <ui>, widget
    // classes Qt or this process knows (or the file declares over a known one), layout classes
    // Qt knows, enum and flag names that exist. *why tells what is wrong.
    static bool checkDescription(const QByteArray &uiText, QString *why = nullptr);
    static QWidget *loadFromData(const QByteArray &uiText, HXViewController *owner,
                                 QWidget *parent = nullptr, QString *error = nullptr,
                                 const HXBundle *bundle = nullptr);

    // Descriptions are built by the loader's own builder where it takes every element of one
    // (the widgets, layouts, spacers and property kinds of this system's descriptions), else by
    // Qt's loader. The bare widgets of a sound description as one of the two builds them (no
    // placeholders filled, nothing woken), or null when that builder does not take it: for
    // comparing the two.
    enum class WidgetBuilder { Own, Qt };
    static QWidget *buildWidgets(const QByteArray &uiText, WidgetBuilder builder, QWidget *parent = nullptr);
};
