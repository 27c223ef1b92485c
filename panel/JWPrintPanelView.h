// The print panel's content view. When the user has finished resizing the panel's window it keeps
// the size in the application's user defaults, or forgets it when the panel went down to its
// minimum height.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class JWPrintPanelView : public QWidget {
    Q_OBJECT
public:
    explicit JWPrintPanelView(QWidget *parent = nullptr);

    // The end of a resize by the user: saves the frame size, or removes it at the minimum height.
    virtual void viewDidEndLiveResize();

    // How long the window keeps its size before a resize by the user counts as finished.
    static constexpr int kLiveResizeSettleMilliseconds = 300;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_watchedWindow;
    QTimer m_liveResizeEnd;
};
