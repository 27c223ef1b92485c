// A push button with a target and action, a key equivalent with its modifier mask, and a title
// and enabled state that announce their changes (titleChanged, enabledChanged), so another button
// can follow them (bindTitleAndEnabledTo).
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QPushButton>
#include <QString>

class HXButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString keyEquivalent READ keyEquivalent WRITE setKeyEquivalent)
public:
    explicit HXButton(QWidget *parent = nullptr);
    explicit HXButton(const QString &title, QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title);

    // On click, target's action is called (a slot or Q_INVOKABLE method; given the button as
    // argument when it takes a QObject*).
    void setTarget(QObject *target) { m_target = target; }
    QObject *target() const { return m_target; }
    void setAction(const QByteArray &method) { m_action = method; }
    QByteArray action() const { return m_action; }

    // "\r" is Return, "\x1b" Escape, else the key of that character.
    QString keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString &key);
    Qt::KeyboardModifiers keyEquivalentModifierMask() const { return m_modifiers; }
    void setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask);

    // Makes this button follow source's enabled state from now on, and its title when source is
    // an HXButton (a plain button's title is copied once).
    void bindTitleAndEnabledTo(QAbstractButton *source);

public Q_SLOTS:
    // Clicks the button as a user would; the action of other buttons that target this one.
    void performClick(QObject *sender = nullptr);

Q_SIGNALS:
    void titleChanged(const QString &title);
    void enabledChanged(bool enabled);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendAction();
    void updateShortcut();

    QPointer<QObject> m_target;
    QByteArray m_action;
    QString m_keyEquivalent;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    QPointer<QAbstractButton> m_boundSource;
};
