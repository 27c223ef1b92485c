// A window and the controller of its content.
#pragma once

#include "HXViewController.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class HXWindowController : public QObject {
    Q_OBJECT
public:
    // A controller of window (made as a plain top-level widget when null); owns it while it has
    // no parent.
    explicit HXWindowController(QWidget *window = nullptr, QObject *parent = nullptr);
    ~HXWindowController() override;

    QWidget *window() const { return m_window; }
    void setWindow(QWidget *window);

    // Takes the controller (as QObject child) and makes its view the window's content.
    HXViewController *contentViewController() const { return m_content; }
    void setContentViewController(HXViewController *controller);

    void showWindow();
    void close();

private:
    QPointer<QWidget> m_window;
    QPointer<HXViewController> m_content;
};
