#include "HXInterfaceLoader.h"

#include "HXBundle.h"
#include "HXButton.h"
#include "HXClipView.h"
#include "HXInterfaceAwakable.h"
#include "HXLayoutConstraint.h"
#include "HXLog.h"
#include "HXSplitView.h"
#include "HXSplitViewController.h"
#include "HXStackView.h"
#include "HXViewController.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMutex>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QUiLoader>
#include <QMetaEnum>
#include <QSet>
#include <QXmlStreamReader>

#include <memory>
#include <vector>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, HXInterfaceLoader::WidgetFactory> widgets;
    QHash<QString, HXInterfaceLoader::ControllerFactory> controllers;
    QHash<QString, HXInterfaceLoader::ObjectFactory> formatters;
    QHash<QString, HXInterfaceLoader::WindowControllerFactory> windowControllers;
};

Registry &registry()
{
    static Registry *r = [] {
        auto *reg = new Registry;
        reg->widgets.insert(QStringLiteral("HXStackView"), [](QWidget *p) -> QWidget * { return new HXStackView(p); });
        reg->widgets.insert(QStringLiteral("HXClipView"), [](QWidget *p) -> QWidget * { return new HXClipView(p); });
        reg->widgets.insert(QStringLiteral("HXSplitView"), [](QWidget *p) -> QWidget * { return new HXSplitView(p); });
        reg->widgets.insert(QStringLiteral("HXButton"), [](QWidget *p) -> QWidget * { return new HXButton(p); });
        reg->controllers.insert(QStringLiteral("HXViewController"), []() -> HXViewController * { return new HXViewController; });
        reg->controllers.insert(QStringLiteral("HXSplitViewController"),
                                []() -> HXViewController * { return new HXSplitViewController; });
        return reg;
    }();
    return *r;
}

const char *const kAwokenProperty = "_hxAwoken";

class Builder : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        HXInterfaceLoader::WidgetFactory factory;
        {
            Registry &r = registry();
            QMutexLocker locker(&r.mutex);
            factory = r.widgets.value(className);
        }
        if (factory) {
            QWidget *w = factory(parent);
            if (w)
                w->setObjectName(name);
            return w;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// The name of an enum value or flag of a description ("Qt::AlignLeft", "QFrame::StyledPanel")
// exists. A scope whose meta-object this process cannot find is not judged.
bool enumValueExists(const QString &qualified)
{
    const qsizetype sep = qualified.lastIndexOf(QLatin1String("::"));
    if (sep <= 0)
        return true; // a bare name: the loader resolves it against the property's own type
    const QByteArray scope = qualified.left(sep).toLatin1();
    const QByteArray key = qualified.mid(sep + 2).toLatin1();
    const QMetaObject *meta = nullptr;
    if (scope == "Qt")
        meta = &Qt::staticMetaObject;
    else if (const QMetaType type = QMetaType::fromName(scope + '*'); type.isValid())
        meta = type.metaObject();
    if (!meta)
        return true;
    for (int i = 0; i < meta->enumeratorCount(); ++i) {
        bool ok = false;
        meta->enumerator(i).keyToValue(key.constData(), &ok);
        if (ok)
            return true;
    }
    return false;
}

// Qt's loader loads every designer plug-in it finds as it is made; the one Qt ships brings the
// whole QML stack with it (some 6 MiB), for a widget class no description here names. Builders
// are made with no plug-in folders to look in: the toolkit's and this system's classes only.
std::unique_ptr<Builder> makeBuilder()
{
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto builder = std::make_unique<Builder>();
    QCoreApplication::setLibraryPaths(paths);
    return builder;
}

// The widget and layout classes Qt's loader offers, found once per process.
struct QtClasses {
    QSet<QString> widgets;
    QSet<QString> layouts;
};

const QtClasses &qtClasses()
{
    static const QtClasses classes = [] {
        const std::unique_ptr<Builder> builder = makeBuilder();
        QtClasses c;
        for (const QString &w : builder->availableWidgets())
            c.widgets.insert(w);
        for (const QString &l : builder->availableLayouts())
            c.layouts.insert(l);
        return c;
    }();
    return classes;
}

// Builders are costly to make and a load may start another
// (a row's description inside a pane's): each load borrows an idle one.
class BorrowedBuilder {
public:
    BorrowedBuilder()
    {
        QMutexLocker locker(&mutex());
        if (!idle().empty()) {
            m_builder = std::move(idle().back());
            idle().pop_back();
        }
        locker.unlock();
        if (!m_builder)
            m_builder = makeBuilder();
    }
    ~BorrowedBuilder()
    {
        QMutexLocker locker(&mutex());
        idle().push_back(std::move(m_builder));
    }
    Builder *operator->() const { return m_builder.get(); }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::unique_ptr<Builder>> &idle()
    {
        static auto *builders = new std::vector<std::unique_ptr<Builder>>;
        return *builders;
    }
    std::unique_ptr<Builder> m_builder;
};

// Descriptions of bundles already found sound: each is checked once per process. Classes are
// only ever added to the registry, so a description once sound stays sound.
struct CheckedDescriptions {
    std::mutex mutex;
    QSet<QByteArray> sound;
};

CheckedDescriptions &checkedDescriptions()
{
    static auto *checked = new CheckedDescriptions;
    return *checked;
}

} // namespace

