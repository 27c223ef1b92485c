// A host application that prints the way a real one would: it brings up its printing system,
// opens the print panel (or the page-setup sheet) through the library's entry points, and on Print
// hands its document to CUPS with the chosen settings. Without a display it renders the panel to
// a PNG, presses Print itself, and prints what the panel wrote into its print info.
#include "DemoEnvironment.h"
#include "DemoPrintSystem.h"
#include "DemoWindow.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWPageSetupController.h"
#include "panel/JWPrintOptionsViewController.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXWindowController.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWTicket.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

namespace {
bool haveDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// Runs the event loop until `done` or the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// The job's settings as the panel left them, secrets left out.
QString settingsSummary(const std::shared_ptr<HXPrintInfo> &info)
{
    QVariantMap dict;
    JWTicketCreateDict(JWPrintSettingsGetTicket(info->JWPrintSettings()), &dict);
    QStringList lines;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        if (it.value().canConvert<QString>() && !it.key().contains(QLatin1String("assword")) &&
            !it.key().contains(QLatin1String("PIN"), Qt::CaseInsensitive))
            lines << QStringLiteral("  %1 = %2").arg(it.key(), it.value().toString());
    }
    return lines.join(QLatin1Char('\n'));
}
// Opens the layout pane as a user would and scrolls it into view, so the picture shows its rows.
void openLayoutPane(JWPrintPanelController *panel)
{
    auto *layout = qobject_cast<JWDisclosurePrintOptionController *>(panel->pane(JWPrintPanelController::Role::Layout));
    JWPrintOptionsViewController *options = panel->printOptionsViewController();
    if (!layout || !options || !options->printOptionsScrollView())
        return;
    layout->disclosureButtonClicked(layout->disclosureButton());
    waitFor([] { return false; }, 500);
    options->printOptionsScrollView()->ensureWidgetVisible(layout->view(), 0, 0);
    waitFor([] { return false; }, 200);
    // A picture has no scroll bar to move: the window grows until the whole column shows.
    if (QWidget *column = options->printOptionsScrollView()->widget()) {
        QWidget *window = panel->window();
        const int hidden = column->height() - options->printOptionsScrollView()->viewport()->height();
        if (window && hidden > 0) {
            window->resize(window->width(), window->height() + hidden);
            waitFor([] { return false; }, 300);
            // Scrolled no further than the layout pane needs: the two-sided row above stays in sight.
            options->printOptionsScrollView()->verticalScrollBar()->setValue(0);
            options->printOptionsScrollView()->ensureWidgetVisible(layout->view(), 0, 0);
            waitFor([] { return false; }, 100);
        }
    }
}
} // namespace

int main(int argc, char **argv)
{
    DemoSetUpLogging();
    DemoProvideRuntimeFolder();
    const bool headless = !haveDisplay();
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Run from the build tree, the panel's helper services are the ones built beside the demo.
    if (qEnvironmentVariableIsEmpty("FENDREL_SERVICES_DIR"))
        qputenv("FENDREL_SERVICES_DIR", FENDREL_BUILD_SERVICES_DIR);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fendrel-demo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption systemCups(QStringLiteral("system-cups"), QStringLiteral("Use the system's CUPS instead of a private scheduler."));
    QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Render to this PNG, press the sheet's default button, and quit."), QStringLiteral("file"));
    QCommandLineOption pageSetup(QStringLiteral("page-setup"), QStringLiteral("Open the page-setup sheet instead of the print panel."));
    QCommandLineOption printer(QStringLiteral("printer"), QStringLiteral("The queue the panel starts on."), QStringLiteral("queue"));
    parser.addOption(systemCups);
    parser.addOption(png);
    parser.addOption(pageSetup);
    parser.addOption(printer);
    parser.process(app);

    QTextStream out(stdout);
    DemoPrintSystem printing;
    QString description = QStringLiteral("the system's CUPS");
    if (!parser.isSet(systemCups)) {
        QString error;
        if (!printing.startPrivate(&error)) {
            QTextStream(stderr) << "fendrel-demo: " << error << Qt::endl;
            return 1;
        }
        description = QStringLiteral("private scheduler in %1").arg(printing.folder());
    }
    // The panel starts on the user's default printer; in the private system, make that the
    // driverless two-sided colour printer (its HOME is private, so nothing of the real user's changes).
    const QString startQueue = parser.isSet(printer) ? parser.value(printer)
                                                     : (printing.isPrivate() ? QStringLiteral("fendrel_ipp") : QString());
    FendrelBundle();

    DemoWindow window(description);
    bool defaultSet = startQueue.isEmpty();
    if (!startQueue.isEmpty())
        window.makeDefaultPrinter(startQueue, [&defaultSet] { defaultSet = true; });
    window.reloadPrinters();
    window.show();
    const QString pngPath = parser.isSet(png) ? parser.value(png) : (headless ? QStringLiteral("fendrel-demo.png") : QString());
    if (pngPath.isEmpty())
        return app.exec();

    // Without a display: show the sheet, picture it, press its default button, report. The sheet
    // starts on the default printer: the one just made so, once the scheduler has it.
    waitFor([&defaultSet] { return defaultSet; }, 15000);
    int code = -1;
    QString result;
    HXWindowController *sheet = nullptr;
    if (parser.isSet(pageSetup)) {
        sheet = window.openPageSetup([&](int c) { code = c; result = QStringLiteral("Page setup ended with %1").arg(c); });
    } else {
        sheet = window.openPrintPanel([&](int c, const QString &r) { code = c; result = r; });
    }
    if (!sheet || !sheet->window()) {
        out << "The sheet could not be opened." << Qt::endl;
        return 1;
    }
    waitFor([] { return false; }, 1500); // let the printer list, preview and panes settle
    if (auto *panel = qobject_cast<JWPrintPanelController *>(sheet))
        openLayoutPane(panel);
    const bool saved = sheet->window()->grab().save(pngPath);
    out << (saved ? QStringLiteral("Rendered the %1 to %2").arg(parser.isSet(pageSetup) ? QStringLiteral("page-setup sheet") : QStringLiteral("print panel"), pngPath)
                  : QStringLiteral("Could not write %1").arg(pngPath)) << Qt::endl;
    if (auto *panel = qobject_cast<JWPrintPanelController *>(sheet)) {
        if (auto current = window.printInfo()->currentPrinter())
            out << "The panel chose " << current->printerID() << Qt::endl;
        panel->printButtonClicked();
    } else {
        if (auto *setup = qobject_cast<JWPageSetupController *>(sheet))
            setup->OKButtonClicked();
    }
    if (!waitFor([&] { return code >= 0 && !result.isEmpty(); }, 60000))
        out << "The sheet did not end." << Qt::endl;
    out << result << Qt::endl;
    out << "Print settings written by the panel:\n" << settingsSummary(window.printInfo()) << Qt::endl;
    return saved && code >= 0 ? 0 : 1;
}
