// Collects the dialog-extension log lines written while it is alive.
#pragma once

#include <QLoggingCategory>
#include <QStringList>

struct LogCapture {
    static inline QStringList *lines = nullptr;
    QStringList captured;
    QtMessageHandler previous;
    LogCapture()
    {
        lines = &captured;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            if (lines && ctx.category && QLatin1String(ctx.category) == QLatin1String("fendrel.printing.extensions"))
                *lines << msg;
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
};