bool HXInterfaceLoader::checkDescription(const QByteArray &uiText, QString *why)
{
    const QtClasses &qt = qtClasses();
    QSet<QString> declared;
    const auto knownWidget = [&qt, &declared](const QString &cls) {
        return qt.widgets.contains(cls) || declared.contains(cls) || isWidgetClassRegistered(cls);
    };
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };

    // First pass: custom widgets the file declares, each standing on a class that is known.
    if (uiText.contains("customwidget")) {
        QXmlStreamReader xml(uiText);
        QString className, extends;
        QString *into = nullptr;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"customwidget") {
                    className.clear();
                    extends.clear();
                } else if (xml.name() == u"class") {
                    into = &className;
                } else if (xml.name() == u"extends") {
                    into = &extends;
                }
            } else if (xml.isCharacters() && into) {
                *into += xml.text().toString().trimmed();
            } else if (xml.isEndElement()) {
                into = nullptr;
                if (xml.name() == u"customwidget" && !className.isEmpty()
                    && (extends.isEmpty() || knownWidget(extends)))
                    declared.insert(className);
            }
        }
        if (xml.hasError())
            return refuse(QStringLiteral("not well-formed XML (line %1): %2").arg(xml.lineNumber()).arg(xml.errorString()));
    }

    QXmlStreamReader xml(uiText);
    bool sawRoot = false;
    bool inEnum = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (!sawRoot) {
                if (xml.name() != u"ui")
                    return refuse(QStringLiteral("the root element is <%1>, not <ui>").arg(xml.name()));
                sawRoot = true;
                continue;
            }
            const QString cls = xml.attributes().value(QLatin1String("class")).toString();
            if (xml.name() == u"widget" && !knownWidget(cls))
                return refuse(QStringLiteral("unknown widget class \"%1\" (line %2)").arg(cls).arg(xml.lineNumber()));
            if (xml.name() == u"layout" && !qt.layouts.contains(cls))
                return refuse(QStringLiteral("unknown layout class \"%1\" (line %2)").arg(cls).arg(xml.lineNumber()));
            inEnum = xml.name() == u"enum" || xml.name() == u"set";
        } else if (xml.isCharacters() && inEnum) {
            for (const QString &part : xml.text().toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                if (!enumValueExists(part.trimmed()))
                    return refuse(QStringLiteral("no such value \"%1\" (line %2)").arg(part.trimmed()).arg(xml.lineNumber()));
            }
        } else if (xml.isEndElement()) {
            inEnum = false;
        }
    }
    if (xml.hasError())
        return refuse(QStringLiteral("not well-formed XML (line %1): %2").arg(xml.lineNumber()).arg(xml.errorString()));
    if (!sawRoot)
        return refuse(QStringLiteral("empty"));
    return true;
}

