// A host application that prints the way a real one would: it brings up its printing system and
// shows what the print panel will work with. Without a display it renders its window to a PNG.
#include "DemoPrintSystem.h"
#include "DemoWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>
#include <QElapsedTimer>
#include <cstdio>

namespace {
bool haveDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char **argv)
{
    const bool headless = !haveDisplay();
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fendrel-demo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption systemCups(QStringLiteral("system-cups"), QStringLiteral("Use the system's CUPS instead of a private scheduler."));
    QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Render the window to this PNG and quit."), QStringLiteral("file"));
    parser.addOption(systemCups);
    parser.addOption(png);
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

    DemoWindow window(description);
    window.reloadPrinters();
    const QString pngPath = parser.isSet(png) ? parser.value(png) : (headless ? QStringLiteral("fendrel-demo.png") : QString());
    if (!pngPath.isEmpty()) {
        window.show();
        QApplication::processEvents();
        const bool saved = window.grab().save(pngPath);
        if (printing.isPrivate()) {
            // Show the whole road once: the document goes to a real queue of the private scheduler.
            bool finished = false;
            window.printDocument(QStringLiteral("fendrel_mono"), [&](int jobID, const QString &error) {
                out << (error.isEmpty() ? QStringLiteral("Printed the demo document to fendrel_mono as job %1").arg(jobID)
                                        : QStringLiteral("Printing to fendrel_mono failed: %1").arg(error)) << Qt::endl;
                finished = true;
            });
            QElapsedTimer waited;
            waited.start();
            while (!finished && waited.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        out << window.report() << Qt::endl;
        out << (saved ? QStringLiteral("Rendered the demo window to %1").arg(pngPath)
                      : QStringLiteral("Could not write %1").arg(pngPath)) << Qt::endl;
        return saved ? 0 : 1;
    }
    window.show();
    return app.exec();
}
