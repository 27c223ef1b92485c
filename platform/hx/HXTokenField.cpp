/*
 * Edits a list of values shown as removable chips, with a line edit for typing after the last one.
 * m_tokens holds the values and m_tokenViews the chips in the same order; changes are made to
 * m_tokens and the chips are then rebuilt from it. Typed text becomes tokens at a separator, on
 * Return or when the focus leaves, passing through addEntries, where the delegate may convert and
 * filter it. A layout of its own wraps chips and editor over as many lines as the width needs.
 */
#include "HXTokenField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {
const QRegularExpression &separators()
{
    // Built once and shared. A "\r\n" pair splits into an extra empty part, which addEntries
    // drops.
    static const QRegularExpression re(QStringLiteral("[,;\\n\\r]"));
    return re;
}

// The least width left for typing after the last token before the typing moves to a line of its own.
constexpr int kEditorMinimumWidth = 60;

// A token's text: as wide as the whole text asks, and when the field cannot give it that much,
// cut with "…" and the whole text in the tool tip.
class TokenLabel : public QLabel {
public:
    TokenLabel(const QString &text, QWidget *parent) : QLabel(parent), m_fullText(text)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setText(text);
    }
    QString fullText() const { return m_fullText; }
    // Measures the full text, not the one shown: a label once cut would otherwise ask only for its
    // cut width and never grow back. An advance of 40.3 asks for 42 pixels before margins and
    // frame.
    QSize sizeHint() const override
    {
        // Whole pixels past the text's own (fractional) advance, so that it is never cut by rounding.
        const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText))) + 1;
        const QMargins m = contentsMargins();
        return {text + 2 * margin() + 2 * frameWidth() + m.left() + m.right(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cutting starts from the full text each time, so a wider label gets its letters back.
        const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width());
        // Setting a label's text asks for a new layout, so it is done only when the text changes.
        if (shown != text())
            setText(shown);
        const QString tip = shown == m_fullText ? QString() : m_fullText;
        setToolTip(tip);
        // The chip carries the tip as well, for a pointer resting beside the text.
        if (parentWidget())
            parentWidget()->setToolTip(tip);
    }

private:
    QString m_fullText;
};

} // namespace

// Lays the tokens out in reading order, each at its own width, onto as many lines as the field's
// width needs; the typing takes what is left of the last line. A token wider than the field is
// given the field's width (its text is then cut with "…").
class HXTokenFieldLayout : public QLayout {
public:
    HXTokenFieldLayout(QWidget *parent, QWidget *editor) : QLayout(parent), m_editor(editor) {}
    ~HXTokenFieldLayout() override
    {
        // QLayout does not delete its items, so the layout has to. Only the items go here; the
        // widgets belong to their parent.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    void insertWidget(int index, QWidget *widget)
    {
        // Gives the widget the layout's parent, which a bare item would not do.
        addChildWidget(widget);
        m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItem(widget));
        invalidate();
    }
    int count() const override { return int(m_items.size()); }
    // Null past the end is how Qt's own loops over a layout know to stop.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A trial run of the same code that places the items, so the height asked for and the height
    // used agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override
    {
        int width = 0;
        // The preferred width is everything on one line, with a spacing after each item. Chips of
        // 50 and 50 and the editor at 60, spaced by 3, give 53 + 53 + 63 = 169, and 175 with side
        // margins of 3.
        for (QLayoutItem *item : m_items)
            width += (item->widget() == m_editor ? kEditorMinimumWidth : item->sizeHint().width()) + spacing();
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), lineHeight() + m.top() + m.bottom()};
    }
    QSize minimumSize() const override
    {
        const QMargins m = contentsMargins();
        // One line at the least; the height of further lines comes from heightForWidth.
        return {kEditorMinimumWidth + m.left() + m.right(), lineHeight() + m.top() + m.bottom()};
    }

private:
    int lineHeight() const
    {
        // The tallest item sets the height of every line, so chips and editor line up.
        int height = 0;
        for (QLayoutItem *item : m_items)
            height = std::max(height, item->sizeHint().height());
        return height;
    }
    // Places the items in rect (when place is set) and answers the height they take.
    int arrange(const QRect &rect, bool place) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.marginsRemoved(m);
        const int line = lineHeight();
        int x = area.x(), y = area.y();
        for (QLayoutItem *item : m_items) {
            // Hidden widgets take neither room nor spacing.
            if (item->isEmpty())
                continue;
            const bool typing = item->widget() == m_editor;
            // QRect::right() is the last pixel inside, hence the + 1. In a field 200 wide with
            // side margins of 3 the area runs from 3 to 197. After two chips of 80, x is 169, only
            // 28 pixels are left, and the editor asks for its minimum of 60.
            int width = typing ? std::max(kEditorMinimumWidth, area.right() + 1 - x)
                               : std::min(item->sizeHint().width(), area.width());
            // Here 169 + 60 passes 197, so the editor moves to the next line and takes all 194
            // pixels. The first item of a line never wraps, or a token as wide as the field would
            // leave an empty line above it.
            if (x > area.x() && x + width > area.right() + 1) {
                x = area.x();
                y += line + spacing();
                if (typing)
                    width = area.width();
            }
            if (place)
                item->setGeometry(QRect(x, y, std::max(0, width), line));
            x += width + spacing();
        }
        // y already includes the top margin. Two lines of 20 with a spacing of 3 and margins of 2
        // give 25 + 20 + 2 = 47.
        return y + line - rect.y() + m.bottom();
    }

    QWidget *m_editor;
    QList<QLayoutItem *> m_items;
};

