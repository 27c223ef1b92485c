// The orientation row: two radio buttons over the print info's paperOrientation (1 portrait,
// 2 landscape). It also follows the application's own orientation of the print info, and shows
// nothing for the reverse orientations (3, 4), which are set elsewhere.
#pragma once

#include "JWPrintOptionItemViewController.h"

#include <QAbstractButton>
#include <QPointer>

class JWOrientationController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWOrientationController(QObject *parent = nullptr);
    JWOrientationController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWOrientationController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWOrientation"); }

    void awakeFromInterface() override;
    // Observes only when the print info shows orientation.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    bool shouldBeShown() override;
    void doUpdate() override;
    // "Portrait" for 1; every other orientation, the reverse ones included, groups with its
    // direction ("Portrait" for reverse portrait too).
    QString summary() override;

    bool observingPrintInfo() const { return m_observingPrintInfo; }
    QAbstractButton *portraitRadioButton() const { return m_portraitRadioButton; }
    QAbstractButton *landscapeRadioButton() const { return m_landscapeRadioButton; }

public Q_SLOTS:
    void changeOrientationRadioButton(QObject *sender);

private:
    void hostOrientationDidChange();

    bool m_observingPrintInfo = false;
    QPointer<QAbstractButton> m_portraitRadioButton;
    QPointer<QAbstractButton> m_landscapeRadioButton;
};
