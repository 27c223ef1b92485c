#include "HXTokenField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace {
const QRegularExpression &separators()
{
    static const QRegularExpression re(QStringLiteral("[,;\\n\\r]"));
    return re;
}
} // namespace

HXTokenField::HXTokenField(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(3, 2, 3, 2);
    m_layout->setSpacing(3);
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("tokenFieldEditor"));
    m_editor->setFrame(false);
    m_editor->installEventFilter(this);
    m_layout->addWidget(m_editor, 1);
    setFocusProxy(m_editor);
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A separator typed or pasted ends the entries before it.
        if (text.contains(separators())) {
            QStringList parts = text.split(separators());
            const QString rest = parts.takeLast();
            m_editor->setText(rest.trimmed().isEmpty() ? QString() : rest);
            addEntries(parts);
        }
        Q_EMIT textDidChange();
    });
}

HXTokenField::~HXTokenField() = default;

void HXTokenField::setDelegate(Delegate delegate)
{
    m_delegate = std::move(delegate);
    rebuildTokens();
}

QString HXTokenField::displayFor(const QVariant &object) const
{
    return m_delegate.displayString ? m_delegate.displayString(object) : object.toString();
}

void HXTokenField::setObjectValue(const QVariantList &objects)
{
    m_tokens = objects;
    rebuildTokens();
}

QStringList HXTokenField::tokenTexts() const
{
    QStringList texts;
    for (const QVariant &t : m_tokens)
        texts << displayFor(t);
    return texts;
}

bool HXTokenField::isTokenMarkedInvalid(int index) const
{
    if (index < 0 || index >= m_tokenViews.size() || !m_tokenViews.at(index))
        return false;
    return m_tokenViews.at(index)->property("invalid").toBool();
}

void HXTokenField::refreshTokenMarks()
{
    for (int i = 0; i < m_tokenViews.size() && i < m_tokens.size(); ++i) {
        QWidget *view = m_tokenViews.at(i);
        if (!view)
            continue;
        const bool invalid = m_delegate.isValid && !m_delegate.isValid(m_tokens.at(i));
        view->setProperty("invalid", invalid);
        view->setStyleSheet(invalid ? QStringLiteral("QFrame { border: 1px solid #c0392b; border-radius: 8px; background: #fdecea; }")
                                    : QStringLiteral("QFrame { border: 1px solid palette(mid); border-radius: 8px; background: palette(button); }"));
    }
}

void HXTokenField::rebuildTokens()
{
    for (const QPointer<QWidget> &view : std::as_const(m_tokenViews))
        delete view.data();
    m_tokenViews.clear();
    for (int i = 0; i < m_tokens.size(); ++i) {
        auto *chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("token"));
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(6, 0, 2, 0);
        chipLayout->setSpacing(2);
        auto *label = new QLabel(displayFor(m_tokens.at(i)), chip);
        chipLayout->addWidget(label);
        auto *remove = new QToolButton(chip);
        remove->setText(QStringLiteral("×"));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        chipLayout->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, chip] {
            const int at = int(m_tokenViews.indexOf(chip));
            if (at >= 0)
                removeTokenAt(at);
        });
        m_layout->insertWidget(i, chip);
        m_tokenViews.append(chip);
    }
    refreshTokenMarks();
}

void HXTokenField::addEntries(const QStringList &entries)
{
    QVariantList objects;
    for (const QString &entry : entries) {
        const QString text = entry.trimmed();
        if (text.isEmpty())
            continue;
        objects << (m_delegate.representedObject ? m_delegate.representedObject(text) : QVariant(text));
    }
    if (objects.isEmpty())
        return;
    const int index = int(m_tokens.size());
    if (m_delegate.shouldAddObjects)
        objects = m_delegate.shouldAddObjects(objects, index);
    m_tokens.append(objects);
    rebuildTokens();
}

void HXTokenField::tokenizeTypedText()
{
    if (!m_editor || m_editor->text().trimmed().isEmpty())
        return;
    const QString text = m_editor->text();
    m_editor->clear();
    addEntries(text.split(separators()));
    Q_EMIT textDidChange();
}

void HXTokenField::removeTokenAt(int index)
{
    if (index < 0 || index >= m_tokens.size())
        return;
    m_tokens.removeAt(index);
    rebuildTokens();
    Q_EMIT textDidChange();
}

void HXTokenField::selectText()
{
    if (!m_editor)
        return;
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

void HXTokenField::endEditing()
{
    tokenizeTypedText();
    // Those told of the end still see the field as the one being edited.
    Q_EMIT didEndEditing();
    m_editing = false;
}

bool HXTokenField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_editing = true;
        break;
    case QEvent::FocusOut:
        if (m_editing)
            endEditing();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return ends editing with the field still the one being edited.
            m_editing = true;
            tokenizeTypedText();
            Q_EMIT didEndEditing();
            return true;
        }
        if (key->key() == Qt::Key_Backspace && m_editor->text().isEmpty() && !m_tokens.isEmpty()) {
            removeTokenAt(int(m_tokens.size()) - 1);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
