// Collects the log lines of one category tree (the dialog extensions' by default) written while
// it is alive.
#pragma once

#include <QLoggingCategory>
#include <QStringList>

struct LogCapture {
    static inline QStringList *lines = nullptr;
    static inline const char *tree = nullptr;
    QStringList captured;
    QtMessageHandler previous;
    explicit LogCapture(const char *categoryTree = "fendrel.printing.extensions")
    {
        lines = &captured;
        tree = categoryTree;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            if (lines && ctx.category && QByteArray(ctx.category).startsWith(tree))
                *lines << msg;
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
};
