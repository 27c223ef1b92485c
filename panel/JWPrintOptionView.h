// Option row views, made only from interface descriptions. Their outlets are bound when the
// description wakes: each outlet is the widget named by the row's dynamic property of the
// outlet's name, else the descendant of that objectName ("titleTextField", "summaryTextField",
// "radioButton"). printOptionController is the pane whose description holds the row (the
// innermost one), set by that pane when it wakes.
#pragma once

#include "platform/hx/HXInterfaceAwakable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "JWPrintOptionController.h"


class JWPrintOptionView : public QWidget, public HXInterfaceAwakable {
    Q_OBJECT
public:
    explicit JWPrintOptionView(QWidget *parent = nullptr);

    QLabel *titleTextField() const { return m_titleTextField; }
    void setTitleTextField(QLabel *field) { m_titleTextField = field; }
    QLabel *summaryTextField() const { return m_summaryTextField; }
    void setSummaryTextField(QLabel *field) { m_summaryTextField = field; }
    QAbstractButton *radioButton() const { return m_radioButton; }
    void setRadioButton(QAbstractButton *button);
    JWPrintOptionController *printOptionController() const { return m_printOptionController; }
    void setPrintOptionController(JWPrintOptionController *controller) { m_printOptionController = controller; }

    void awakeFromInterface() override;

public Q_SLOTS:
    // Sends doClickAction with this row view to the row's controller.
    void radioButtonClicked(QObject *sender = nullptr);

protected:
    // The widget an outlet names (see the header comment), of type T; null when there is none.
    template <class T>
    T *resolveOutlet(const char *outlet) const
    {
        return qobject_cast<T *>(resolveOutletObject(outlet));
    }

private:
    QObject *resolveOutletObject(const char *outlet) const;

    QPointer<QLabel> m_titleTextField;
    QPointer<QLabel> m_summaryTextField;
    QPointer<QAbstractButton> m_radioButton;
    QPointer<JWPrintOptionController> m_printOptionController;
};
