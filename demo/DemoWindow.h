// The demo host's main window: the document it prints and the printing system it sees.
#pragma once

#include <QWidget>
#include <functional>

class QTableWidget;
class QLabel;

class DemoWindow : public QWidget {
    Q_OBJECT
public:
    explicit DemoWindow(const QString &systemDescription, QWidget *parent = nullptr);
    // Reads the scheduler's queues again; answers how many there are.
    int reloadPrinters();
    // A plain-text account of what the window shows, for runs without a display.
    QString report() const;
    // Sends the demo document to the queue without waiting; `done` gets the job id or the error.
    void printDocument(const QString &queue, std::function<void(int jobID, const QString &error)> done);
    QString selectedQueue() const;

private:
    QTableWidget *m_printers = nullptr;
    QLabel *m_status = nullptr;
    QString m_documentPath;
};
