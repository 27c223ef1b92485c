// Keyword completion for the save accessory's keywords field: the field holds tokens separated
// by ","; while the user types a token, the known keywords that begin with it (ignoring case)
// are offered, each as the user's own letters followed by the rest of the keyword.
#pragma once

#include <QLineEdit>
#include "JWKeywordSource.h"
#include <QObject>
#include <QPointer>
#include <QStringList>

class QCompleter;
class QLineEdit;
class QStringListModel;

class JWTaggingController : public QObject {
    Q_OBJECT
public:
    enum TokenStyle { PlainTextTokenStyle = 1, RoundedTokenStyle = 2 };

    explicit JWTaggingController(QObject *parent = nullptr);
    ~JWTaggingController() override;

    // Serves that field: "," separates its tokens; completions pop up while typing.
    void setTokenField(QLineEdit *field);
    QLineEdit *tokenField() const { return m_tokenField; }

    // The keyword source, made on first use.
    JWKeywordSource *tagQuery();
    // The known keywords, cached until the source reports a change.
    QStringList allTags();
    // The field's tokens, trimmed.
    QStringList tags() const;

    QStringList tokenFieldCompletionsForSubstring(const QString &substring);
    static QString tokenFieldRepresentedObjectForEditingString(const QString &editing);
    static int tokenFieldStyleForRepresentedObject(const QString &object);

    QCompleter *completer() const { return m_completer; }

private:
    void _update();
    void textEdited(const QString &text);

    QPointer<QLineEdit> m_tokenField;
    QPointer<JWKeywordSource> m_tagQuery;
    QStringList m_allTags;
    bool m_haveTags = false;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_model = nullptr;
};
