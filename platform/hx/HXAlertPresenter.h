// The one way the system shows alerts: application-modal (runModal) or as a window-modal sheet
// (beginSheet). The real presenter uses QMessageBox. A responder installed with setResponder
// answers instead (tests): it sees each alert and returns the response.
#pragma once

#include "HXAlert.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class HXAlertPresenter {
public:
    enum class Mode { Modal, Sheet };
    using Responder = std::function<int(const HXAlert &alert, Mode mode, QWidget *window)>;
    using Completion = std::function<void(int response)>;

    // Shows the alert application-modally and returns its response (a nested event loop runs).
    static int runModal(const HXAlert &alert);

    // Shows the alert as a sheet on window and returns at once; completion receives the response
    // on the main thread when the sheet ends. Without a window it runs application-modally, still
    // answering through completion on a later turn of the event loop.
    static void beginSheet(const HXAlert &alert, QWidget *window, Completion completion);

    // Replaces the real presenter (an empty responder restores it).
    static void setResponder(Responder responder);
    static bool hasResponder();

    // How many alerts have been presented so far, by either call: a key that led to an alert
    // (a field refusing its value at Return) need do nothing more.
    static quint64 presentedCount();
};

// A test's responder: records every alert and answers from a queue (the first button, 1000,
// once the queue is empty). Installs itself on construction and restores the real presenter
// when destroyed. Sheet completions are delivered on a later turn of the event loop, as the real
// sheet's are; flush() runs the event loop until they have all been delivered.
class HXScriptedAlertResponder {
public:
    struct Record {
        HXAlert alert;
        HXAlertPresenter::Mode mode;
        QPointer<QWidget> window;
        int response = 0;
    };

    explicit HXScriptedAlertResponder(QList<int> answers = {});
    ~HXScriptedAlertResponder();
    HXScriptedAlertResponder(const HXScriptedAlertResponder &) = delete;
    HXScriptedAlertResponder &operator=(const HXScriptedAlertResponder &) = delete;

    void addAnswer(int response) { m_answers << response; }
    // Answers by a function of the alert instead of the queue (the queue wins while not empty).
    void setAnswerer(std::function<int(const HXAlert &)> answerer) { m_answerer = std::move(answerer); }

    const QList<Record> &records() const { return m_records; }
    int count() const { return int(m_records.size()); }
    const HXAlert &last() const { return m_records.last().alert; }
    void clear() { m_records.clear(); }

    // Processes events until every pending sheet completion has run (at most timeoutMs).
    void flush(int timeoutMs = 2000);

private:
    int answer(const HXAlert &alert, HXAlertPresenter::Mode mode, QWidget *window);
    QList<int> m_answers;
    QList<Record> m_records;
    std::function<int(const HXAlert &)> m_answerer;
};
