#include "JWChoiceKeywords.h"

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
    if (a.isNull() || b.isNull())
        return false;
    return a.compare(b, Qt::CaseInsensitive) == 0 || folded(a) == folded(b);
}

bool hasWordPrefix(const QString &keyword, const QString &prefix)
{
    const QString k = folded(keyword), p = folded(prefix);
    return !p.isEmpty() && k.size() > p.size() && k.startsWith(p);
}

bool hasWordSuffix(const QString &keyword, const QString &suffix)
{
    const QString k = folded(keyword), s = folded(suffix);
    return !s.isEmpty() && k.size() > s.size() && k.endsWith(s);
}

} // namespace JWChoiceKeywords