namespace {

// What the walk over a freshly built description collects, in the order it must be handled.
struct Pass {
    const HXBundle *bundle = nullptr;
    QWidget *root = nullptr;
    QList<QPointer<HXViewController>> inlineControllers; // post-order: rows first
    QList<QPair<QPointer<QAbstractButton>, QPointer<HXViewController>>> actions;
};

// Puts view where placeholder is: same parent, same layout slot (or splitter, stack, scroll
// area), same geometry and stacking order otherwise; then deletes the placeholder.
void replacePlaceholder(QWidget *placeholder, QWidget *view)
{
    QWidget *parent = placeholder->parentWidget();
    view->setObjectName(placeholder->objectName());
    if (placeholder->isHidden())
        view->hide();
    bool placed = false;
    if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
        const int i = splitter->indexOf(placeholder);
        if (i >= 0) {
            splitter->replaceWidget(i, view);
            placed = true;
        }
    } else if (auto *stacked = qobject_cast<QStackedWidget *>(parent)) {
        const int i = stacked->indexOf(placeholder);
        if (i >= 0) {
            stacked->insertWidget(i, view);
            stacked->removeWidget(placeholder);
            placed = true;
        }
    } else if (parent && parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent->parentWidget()); scroll && scroll->widget() == placeholder) {
            scroll->takeWidget();
            scroll->setWidget(view);
            placed = true;
        }
    }
    if (!placed && parent && parent->layout()) {
        if (QLayoutItem *old = parent->layout()->replaceWidget(placeholder, view)) {
            delete old;
            placed = true;
        }
    }
    if (!placed && parent) {
        view->setParent(parent);
        view->setGeometry(placeholder->geometry());
        view->stackUnder(placeholder);
        if (!placeholder->isHidden())
            view->show();
    }
    delete placeholder;
}

HXLayoutConstraint::Attribute attributeOf(const QByteArray &property, bool *ok)
{
    static const QHash<QByteArray, HXLayoutConstraint::Attribute> names = {
        {"hxLeadingConstraint", HXLayoutConstraint::Attribute::Leading},
        {"hxTrailingConstraint", HXLayoutConstraint::Attribute::Trailing},
        {"hxTopConstraint", HXLayoutConstraint::Attribute::Top},
        {"hxBottomConstraint", HXLayoutConstraint::Attribute::Bottom},
        {"hxWidthConstraint", HXLayoutConstraint::Attribute::Width},
        {"hxHeightConstraint", HXLayoutConstraint::Attribute::Height},
    };
    *ok = names.contains(property);
    return names.value(property);
}

// Makes the constraints and formatters a widget's dynamic properties ask for.
void applyDeclarations(QWidget *w)
{
    for (const QByteArray &prop : w->dynamicPropertyNames()) {
        bool isConstraint = false;
        const auto attribute = attributeOf(prop, &isConstraint);
        if (isConstraint) {
            const QString spec = w->property(prop.constData()).toString();
            const QString name = spec.section(u':', 0, 0).trimmed();
            const QString constantText = spec.section(u':', 1).trimmed();
            HXLayoutConstraint *c = nullptr;
            if (attribute == HXLayoutConstraint::Attribute::Width || attribute == HXLayoutConstraint::Attribute::Height) {
                const double current = attribute == HXLayoutConstraint::Attribute::Width ? w->width() : w->height();
                c = new HXLayoutConstraint(w, attribute, HXLayoutConstraint::Relation::Equal, current);
            } else {
                c = HXLayoutConstraint::constraintForEdge(w, attribute);
            }
            bool ok = false;
            const double constant = constantText.toDouble(&ok);
            if (ok)
                c->setConstant(constant);
            c->setObjectName(name);
            c->setActive(true);
        }
    }
    const QString formatterClass = w->property("formatterClass").toString();
    if (!formatterClass.isEmpty()) {
        HXInterfaceLoader::ObjectFactory factory;
        {
            Registry &r = registry();
            QMutexLocker locker(&r.mutex);
            factory = r.formatters.value(formatterClass);
        }
        if (!factory) {
            qCWarning(lcFendrelInterface, "%s: unknown formatter class %s on %s", HX_METHOD, qPrintable(formatterClass),
                      qPrintable(w->objectName()));
        } else if (QObject *f = factory(w)) {
            f->setObjectName(w->property("formatterName").toString());
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                if (auto *validator = qobject_cast<QValidator *>(f))
                    edit->setValidator(validator);
        }
    }
}

// The description a placeholder's controller loads: the placeholder's "interfaceName", else the
// one the controller was made with, else its class's default; empty for an inline row.
QString placeholderInterface(QWidget *w, HXViewController *c)
{
    const QString named = w->property("interfaceName").toString();
    if (!named.isEmpty())
        return named;
    if (!c->interfaceName().isEmpty())
        return c->interfaceName();
    return c->defaultInterfaceName();
}

