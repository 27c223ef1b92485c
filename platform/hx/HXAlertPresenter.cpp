/*
 * Shows alerts either through a QMessageBox or by asking an installed responder, which takes
 * precedence and lets tests run without a dialog. Both paths give back the same kind of number,
 * 1000 plus the index of the chosen button, which the real box carries as a property on each
 * button. Modal calls return it directly, while sheets pass it to a completion later, even when a
 * responder has already answered. The responder and the two counters are plain process-wide state
 * without a lock, so presenting belongs on the GUI thread.
 */
#include "HXAlertPresenter.h"

#include "HXDispatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Built on first use, so a static object in another source file can install a responder before
// this file's own globals exist.
HXAlertPresenter::Responder &responder()
{
    static HXAlertPresenter::Responder r;
    return r;
}

int pendingScriptedSheets = 0;

QMessageBox *makeBox(const HXAlert &alert, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setText(alert.messageText);
    if (!alert.informativeText.isEmpty())
        box->setInformativeText(alert.informativeText);
    switch (alert.style) {
    case HXAlert::Style::Informational:
        box->setIcon(QMessageBox::Information);
        break;
    case HXAlert::Style::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case HXAlert::Style::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    }
    if (!alert.iconName.isEmpty()) {
        const QIcon icon = QIcon::fromTheme(alert.iconName);
        if (!icon.isNull())
            box->setIconPixmap(icon.pixmap(64, 64));
    }
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QObject::tr("OK")} : alert.buttons;
    for (int i = 0; i < titles.size(); ++i) {
        // The first button is the default; a later "Cancel" answers Escape, as users expect.
        auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        QPushButton *b = box->addButton(titles.at(i), role);
        // For added buttons exec() gives back an opaque value, so each button carries its own
        // answer: the second title gets 1001.
        b->setProperty("hxResponse", HXAlertFirstButtonReturn + i);
        if (i == 0)
            box->setDefaultButton(b);
        // A lone button also answers Escape, so a one-button alert can be dismissed from the
        // keyboard whatever its title.
        if (titles.at(i) == QObject::tr("Cancel") || titles.size() == 1)
            box->setEscapeButton(b);
    }
    return box;
}

// A box closed without a click answers as its escape button: with Save and Cancel that is 1001.
// Without an escape button it answers 1000.
int responseOf(QMessageBox *box)
{
    QAbstractButton *clicked = box->clickedButton();
    if (!clicked)
        return box->buttons().isEmpty() ? HXAlertFirstButtonReturn
                                        : (box->escapeButton() ? box->escapeButton()->property("hxResponse").toInt()
                                                               : HXAlertFirstButtonReturn);
    return clicked->property("hxResponse").toInt();
}
} // namespace

namespace {
quint64 presented = 0;
}

quint64 HXAlertPresenter::presentedCount()
{
    return presented;
}

int HXAlertPresenter::runModal(const HXAlert &alert)
{
    ++presented;
    if (responder())
        return responder()(alert, Mode::Modal, nullptr);
    QMessageBox *box = makeBox(alert, nullptr);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const int response = responseOf(box);
    delete box;
    return response;
}

void HXAlertPresenter::beginSheet(const HXAlert &alert, QWidget *window, Completion completion)
{
    ++presented;
    if (responder()) {
        const int response = responder()(alert, Mode::Sheet, window);
        ++pendingScriptedSheets;
        hxDispatchMain(nullptr, [completion = std::move(completion), response] {
            // Lowered before the completion runs, so a flush() called from inside it does not wait
            // for this sheet.
            --pendingScriptedSheets;
            if (completion)
                completion(response);
        });
        return;
    }
    QWidget *parent = window ? window->window() : nullptr;
    QMessageBox *box = makeBox(alert, parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, completion = std::move(completion)](int) {
        const int response = responseOf(box);
        // The box is still emitting finished here, so its deletion waits for the event loop.
        box->deleteLater();
        if (completion)
            completion(response);
    });
    box->open();
}

void HXAlertPresenter::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool HXAlertPresenter::hasResponder()
{
    return static_cast<bool>(responder());
}

HXScriptedAlertResponder::HXScriptedAlertResponder(QList<int> answers) : m_answers(std::move(answers))
{
    HXAlertPresenter::setResponder([this](const HXAlert &alert, HXAlertPresenter::Mode mode, QWidget *window) {
        return answer(alert, mode, window);
    });
}

HXScriptedAlertResponder::~HXScriptedAlertResponder()
{
    // The installed lambda holds this, so it is removed before the members go.
    HXAlertPresenter::setResponder({});
}

int HXScriptedAlertResponder::answer(const HXAlert &alert, HXAlertPresenter::Mode mode, QWidget *window)
{
    int response = HXAlertFirstButtonReturn;
    if (!m_answers.isEmpty())
        response = m_answers.takeFirst();
    else if (m_answerer)
        response = m_answerer(alert);
    m_records.append(Record{alert, mode, QPointer<QWidget>(window), response});
    return response;
}

void HXScriptedAlertResponder::flush(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // Runs at least one pass, even with nothing pending. The time limit is checked between passes,
    // so a slow handler can exceed it.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (pendingScriptedSheets > 0 && t.elapsed() < timeoutMs);
}
