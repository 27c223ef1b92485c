/*
 * Reduces printer keywords to one common spelling for comparison and splits them into words for
 * display. The comparisons all rest on the folded form, which drops hyphens, underscores and case;
 * the display form instead uses those marks and changes of case to find word boundaries.
 */
#include "JWChoiceKeywords.h"

#include <QStringList>

namespace JWChoiceKeywords {

QString folded(const QString &keyword)
{
    QString out;
    out.reserve(keyword.size());
    for (const QChar c : keyword)
        if (c != u'-' && c != u'_')
            out.append(c.toLower());
    return out;
}

bool matches(const QString &a, const QString &b)
{
    // A null keyword means no choice, so two nulls do not match each other.
    if (a.isNull() || b.isNull())
        return false;
    return a.compare(b, Qt::CaseInsensitive) == 0 || folded(a) == folded(b);
}

bool hasWordPrefix(const QString &keyword, const QString &prefix)
{
    const QString k = folded(keyword), p = folded(prefix);
    // The strict size test demands something after the prefix: "photographic" does not have the
    // prefix "photographic-", though both fold to the same text.
    return !p.isEmpty() && k.size() > p.size() && k.startsWith(p);
}

bool hasWordSuffix(const QString &keyword, const QString &suffix)
{
    const QString k = folded(keyword), s = folded(suffix);
    return !s.isEmpty() && k.size() > s.size() && k.endsWith(s);
}

QString registryName(const QString &keyword)
{
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        const QChar c = keyword.at(i);
        if (c == u'-' || c == u'_' || c.isSpace()) {
            endWord();
            continue;
        }
        // For "na_4x6Photo" the underscore, both digit-letter meetings and the capital after the
        // digit end words, giving "Na 4 X 6 Photo". A run of capitals stays together, so "ABCTray"
        // remains one word.
        const QChar before = i > 0 ? keyword.at(i - 1) : QChar();
        // A word starts at a capital after a small letter and where letters and digits meet.
        if (!word.isEmpty()
            && ((c.isUpper() && before.isLower()) || (c.isDigit() != before.isDigit() && before.isLetterOrNumber())))
            endWord();
        word.append(c);
    }
    endWord();
    for (QString &w : words)
        w[0] = w[0].toUpper();
    return words.join(u' ');
}

} // namespace JWChoiceKeywords