// Walks the description depth-first: rows (inner placeholders) are made before the widgets and
// controllers that hold them. owner is the controller the walked part belongs to.
void walk(QWidget *w, HXViewController *owner, bool isRoot, Pass &pass)
{
    const QString controllerClass = isRoot ? QString() : w->property("controllerClass").toString();
    HXViewController *controller = nullptr;
    if (!controllerClass.isEmpty()) {
        controller = HXInterfaceLoader::makeController(controllerClass);
        if (!controller) {
            qCWarning(lcFendrelInterface, "%s: unknown controller class %s for %s", HX_METHOD,
                      qPrintable(controllerClass), qPrintable(w->objectName()));
        } else {
            // Without an owner the description's root keeps the controllers alive.
            controller->setParent(owner ? static_cast<QObject *>(owner) : pass.root);
            controller->setObjectName(w->objectName());
            const QString interface = placeholderInterface(w, controller);
            if (!interface.isEmpty()) {
                // A row with a description of its own: it loads (and wakes) completely first.
                HXBundle *bundle = controller->interfaceBundle() ? controller->interfaceBundle()
                                                                 : const_cast<HXBundle *>(pass.bundle);
                controller->initWithInterfaceName(interface, bundle);
                QWidget *view = controller->view();
                if (!view) {
                    qCWarning(lcFendrelInterface, "%s: the controller %s of %s has no view", HX_METHOD,
                              qPrintable(controllerClass), qPrintable(w->objectName()));
                    delete controller;
                    return;
                }
                replacePlaceholder(w, view);
                return;
            }
        }
    }
    HXViewController *inner = controller ? controller : owner;
    const QList<QWidget *> children = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        walk(child, inner, false, pass);
    if (w->property(kAwokenProperty).toBool())
        return;
    applyDeclarations(w);
    if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->property("hxAction").toString().isEmpty())
        pass.actions.append({button, inner});
    if (controller) {
        controller->setView(w);
        pass.inlineControllers.append(controller);
    }
}

// Wakes the widgets that ask for it, children before parents, each once.
void awakeWidgets(QWidget *w)
{
    if (w->property(kAwokenProperty).toBool())
        return;
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        awakeWidgets(child);
    if (auto *a = dynamic_cast<HXInterfaceAwakable *>(w))
        a->awakeFromInterface();
}

void markAwoken(QWidget *w)
{
    w->setProperty(kAwokenProperty, true);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->setProperty(kAwokenProperty, true);
}

void connectAction(QAbstractButton *button, HXViewController *target)
{
    if (!target) {
        qCWarning(lcFendrelInterface, "%s: %s has an action but no controller", HX_METHOD, qPrintable(button->objectName()));
        return;
    }
    const QByteArray name = button->property("hxAction").toString().toLatin1();
    const QMetaObject *mo = target->metaObject();
    int index = mo->indexOfMethod(QMetaObject::normalizedSignature(name + "(QObject*)"));
    const bool withSender = index >= 0;
    if (!withSender)
        index = mo->indexOfMethod(QMetaObject::normalizedSignature(name + "()"));
    if (index < 0) {
        qCWarning(lcFendrelInterface, "%s: %s has no action %s for %s", HX_METHOD, mo->className(), name.constData(),
                  qPrintable(button->objectName()));
        return;
    }
    const QMetaMethod method = mo->method(index);
    QPointer<HXViewController> guard(target);
    QObject::connect(button, &QAbstractButton::clicked, target, [guard, method, withSender, button] {
        if (!guard)
            return;
        if (withSender)
            method.invoke(guard.data(), Qt::DirectConnection, Q_ARG(QObject *, button));
        else
            method.invoke(guard.data(), Qt::DirectConnection);
    });
}

} // namespace

void HXInterfaceLoader::registerWidgetClass(const QString &className, WidgetFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.widgets.insert(className, std::move(factory));
}

bool HXInterfaceLoader::isWidgetClassRegistered(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.widgets.contains(className);
}

void HXInterfaceLoader::registerControllerClass(const QString &className, ControllerFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.controllers.insert(className, std::move(factory));
}

bool HXInterfaceLoader::isControllerClassRegistered(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.controllers.contains(className);
}

HXViewController *HXInterfaceLoader::makeController(const QString &className)
{
    ControllerFactory factory;
    {
        Registry &r = registry();
        QMutexLocker locker(&r.mutex);
        factory = r.controllers.value(className);
    }
    return factory ? factory() : nullptr;
}