HXTokenField::HXTokenField(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("tokenFieldEditor"));
    m_editor->setFrame(false);
    // The filter sees the editor's focus changes and keys before the editor does.
    m_editor->installEventFilter(this);
    m_layout = new HXTokenFieldLayout(this, m_editor);
    m_layout->setContentsMargins(3, 2, 3, 2);
    m_layout->setSpacing(3);
    // The editor is the first item; chips are inserted in front of it, so it stays last.
    m_layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    // textEdited reports only the user's edits, so the setText and clear calls in this class do
    // not come back here.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A separator typed or pasted ends the entries before it.
        if (text.contains(separators())) {
            QStringList parts = text.split(separators());
            // What follows the last separator is still being typed: "ann, bo" makes a token of
            // "ann" and leaves " bo" in the editor.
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
    // Existing tokens may read differently or change validity under the new delegate.
    rebuildTokens();
}

QString HXTokenField::displayFor(const QVariant &object) const
{
    return m_delegate.displayString ? m_delegate.displayString(object) : object.toString();
}

void HXTokenField::setObjectValue(const QVariantList &objects)
{
    // Replaces the tokens without textDidChange and leaves text still being typed alone.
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
        // Without an isValid callback no token is marked.
        const bool invalid = m_delegate.isValid && !m_delegate.isValid(m_tokens.at(i));
        view->setProperty("invalid", invalid);
        // The chip alone wears the border: its text is a frame too and would get one of its own.
        view->setStyleSheet(invalid ? QStringLiteral("QFrame#token { border: 1px solid #c0392b; border-radius: 8px; background: #fdecea; }")
                                    : QStringLiteral("QFrame#token { border: 1px solid palette(mid); border-radius: 8px; background: palette(button); }"));
    }
}

// Makes one chip for each token afresh, which keeps chip i standing for token i.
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
        auto *label = new TokenLabel(displayFor(m_tokens.at(i)), chip);
        label->setObjectName(QStringLiteral("tokenText"));
        chipLayout->addWidget(label);
        auto *remove = new QToolButton(chip);
        remove->setText(QStringLiteral("×"));
        remove->setAutoRaise(true);
        // Taking the focus would end editing and turn half-typed text into a token before the
        // click is handled.
        remove->setFocusPolicy(Qt::NoFocus);
        chipLayout->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, chip] {
            const int at = int(m_tokenViews.indexOf(chip));
            if (at >= 0)
                removeTokenAt(at);
        });
        // Position i puts the chip after the earlier ones and before the editor.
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
    // The delegate is told where the new tokens would go, which is after the existing ones. Its
    // answer replaces the list and may be shorter or empty.
    const int index = int(m_tokens.size());
    if (m_delegate.shouldAddObjects)
        objects = m_delegate.shouldAddObjects(objects, index);
    m_tokens.append(objects);
    rebuildTokens();
}

void HXTokenField::tokenizeTypedText()
{
    // Blank text is left in the editor and signals nothing.
    if (!m_editor || m_editor->text().trimmed().isEmpty())
        return;
    const QString text = m_editor->text();
    // Emptied before the delegate's callbacks run in addEntries, so the text is not there to be
    // turned into tokens twice.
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
    // Pending text becomes tokens first, so listeners to didEndEditing find it among them.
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
        // Loss of focus counts only while editing, so it does not report an end twice in a row.
        if (m_editing)
            endEditing();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return ends editing with the field still the one being edited.
            m_editing = true;
            // m_editing stays set after Return, so a later loss of focus runs endEditing and
            // signals the end again.
            tokenizeTypedText();
            Q_EMIT didEndEditing();
            // Return stops here; passed on, it could press the default button of a dialog around
            // the field.
            return true;
        }
        // With nothing left to erase, Backspace removes the last token: of three tokens, the one
        // at index 2.
        if (key->key() == Qt::Key_Backspace && m_editor->text().isEmpty() && !m_tokens.isEmpty()) {
            removeTokenAt(int(m_tokens.size()) - 1);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Focus events and other keys still reach the editor, which needs them for its cursor and
    // typing.
    return QFrame::eventFilter(watched, event);
}
