/*
 * Ties a row's widgets to its pane: waking looks up the labels and the radio button, and a click
 * on that button is passed to the controller, if one is set.
 */
#include "JWPrintOptionView.h"

#include "JWPrintOptionController.h"

JWPrintOptionView::JWPrintOptionView(QWidget *parent) : QWidget(parent) {}

QObject *JWPrintOptionView::resolveOutletObject(const char *outlet) const
{
    const QString named = property(outlet).toString();
    const QString name = named.isEmpty() ? QString::fromLatin1(outlet) : named;
    if (QObject *o = findChild<QObject *>(name))
        return o;
    // Only an explicitly named outlet is searched for beyond this row; a default name could match
    // another row's widget.
    if (!named.isEmpty()) {
        // A named outlet may sit elsewhere in the description.
        const QWidget *top = this;
        while (top->parentWidget())
            top = top->parentWidget();
        // findChild skips the widget it is called on, so the top widget's own name is compared
        // first.
        if (top->objectName() == name)
            return const_cast<QWidget *>(top);
        return top->findChild<QObject *>(name);
    }
    return nullptr;
}

void JWPrintOptionView::setRadioButton(QAbstractButton *button)
{
    // Without this a replaced button would still trigger the row's click action.
    if (m_radioButton)
        disconnect(m_radioButton, nullptr, this, nullptr);
    m_radioButton = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this] { radioButtonClicked(m_radioButton); });
}

void JWPrintOptionView::awakeFromInterface()
{
    // An outlet already set through its setter is kept.
    if (!m_titleTextField)
        m_titleTextField = resolveOutlet<QLabel>("titleTextField");
    if (!m_summaryTextField)
        m_summaryTextField = resolveOutlet<QLabel>("summaryTextField");
    if (!m_radioButton)
        setRadioButton(resolveOutlet<QAbstractButton>("radioButton"));
}

void JWPrintOptionView::radioButtonClicked(QObject *)
{
    if (m_printOptionController)
        m_printOptionController->doClickAction(this);
}
