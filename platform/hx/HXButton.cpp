/*
 * Turns a click into a call on another object, and lets one button follow another. A click by
 * mouse, shortcut or performClick reaches sendAction through the clicked signal, and the target's
 * method is looked up there by name. Both key setters end in updateShortcut, so their order does
 * not matter. A bound button follows its source by an event filter for the enabled state and by a
 * signal for the title.
 */
#include "HXButton.h"

#include <QEvent>
#include <QKeySequence>
#include <QMetaMethod>

HXButton::HXButton(QWidget *parent) : HXButton(QString(), parent) {}

HXButton::HXButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    connect(this, &QAbstractButton::clicked, this, &HXButton::sendAction);
}

void HXButton::setTitle(const QString &title)
{
    // Staying silent on an equal title also ends the loop when two buttons follow each other.
    if (title == text())
        return;
    setText(title);
    // A new text replaces the shortcut with its mnemonic: the key equivalent stays.
    if (!m_keyEquivalent.isEmpty())
        updateShortcut();
    Q_EMIT titleChanged(title);
}

void HXButton::setKeyEquivalent(const QString &key)
{
    m_keyEquivalent = key;
    updateShortcut();
}

void HXButton::setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask)
{
    m_modifiers = mask;
    updateShortcut();
}

void HXButton::updateShortcut()
{
    if (m_keyEquivalent.isEmpty()) {
        setShortcut(QKeySequence());
        return;
    }
    // The first character decides: "s" with ControlModifier becomes "S", then Key_S, and the
    // shortcut is Ctrl+S.
    int key = 0;
    if (m_keyEquivalent == u"\r" || m_keyEquivalent == u"\n")
        key = Qt::Key_Return;
    else if (m_keyEquivalent == u"\x1b")
        key = Qt::Key_Escape;
    else
        key = QKeySequence(m_keyEquivalent.left(1).toUpper())[0].key();
    setShortcut(QKeySequence(QKeyCombination(m_modifiers, Qt::Key(key))));
}

void HXButton::performClick(QObject *)
{
    click();
}

void HXButton::sendAction()
{
    if (!m_target || m_action.isEmpty())
        return;
    const QMetaObject *mo = m_target->metaObject();
    // The form that takes the sender wins: action "save" is looked up as save(QObject*), then as
    // save(). If neither exists, nothing is called.
    int index = mo->indexOfMethod(QMetaObject::normalizedSignature(m_action + "(QObject*)"));
    if (index >= 0) {
        mo->method(index).invoke(m_target.data(), Qt::DirectConnection, Q_ARG(QObject *, this));
        return;
    }
    QByteArray action = m_action;
    // A plain button's own "performClick" is its click slot.
    if (action == "performClick" && !qobject_cast<HXButton *>(m_target.data()) && qobject_cast<QAbstractButton *>(m_target.data()))
        action = "click";
    index = mo->indexOfMethod(QMetaObject::normalizedSignature(action + "()"));
    if (index >= 0)
        mo->method(index).invoke(m_target.data(), Qt::DirectConnection);
}

void HXButton::bindTitleAndEnabledTo(QAbstractButton *source)
{
    // The former source is let go first, or its changes would still reach this button. A null
    // source just ends the binding; title and state stay as they are.
    if (m_boundSource)
        m_boundSource->removeEventFilter(this);
    if (auto *hx = qobject_cast<HXButton *>(m_boundSource.data()))
        disconnect(hx, &HXButton::titleChanged, this, nullptr);
    m_boundSource = source;
    if (!source)
        return;
    setEnabled(source->isEnabled());
    setTitle(source->text());
    source->installEventFilter(this);
    if (auto *hx = qobject_cast<HXButton *>(source))
        connect(hx, &HXButton::titleChanged, this, &HXButton::setTitle);
}

void HXButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Qt also sends this when a parent is enabled or disabled, so followers hear of inherited
    // changes too.
    if (event->type() == QEvent::EnabledChange)
        Q_EMIT enabledChanged(isEnabled());
}

bool HXButton::eventFilter(QObject *watched, QEvent *event)
{
    // The event first: comparing with the QPointer casts the watched object, which while it is
    // being destroyed is no longer a button.
    if (event->type() == QEvent::EnabledChange && watched == m_boundSource)
        setEnabled(m_boundSource->isEnabled());
    return QPushButton::eventFilter(watched, event);
}