void HXInterfaceLoader::registerWindowControllerClass(const QString &className, WindowControllerFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.windowControllers.insert(className, std::move(factory));
}

HXWindowController *HXInterfaceLoader::makeWindowController(const QString &className,
                                                            const std::shared_ptr<HXObject> &object)
{
    WindowControllerFactory factory;
    {
        Registry &r = registry();
        QMutexLocker locker(&r.mutex);
        factory = r.windowControllers.value(className);
    }
    return factory ? factory(object) : nullptr;
}

void HXInterfaceLoader::registerFormatterClass(const QString &className, ObjectFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.formatters.insert(className, std::move(factory));
}

QString HXInterfaceLoader::pathForInterface(const QString &name, const HXBundle *bundle)
{
    if (!bundle)
        bundle = HXBundle::mainBundle();
    return bundle ? bundle->pathForResource(name, QStringLiteral("ui")) : QString();
}

QWidget *HXInterfaceLoader::load(const QString &name, const HXBundle *bundle, HXViewController *owner, QWidget *parent,
                                 QString *error)
{
    if (!bundle)
        bundle = HXBundle::mainBundle();
    bool found = false;
    const QByteArray data = bundle ? bundle->dataForResource(name, QStringLiteral("ui"), &found) : QByteArray();
    if (!found) {
        const QString message = QStringLiteral("no interface description %1 in %2")
                                    .arg(name, bundle ? bundle->bundleIdentifier() : QStringLiteral("(no bundle)"));
        qCWarning(lcFendrelInterface, "%s: %s", HX_METHOD, qPrintable(message));
        if (error)
            *error = message;
        return nullptr;
    }
    return loadFromData(data, owner, parent, error, bundle);
}

QWidget *HXInterfaceLoader::loadFromData(const QByteArray &uiText, HXViewController *owner, QWidget *parent,
                                         QString *error, const HXBundle *bundle)
{
    // A bundle's descriptions are few and loaded again and again (every panel, every row): those
    // found sound are remembered. Texts from elsewhere (a caller's, a fuzzer's) are not.
    const bool remember = bundle != nullptr;
    if (!bundle)
        bundle = owner && owner->interfaceBundle() ? owner->interfaceBundle() : HXBundle::mainBundle();
    // Qt's loader crashes on some damaged descriptions (a layout of a missing or unknown class),
    // and descriptions may come from any bundle, a plug-in's included: check before loading.
    CheckedDescriptions &checked = checkedDescriptions();
    bool knownSound = false;
    if (remember) {
        QMutexLocker locker(&checked.mutex);
        knownSound = checked.sound.contains(uiText);
    }
    if (!knownSound) {
        QString why;
        if (!checkDescription(uiText, &why)) {
            const QString message = QStringLiteral("refused interface description: %1").arg(why);
            qCWarning(lcFendrelInterface, "%s: %s", HX_METHOD, qPrintable(message));
            if (error)
                *error = message;
            return nullptr;
        }
        if (remember) {
            QMutexLocker locker(&checked.mutex);
            checked.sound.insert(uiText);
        }
    }
    BorrowedBuilder builder;
    const QString resourceRoot = bundle ? bundle->resourceRoot() : QString();
    builder->setWorkingDirectory(resourceRoot.isEmpty() ? QDir() : QDir(resourceRoot));
    QByteArray copy = uiText;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QWidget *root = builder->load(&buffer, parent);
    if (!root) {
        const QString message = QStringLiteral("unreadable interface description: %1").arg(builder->errorString());
        qCWarning(lcFendrelInterface, "%s: %s", HX_METHOD, qPrintable(message));
        if (error)
            *error = message;
        return nullptr;
    }

    Pass pass;
    pass.bundle = bundle;
    pass.root = root;
    walk(root, owner, true, pass);
    awakeWidgets(root);
    markAwoken(root);

    for (auto &[button, target] : pass.actions)
        if (button)
            connectAction(button, target ? target.data() : owner);
    for (const auto &c : pass.inlineControllers) {
        if (!c)
            continue;
        c->bindOutlets();
        c->awakeFromInterface();
    }
    if (owner) {
        if (!owner->m_view)
            owner->m_view = root;
        owner->bindOutlets();
        owner->awakeFromInterface();
    }
    return root;
}
