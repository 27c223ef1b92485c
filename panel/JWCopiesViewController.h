// The copies row: a whole-number field and a stepper over the print info's numCopies. A typed
// value outside 1 to 9999 is refused with an alert (while typing, when editing ends and in the
// print check) and the copies go back to 1 when the alert is dismissed. The stepper writes its
// value directly. Shown or hidden by its host (the panel's option flags), never by itself.
#pragma once

#include "JWPrintOptionItemViewController.h"

#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

class JWCopiesViewController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWCopiesViewController(QObject *parent = nullptr);
    JWCopiesViewController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWCopiesViewController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWCopies"); }

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    bool shouldAllowPrint() override;
    void awakeFromInterface() override;

    // Checks the field (an empty one passes only with allowEmpty) and writes a valid, changed
    // value; out of range: the alert, then the reset. Answers whether the value was valid.
    bool validateCopies(bool allowEmpty);
    void resetCopiesValue();
    // The print check of a hidden row: nobody can correct a field they cannot see, so the
    // print info's count is brought into range instead of refused.
    void bringCopiesIntoRange();

    QLineEdit *copiesTextField() const { return m_copiesTextField; }
    QSpinBox *copiesStepper() const { return m_copiesStepper; }

public Q_SLOTS:
    void copiesStepperSelected(QObject *sender = nullptr);
    void copiesTextDidChange();
    void copiesDidEndEditing();

private:
    QPointer<QLineEdit> m_copiesTextField;
    QPointer<QSpinBox> m_copiesStepper;
    bool m_updating = false;
};
