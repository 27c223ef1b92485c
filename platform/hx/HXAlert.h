// An alert's content, as the presenter shows it and as a test's scripted responder sees it.
#pragma once

#include <QString>
#include <QStringList>

// Responses: the alert's buttons answer 1000, 1001, 1002, ... in the order they were added.
enum : int {
    HXModalResponseCancel = 0,
    HXModalResponseOK = 1,
    HXAlertFirstButtonReturn = 1000,
    HXAlertSecondButtonReturn = 1001,
    HXAlertThirdButtonReturn = 1002,
};

struct HXAlert {
    enum class Style { Warning, Informational, Critical };

    QString messageText;
    QString informativeText;
    QStringList buttons;        // none: one "OK" button (answers 1000)
    QString iconName;           // a theme/symbol icon name; empty: the style's standard icon
    Style style = Style::Warning;
    bool showsHelp = false;
    QString helpAnchor;

    void addButtonWithTitle(const QString &title) { buttons << title; }
};
