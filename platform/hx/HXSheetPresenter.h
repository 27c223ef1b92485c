// Dialogs shown as window-modal sheets or application-modal windows, through one presenter so
// that tests can answer them. The real presenter opens the dialog (QDialog::open with window
// modality) and reports its result code when it finishes.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class HXSheetPresenter {
public:
    enum class Mode { Modal, Sheet };
    // A responder answers a dialog with a result code, after doing to the dialog what the test
    // needs (fill fields). kHXSheetShowForReal lets the dialog open for real, so the test can
    // drive its widgets and end it with endSheet.
    using Responder = std::function<int(QDialog *dialog, Mode mode, QWidget *window)>;
    using Completion = std::function<void(int result)>;
    static constexpr int kShowForReal = -0x7fff;

    // Shows dialog as a sheet on window and returns at once; completion gets the result code.
    static void beginSheet(QDialog *dialog, QWidget *window, Completion completion);
    // Runs dialog application-modally and returns its result code.
    static int runModal(QDialog *dialog);
    // Ends a sheet or modal run with the code.
    static void endSheet(QDialog *dialog, int result);

    // A window of its own for a sheet's content: no margins around it, the content's owner
    // becomes the window.
    static QDialog *dialogAround(QWidget *content, const QString &objectName, const QString &title = {});

    static void setResponder(Responder responder);
    static bool hasResponder();
};
