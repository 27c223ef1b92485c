/*
 * Remembers the tags given to saved documents in a JSON file and offers them as keyword
 * completions. noteKeywordsUsed moves the trimmed tags to the end of the stored list and emits
 * keywordsChanged; allKeywords reads the list back without blanks or repeats. JWMakeKeywordSource
 * creates this source unless a factory has been set.
 */
#include "JWKeywordSource.h"

#include "platform/printing/JWStore.h"

#include <QSet>

namespace {
const QString kTagsKey = QStringLiteral("tags");
// Enough for every tag a person uses; the oldest go first beyond it.
constexpr int kMaxTags = 2000;

// A function-local static is built on first use, so a factory can be set even during static
// initialisation.
JWKeywordSourceFactory &factory()
{
    static JWKeywordSourceFactory f;
    return f;
}
} // namespace

JWUsedTagsKeywordSource::JWUsedTagsKeywordSource(QObject *parent) : JWKeywordSource(parent) {}

QString JWUsedTagsKeywordSource::storePath()
{
    return JWStore::userDataPath(QStringLiteral("document-tags.json"));
}

QStringList JWUsedTagsKeywordSource::allKeywords()
{
    const QStringList stored = JWStore::read(storePath()).toMap().value(kTagsKey).toStringList();
    QStringList out;
    QSet<QString> seen;
    for (const QString &t : stored)
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    return out;
}

void JWUsedTagsKeywordSource::noteKeywordsUsed(const QStringList &keywords)
{
    noteKeywordsUsed(keywords, {});
}

void JWUsedTagsKeywordSource::noteKeywordsUsed(const QStringList &keywords, std::function<void(bool written)> done)
{
    QStringList fresh;
    for (const QString &k : keywords)
        if (!k.trimmed().isEmpty())
            fresh << k.trimmed();
    // With only blank tags nothing is written, no signal is sent and done is not called.
    if (fresh.isEmpty())
        return;
    JWStore::update(storePath(), [fresh](QVariant &value) {
        QVariantMap map = value.toMap();
        QStringList tags = map.value(kTagsKey).toStringList();
        for (const QString &k : fresh) {
            // Removing first keeps a tag single: noting a in [a, b, c] gives [b, c, a].
            tags.removeAll(k);
            tags << k; // most recent last
        }
        while (tags.size() > kMaxTags)
            tags.removeFirst();
        map.insert(kTagsKey, tags);
        value = map;
    }, std::move(done));
    emit keywordsChanged();
}

void JWSetKeywordSourceFactory(JWKeywordSourceFactory f)
{
    factory() = std::move(f);
}

JWKeywordSource *JWMakeKeywordSource(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new JWUsedTagsKeywordSource(parent);
}
