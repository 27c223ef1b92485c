// A view controller: owns its view (until the view is placed in a parent widget, which then owns
// it) and binds itself to the interface description its view comes from.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

class HXBundle;

class HXViewController : public QObject {
    Q_OBJECT
public:
    explicit HXViewController(QObject *parent = nullptr);
    // initWithInterfaceName:bundle: the view is loaded from that description on first use.
    HXViewController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~HXViewController() override;

    void initWithInterfaceName(const QString &interfaceName, HXBundle *bundle);
    QString interfaceName() const { return m_interfaceName; }
    HXBundle *interfaceBundle() const { return m_bundle; }
    // The description a class loads when a placeholder names no "interfaceName".
    virtual QString defaultInterfaceName() const { return {}; }

    // The view, loaded on first use; null when its description is missing.
    QWidget *view();
    QWidget *viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(QWidget *view);
    // Whether the last load failed (missing or unreadable description).
    bool didFailToLoad() const { return m_loadFailed; }

    // Loads the view: the interface description when one is named, else an empty widget.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // Sent once the description is built and every outlet is bound.
    virtual void awakeFromInterface() {}

    QVariant representedObject() const { return m_representedObject; }
    virtual void setRepresentedObject(const QVariant &object) { m_representedObject = object; }
    QString title() const { return m_title; }
    virtual void setTitle(const QString &title) { m_title = title; }

    // The controllers the description made for its placeholders (and any others given this
    // controller as parent).
    QList<HXViewController *> childControllers() const;
    HXViewController *childController(const QString &name) const;

    // A controller of class T loaded from a description, or null when it is missing or unreadable.
    template <class T = HXViewController>
    static std::unique_ptr<T> loadFromInterface(const QString &interfaceName, HXBundle *bundle)
    {
        if (interfaceName.isEmpty())
            return nullptr;
        auto c = std::make_unique<T>();
        c->initWithInterfaceName(interfaceName, bundle);
        if (!c->view())
            return nullptr;
        return c;
    }

    // A descendant of the view (or the view itself) by objectName.
    template <class T = QWidget>
    T *findView(const QString &name) const
    {
        if (!m_view)
            return nullptr;
        if (m_view->objectName() == name)
            if (auto *t = qobject_cast<T *>(m_view.data()))
                return t;
        return m_view->findChild<T *>(name);
    }

protected:
    // Declares an outlet: after the description is built, the object of that objectName (a
    // widget, a constraint or formatter, or a placeholder's controller) is stored in slot. A
    // missing or differently typed object leaves the slot null.
    template <class T>
    void bindOutlet(const QString &name, QPointer<T> *slot)
    {
        addOutlet(name, std::is_base_of_v<HXViewController, T>,
                  [slot](QObject *o) { *slot = qobject_cast<T *>(o); });
    }
    template <class T>
    void bindOutlet(const QString &name, T **slot)
    {
        addOutlet(name, std::is_base_of_v<HXViewController, T>,
                  [slot](QObject *o) { *slot = qobject_cast<T *>(o); });
    }

private:
    friend class HXInterfaceLoader;
    struct Outlet {
        QString name;
        bool isController;
        std::function<void(QObject *)> assign;
    };
    void addOutlet(const QString &name, bool isController, std::function<void(QObject *)> assign);
    void bindOutlets();

    QString m_interfaceName;
    HXBundle *m_bundle = nullptr;
    QPointer<QWidget> m_view;
    bool m_loading = false;
    bool m_loadFailed = false;
    QVariant m_representedObject;
    QString m_title;
    QList<Outlet> m_outlets;
};
