/*
 * Offers keyword completions for the last token of a comma-separated line edit. Each user edit
 * reaches textEdited, which matches the text after the last comma against the cached keywords and
 * hands the completer whole lines, so a chosen one can replace the entire field. The cache is
 * filled on demand and dropped by _update when the source reports a change.
 */
#include "JWTaggingController.h"
#include "JWKeywordSource.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>

namespace {
// Other white space stays, unlike with QString::trimmed.
QString trimSpacesAndTabs(const QString &s)
{
    int begin = 0, end = int(s.size());
    while (begin < end && (s[begin] == u' ' || s[begin] == u'\t'))
        ++begin;
    while (end > begin && (s[end - 1] == u' ' || s[end - 1] == u'\t'))
        --end;
    return s.mid(begin, end - begin);
}
} // namespace

JWTaggingController::JWTaggingController(QObject *parent) : QObject(parent)
{
    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    // The list is already the completions: the completer must not filter them again.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    tagQuery();
}

JWTaggingController::~JWTaggingController() = default;

void JWTaggingController::setTokenField(QLineEdit *field)
{
    if (m_tokenField)
        disconnect(m_tokenField, nullptr, this, nullptr);
    m_tokenField = field;
    if (!field)
        return;
    m_completer->setWidget(field);
    // textEdited is sent for the user's typing but not for setText, so taking a completion does
    // not start another one.
    connect(field, &QLineEdit::textEdited, this, &JWTaggingController::textEdited);
    // A completer attached by setWidget does not fill in the field itself, so the chosen line is
    // set here.
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), field, [field](const QString &line) {
        field->setText(line);
    });
}

JWKeywordSource *JWTaggingController::tagQuery()
{
    if (!m_tagQuery) {
        m_tagQuery = JWMakeKeywordSource(this);
        if (m_tagQuery)
            connect(m_tagQuery, &JWKeywordSource::keywordsChanged, this, &JWTaggingController::_update);
    }
    return m_tagQuery;
}

void JWTaggingController::_update()
{
    m_allTags.clear();
    m_haveTags = false;
}

QStringList JWTaggingController::allTags()
{
    // A separate flag, because an empty list is a valid answer that need not be asked for again.
    if (!m_haveTags) {
        JWKeywordSource *source = tagQuery();
        m_allTags = source ? source->allKeywords() : QStringList();
        m_haveTags = true;
    }
    return m_allTags;
}

QStringList JWTaggingController::tags() const
{
    QStringList out;
    if (!m_tokenField)
        return out;
    // Empty parts are kept: "a,,b" gives three tokens, and an empty field gives one empty token.
    for (const QString &t : m_tokenField->text().split(u','))
        out << tokenFieldRepresentedObjectForEditingString(t);
    return out;
}

QStringList JWTaggingController::tokenFieldCompletionsForSubstring(const QString &substring)
{
    const QString trimmed = substring.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList out;
    for (const QString &keyword : allTags())
        if (keyword.startsWith(trimmed, Qt::CaseInsensitive))
            out << substring + keyword.mid(trimmed.size());
    std::sort(out.begin(), out.end());
    return out;
}

QString JWTaggingController::tokenFieldRepresentedObjectForEditingString(const QString &editing)
{
    return trimSpacesAndTabs(editing);
}

int JWTaggingController::tokenFieldStyleForRepresentedObject(const QString &object)
{
    return object.isEmpty() ? PlainTextTokenStyle : RoundedTokenStyle;
}

void JWTaggingController::textEdited(const QString &text)
{
    // Only the token under construction (after the last ",") is completed.
    const int cut = int(text.lastIndexOf(u',')) + 1;
    // For "blue, re" cut is 5, the head "blue," and the offered line "blue, red". Without a comma
    // cut is 0 and the head empty.
    const QString head = text.left(cut);
    const QStringList completions = tokenFieldCompletionsForSubstring(text.mid(cut));
    QStringList lines;
    for (const QString &c : completions)
        lines << head + c;
    m_model->setStringList(lines);
    if (lines.isEmpty())
        m_completer->popup()->hide();
    else
        m_completer->complete();
}
