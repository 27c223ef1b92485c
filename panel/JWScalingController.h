// The scale row: a percentage field (JWScalingTextField with a JWScalingFormatter) and a stepper
// over the print info's paperScaling. Not editing, the field shows the percent-style text;
// while editing (from the moment it has focus, or after Return) it shows the bare whole number.
// A value outside the formatter's bounds is refused with an alert and the scale goes back to 100.
#pragma once

#include "JWPrintOptionItemViewController.h"
#include "JWScalingTextField.h"

#include <QPointer>
#include <QSpinBox>

class JWScalingFormatter;

class JWScalingController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWScalingController(QObject *parent = nullptr);
    JWScalingController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWScalingController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWScaling"); }

    void awakeFromInterface() override;
    // Observes and registers only when the print info shows scale.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    bool shouldBeShown() override;
    bool shouldAllowPrint() override;
    // "%@ Scaling" with the field's text.
    QString summary() override;
    void doUpdate() override;

    // Checks the field (without its percent signs) against the formatter's bounds and writes a
    // valid, changed value; out of range: the alert, then the reset.
    bool validateScalingPercentage(bool allowEmpty);
    void resetScaleValue();

    bool showPercentSign() const { return m_showPercentSign; }
    bool observingPrintInfo() const { return m_observingPrintInfo; }
    JWScalingTextField *scalingTextField() const { return m_scalingTextField; }
    QSpinBox *scalingStepper() const { return m_scalingStepper; }

public Q_SLOTS:
    void scalingStepperSelected(QObject *sender = nullptr);
    void scaleTextDidChange();
    void scaleDidBeginEditing();
    void scaleDidEndEditing();
    void scalingEnterKeyPressed();

private:
    JWScalingFormatter *formatter() const;

    bool m_showPercentSign = false;
    bool m_observingPrintInfo = false;
    bool m_updating = false;
    QPointer<JWScalingTextField> m_scalingTextField;
    QPointer<QSpinBox> m_scalingStepper;
};
