// A booklet switch row for descriptions that want booklet printing as a switch of its own (the
// layout pane offers it in its pages-per-sheet pop-up instead). Shown for a driverless network
// printer that prints two-sided; a change to any other printer turns booklet printing off.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

class JWBookletViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWBookletViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    bool shouldBeShown() override;
    void doUpdate() override;
    QString summary() override;

    QCheckBox *bookletSwitch() const { return m_bookletSwitch; }

public Q_SLOTS:
    void changeBookletStyleSwitch(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("currentPrinter"), QStringLiteral("bookletStyle")}; }
    void observeValueForKeyPath(const QString &key) override;

private:
    QPointer<QCheckBox> m_bookletSwitch;
};
