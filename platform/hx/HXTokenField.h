// A token field: a text field whose content is a row of tokens (each a represented object shown
// by its display text) followed by the text being typed. Typing a separator (comma, semicolon or
// newline), pressing Return or leaving the field turns the typed text into tokens; a pasted list
// becomes one token per entry. Tokens wrap onto further lines as the field's width needs.
// Backspace in empty text removes the last token; each token also has its own remove button. A
// token the delegate reports as not valid is marked.
//
// The delegate is a set of functions, each optional:
//  - displayString / editingString: the text shown for a represented object (default: the
//    object as a string);
//  - representedObject: the object made for a typed entry (default: the text itself);
//  - shouldAddObjects: the objects actually added at an index (default: all of them);
//  - isValid: whether a token is marked as valid (default: yes).
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

class HXTokenFieldLayout;
class QLineEdit;

class HXTokenField : public QFrame {
    Q_OBJECT
public:
    struct Delegate {
        std::function<QString(const QVariant &)> displayString;
        std::function<QString(const QVariant &)> editingString;
        std::function<QVariant(const QString &)> representedObject;
        std::function<QVariantList(const QVariantList &objects, int index)> shouldAddObjects;
        std::function<bool(const QVariant &)> isValid;
    };

    explicit HXTokenField(QWidget *parent = nullptr);
    ~HXTokenField() override;

    void setDelegate(Delegate delegate);

    // The tokens' represented objects, in order (the text being typed is not part of it).
    QVariantList objectValue() const { return m_tokens; }
    // Replaces every token; the typed text is kept.
    void setObjectValue(const QVariantList &objects);
    int tokenCount() const { return int(m_tokens.size()); }
    // The display texts of the tokens, in order.
    QStringList tokenTexts() const;
    // Whether the token at index is marked as not valid.
    bool isTokenMarkedInvalid(int index) const;
    // Marks the tokens again (after what the delegate's isValid answers has changed).
    void refreshTokenMarks();

    // The text being typed after the tokens.
    QLineEdit *editor() const { return m_editor; }
    // Whether the field is being edited (it has the keyboard focus or Return was pressed in it).
    bool isEditing() const { return m_editing; }
    // Turns the typed text into tokens now.
    void tokenizeTypedText();
    // Removes the token at index (as its remove button does).
    void removeTokenAt(int index);
    // Selects the typed text (and keeps the focus in the field).
    void selectText();
    // Ends editing as leaving the field does: the typed text becomes tokens, then didEndEditing.
    void endEditing();

Q_SIGNALS:
    // Every change of the content: typing, tokens added or removed.
    void textDidChange();
    // Editing ended: Return, or the field lost the keyboard focus.
    void didEndEditing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addEntries(const QStringList &entries);
    void rebuildTokens();
    QString displayFor(const QVariant &object) const;

    Delegate m_delegate;
    QVariantList m_tokens;
    HXTokenFieldLayout *m_layout = nullptr;
    QPointer<QLineEdit> m_editor;
    QList<QPointer<QWidget>> m_tokenViews;
    bool m_editing = false;
};
