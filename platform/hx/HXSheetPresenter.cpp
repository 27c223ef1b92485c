/*
 * Shows dialogs either for real or through an installed responder, which stands in for the user.
 * beginSheet returns at once and delivers the result to a completion, while runModal returns it
 * directly. A responder that answers kShowForReal sends both down the same path as when none is
 * installed. The responder is one static shared by the whole program, so it stays in force until
 * setResponder replaces it.
 */
#include "HXSheetPresenter.h"

#include "HXDispatch.h"

#include <QVBoxLayout>

namespace {
HXSheetPresenter::Responder &responder()
{
    static HXSheetPresenter::Responder r;
    return r;
}

// Opens dialog for real as a sheet (window-modal on window) and reports its result once.
void openForReal(QDialog *dialog, QWidget *window, HXSheetPresenter::Completion completion)
{
    if (window && dialog->parentWidget() != window->window()) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        // setParent without flags would drop the window type and embed the dialog in the window as
        // a plain child widget, so the flags are passed along.
        dialog->setParent(window->window(), flags | Qt::Dialog);
    }
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The lambda needs its own connection to disconnect it, but connect returns that only after
    // the lambda exists; the shared pointer bridges the two. Without the disconnect, a dialog
    // opened again would also call the earlier completion.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(dialog, &QDialog::finished, dialog, [conn, completion = std::move(completion)](int result) {
        QObject::disconnect(*conn);
        if (completion)
            completion(result);
    });
    dialog->open();
}
} // namespace

void HXSheetPresenter::beginSheet(QDialog *dialog, QWidget *window, Completion completion)
{
    if (!dialog)
        return;
    if (responder()) {
        const int result = responder()(dialog, Mode::Sheet, window);
        if (result == kShowForReal) {
            openForReal(dialog, window, std::move(completion));
            return;
        }
        // The completion goes through hxDispatchMain instead of being called here. The dialog is
        // held weakly, and the completion gets its result even if the dialog is gone.
        QPointer<QDialog> guard(dialog);
        hxDispatchMain(nullptr, [guard, completion = std::move(completion), result] {
            if (guard)
                guard->setResult(result);
            if (completion)
                completion(result);
        });
        return;
    }
    openForReal(dialog, window, std::move(completion));
}

int HXSheetPresenter::runModal(QDialog *dialog)
{
    if (!dialog)
        return 0;
    if (responder()) {
        const int result = responder()(dialog, Mode::Modal, nullptr);
        if (result != kShowForReal) {
            // setResult only records the code; the dialog is neither shown nor finished.
            dialog->setResult(result);
            return result;
        }
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog->exec();
}

void HXSheetPresenter::endSheet(QDialog *dialog, int result)
{
    // done() hides the dialog and emits finished, which calls the completion set in openForReal or
    // makes exec() return in runModal.
    if (dialog)
        dialog->done(result);
}

void HXSheetPresenter::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool HXSheetPresenter::hasResponder()
{
    return static_cast<bool>(responder());
}

QDialog *HXSheetPresenter::dialogAround(QWidget *content, const QString &objectName, const QString &title)
{
    auto *dialog = new QDialog(nullptr, Qt::Dialog);
    dialog->setObjectName(objectName);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    // The dialog has no parent yet; openForReal gives it one when there is a window. The layout
    // makes content a child of the dialog, so it is deleted with it.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return dialog;
}
