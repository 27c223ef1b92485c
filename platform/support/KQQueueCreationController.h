// Queue creation for a driverless printer found on the network: a sheet that makes a local IPP
// Everywhere queue for it on the scheduler and reports the new queue once.
//
// The work runs on a worker thread (nothing waits on the network on the main thread): the printer
// is asked for its attributes first (so an unreachable printer or one that takes no driverless
// format creates nothing), then the scheduler is sent CUPS-Add-Modify-Printer with the printer's
// URI and ppd-name "everywhere", and the queue is watched until the scheduler has made its driver
// from the printer. A queue whose driver could not be made, or one made after the user cancelled,
// is deleted again.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

class KQPrinter;
class QLabel;
class QProgressBar;
class QPushButton;

class KQQueueCreationDelegate {
public:
    virtual ~KQQueueCreationDelegate() = default;
    // The outcome, once: the new (or already present) queue's printer ID, or a null string when
    // no queue could be made or the user cancelled.
    virtual void queueCreationCompleted(const QString &printerID) = 0;
};

class KQQueueCreationController : public QObject {
    Q_OBJECT
public:
    // Null when there is no printer, or its URL is not an ipp:// or ipps:// URL with a host (a
    // discovered printer's URL is outside input: any other scheme would have the scheduler write
    // to a file or a local device). The delegate must outlive the controller (make the delegate's
    // QObject the parent).
    static KQQueueCreationController *initWithPrinter(const std::shared_ptr<KQPrinter> &printer,
                                                      KQQueueCreationDelegate *delegate,
                                                      QObject *parent = nullptr);
    ~KQQueueCreationController() override;

    // The sheet: the printer's name, a busy indicator and Cancel. Creation starts when the
    // sheet is first shown, or with startQueueCreation().
    QDialog *window();
    // Starts the work once; later calls do nothing.
    void startQueueCreation();
    // The sheet ended (by the controller after reporting, or by the user): reports a null
    // result when nothing was reported yet, and cancels the work.
    void sheetDidEnd(int result);

    std::shared_ptr<KQPrinter> printer() const { return m_printer; }
    bool hasReported() const { return m_reported; }

    // The queue name a printer gets: its display name reduced to letters, digits, "-", "_" and
    // ".", other runs as one "_", without leading dots, at most 64 bytes; "Printer" when nothing
    // is left.
    static QString queueNameForDisplayName(const QString &displayName);
    // Whether a discovered printer's URL may become a queue's device (ipp/ipps with a host).
    static bool isAcceptableDeviceURL(const QUrl &url);

    // How long the scheduler may take to make the queue's driver (20 s; tests shorten it).
    static void setDriverTimeoutMs(int ms);

    struct Work; // shared with the worker thread

private:
    KQQueueCreationController(std::shared_ptr<KQPrinter> printer, KQQueueCreationDelegate *delegate,
                              QObject *parent);
    void finish(const QString &printerID);
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::shared_ptr<KQPrinter> m_printer;
    KQQueueCreationDelegate *m_delegate;
    QPointer<QDialog> m_window;
    std::shared_ptr<Work> m_work;
    bool m_started = false;
    bool m_reported = false;
};
