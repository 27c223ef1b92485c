/*
 * Holds a window and shows the view of one content controller in it at a time, taking the old view
 * out before the new one joins the window's layout.
 */
#include "HXWindowController.h"

#include <QVBoxLayout>

HXWindowController::HXWindowController(QWidget *window, QObject *parent) : QObject(parent)
{
    setWindow(window ? window : new QWidget(nullptr, Qt::Window));
}

HXWindowController::~HXWindowController()
{
    if (m_window && !m_window->parent())
        delete m_window.data();
}

void HXWindowController::setWindow(QWidget *window)
{
    m_window = window;
}

void HXWindowController::setContentViewController(HXViewController *controller)
{
    if (m_content == controller)
        return;
    if (m_content) {
        // Once without a parent, the old view counts as loose and is deleted by its controller's
        // destructor.
        if (QWidget *old = m_content->viewIfLoaded())
            old->setParent(nullptr);
        // Deferred, so the old controller may itself be the one asking for the swap.
        m_content->deleteLater();
    }
    m_content = controller;
    if (!controller || !m_window)
        return;
    controller->setParent(this);
    QWidget *view = controller->view();
    if (!view)
        return;
    auto *layout = m_window->layout();
    if (!layout) {
        layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view);
}

void HXWindowController::showWindow()
{
    if (m_window) {
        // Showing alone does not bring forward a window that is already visible behind others.
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

void HXWindowController::close()
{
    if (m_window)
        m_window->close();
}
