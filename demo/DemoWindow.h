// The demo host's main window: the document it prints, the printing system it sees, and the two
// menu commands a real application has, Print... and Page Setup..., which open the panel and the
// sheet through the library's entry points.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class HXPrintInfo;
class QTableWidget;
class QLabel;
class JWPrintPanelController;
class HXWindowController;
class DemoAccessory;

class DemoWindow : public QWidget {
    Q_OBJECT
public:
    explicit DemoWindow(const QString &systemDescription, QWidget *parent = nullptr);
    ~DemoWindow() override;
    // Reads the scheduler's queues again off the main thread; `shown` gets how many there are once
    // the window shows them.
    void reloadPrinters(std::function<void(int count)> shown = {});
    // Makes the queue the user's default off the main thread; `done` runs on the main thread after.
    void makeDefaultPrinter(const QString &queue, std::function<void()> done = {});
    // A plain-text account of what the window shows, for runs without a display.
    QString report() const;
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }

    // Opens the print panel as a sheet; `ended` gets the panel's code once the job (if any) has
    // been handed on. Answers the panel, or null when it could not be made.
    JWPrintPanelController *openPrintPanel(std::function<void(int code, const QString &result)> ended = {});
    // Opens the page-setup sheet; `ended` gets 1 for OK, 0 for Cancel.
    HXWindowController *openPageSetup(std::function<void(int code)> ended = {});

private:
    void showPrinters(int status, const QList<QStringList> &rows);
    // Hands the finished print info's job on: to the queue, or to the file the user chose.
    void deliverJob(std::function<void(const QString &result)> done);

    QTableWidget *m_printers = nullptr;
    QLabel *m_status = nullptr;
    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::unique_ptr<JWPrintPanelController> m_panel;
    std::unique_ptr<HXWindowController> m_pageSetup;
    std::unique_ptr<DemoAccessory> m_accessory;
};
