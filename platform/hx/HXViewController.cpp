/*
 * Creates a controller's view on first use and ties named objects to the controller's outlets.
 * view() drives the loading through loadView(), with one flag against re-entry and one against
 * repeating a failed load. addOutlet only records an outlet; bindOutlets resolves those recorded
 * so far, so they have to be declared before it runs.
 */
#include "HXViewController.h"

#include "HXInterfaceLoader.h"
#include "HXLog.h"

HXViewController::HXViewController(QObject *parent) : QObject(parent) {}

HXViewController::HXViewController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : QObject(parent), m_interfaceName(interfaceName), m_bundle(bundle)
{
}

HXViewController::~HXViewController()
{
    // A view placed in a window belongs to it; one that is still loose belongs to us.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void HXViewController::initWithInterfaceName(const QString &interfaceName, HXBundle *bundle)
{
    m_interfaceName = interfaceName;
    m_bundle = bundle;
    // Lets view() try again after an earlier failure. A view that is already loaded stays.
    m_loadFailed = false;
}

QWidget *HXViewController::view()
{
    // A call to view() from inside loadView() answers the view as set so far, perhaps null,
    // instead of recursing.
    if (!m_view && !m_loading && !m_loadFailed) {
        m_loading = true;
        loadView();
        m_loading = false;
        if (m_view)
            viewDidLoad();
        else
            m_loadFailed = true;
    }
    return m_view;
}

void HXViewController::setView(QWidget *view)
{
    m_view = view;
}

void HXViewController::loadView()
{
    if (m_interfaceName.isEmpty()) {
        setView(new QWidget);
        return;
    }
    QString error;
    if (!HXInterfaceLoader::load(m_interfaceName, m_bundle, this, nullptr, &error)) {
        qCWarning(lcFendrelInterface, "%s: %s cannot load %s: %s", HX_METHOD, metaObject()->className(),
                  qPrintable(m_interfaceName), qPrintable(error));
        m_loadFailed = true;
    }
}

QList<HXViewController *> HXViewController::childControllers() const
{
    return findChildren<HXViewController *>(Qt::FindDirectChildrenOnly);
}

HXViewController *HXViewController::childController(const QString &name) const
{
    // Searches at any depth, unlike childControllers(), which lists direct children only.
    return findChild<HXViewController *>(name);
}

void HXViewController::addOutlet(const QString &name, bool isController, std::function<void(QObject *)> assign)
{
    m_outlets.append(Outlet{name, isController, std::move(assign)});
}

void HXViewController::bindOutlets()
{
    for (const Outlet &o : std::as_const(m_outlets)) {
        QObject *found = nullptr;
        if (o.isController) {
            found = findChild<HXViewController *>(o.name);
        } else if (m_view) {
            // findChild looks only below the view, so the view's own name is compared first.
            if (m_view->objectName() == o.name)
                found = m_view;
            else
                found = m_view->findChild<QObject *>(o.name);
        }
        if (!found)
            qCDebug(lcFendrelInterface, "%s: %s has no object %s for its outlet", HX_METHOD, metaObject()->className(),
                    qPrintable(o.name));
        // Called with null as well, so a slot never keeps an object from an earlier binding.
        o.assign(found);
    }
}
