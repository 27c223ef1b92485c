// Input as the window system delivers it: queued for the main thread's event loop, where a loop
// that leaves user input aside (QEventLoop::ExcludeUserInputEvents) keeps it waiting, unlike
// QTest's clicks, which reach the widget at once.
#pragma once

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace fendrel::test {

// A left click on the middle of the widget, which must be shown in a window of its own.
inline bool queueClick(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    QWindow *window = top ? top->windowHandle() : nullptr;
    if (!window || !widget->isVisible())
        return false;
    const QPointF local = widget->mapTo(top, widget->rect().center());
    const QPointF global = widget->mapToGlobal(widget->rect().center());
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease);
    return true;
}

// A key typed into the window that holds the widget (to its focus widget).
inline bool queueKey(QWidget *widget, Qt::Key key, const QString &text = {})
{
    QWidget *top = widget ? widget->window() : nullptr;
    QWindow *window = top ? top->windowHandle() : nullptr;
    if (!window)
        return false;
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
    return true;
}

} // namespace fendrel::test
