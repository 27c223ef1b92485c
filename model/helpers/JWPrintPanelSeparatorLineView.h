// The view of a separator row between panes.
#pragma once

#include <QWidget>

class JWPrintPanelSeparatorLineView : public QWidget {
    Q_OBJECT
public:
    explicit JWPrintPanelSeparatorLineView(QWidget *parent = nullptr);
};
