// The store of the user's custom papers, a JSON file written through JWStore.
#include "JWCustomPapers.h"
#include "JWPaperPrivate.h"
#include "JWStore.h"

#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcJWPaper)

const QString kJWCustomPapersStoreName = QStringLiteral("custom-papers.json");

namespace {

const QString kPapers = QStringLiteral("papers");
const QString kVersion = QStringLiteral("version");

QString storePath()
{
    return JWStore::userConfigPath(kJWCustomPapersStoreName);
}

// This map is also the unit of comparison: adding and updating compare whole records with those in
// the file. A key added here would make a paper stored without it count as a different one.
QVariantMap record(JWPaper paper)
{
    QVariantMap margins{{QStringLiteral("top"), paper->margins.top},
                        {QStringLiteral("left"), paper->margins.left},
                        {QStringLiteral("bottom"), paper->margins.bottom},
                        {QStringLiteral("right"), paper->margins.right}};
    return {{QStringLiteral("id"), paper->paperID},
            {QStringLiteral("name"), paper->displayName},
            {QStringLiteral("ppdPaperName"), paper->ppdPaperName},
            {QStringLiteral("width"), paper->width},
            {QStringLiteral("height"), paper->height},
            {QStringLiteral("margins"), margins}};
}

// A number of a stored record; NaN when it is missing or not a number, so the record is refused.
double number(const QVariantMap &m, const QString &key)
{
    const QVariant v = m.value(key);
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? NAN : v.toDouble(&ok);
    return ok ? d : NAN;
}

// On success the caller owns the new paper in outPaper; on a failure outPaper stays null, so there
// is nothing to release.
JWStatus paperFromRecord(const QVariant &entry, JWPaper *outPaper)
{
    *outPaper = nullptr;
    if (entry.typeId() != QMetaType::QVariantMap)
        return kJWParamErr;
    const QVariantMap m = entry.toMap();
    const QString id = m.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return kJWParamErr;
    const QVariantMap mm = m.value(QStringLiteral("margins")).toMap();
    // A margin that is absent counts as 0. One that is present but not a number becomes NaN and is
    // left to JWPaperCreateCustom to judge with the sizes.
    auto margin = [&](const char *key) {
        return mm.contains(QLatin1String(key)) ? number(mm, QLatin1String(key)) : 0.0;
    };
    const JWRect margins{margin("top"), margin("left"), margin("bottom"), margin("right")};
    JWPaper p = nullptr;
    const JWStatus st = JWPaperCreateCustom(nullptr, id, m.value(QStringLiteral("name")).toString(),
                                            number(m, QStringLiteral("width")),
                                            number(m, QStringLiteral("height")), margins, &p);
    if (st != kJWNoErr)
        return st;
    // Only a missing key falls back to the display name; an empty ppdPaperName that was stored
    // stays empty.
    p->ppdPaperName = m.contains(QStringLiteral("ppdPaperName"))
                          ? m.value(QStringLiteral("ppdPaperName")).toString()
                          : p->displayName;
    *outPaper = p;
    return kJWNoErr;
}

// A value that is no map, or has no list under the papers key, gives an empty list, so callers
// need no separate case for a new store.
QVariantList storedRecords(const QVariant &value)
{
    return value.toMap().value(kPapers).toList();
}

void writeRecords(QVariant &value, const QVariantList &records)
{
    // Starting from the existing map keeps top-level keys this code does not know.
    QVariantMap top = value.toMap();
    top[kVersion] = 1;
    top[kPapers] = records;
    value = top;
}

} // namespace

JWStatus JWPaperCopyUserPrefs(QList<JWPaper> *outList)
{
    if (!outList)
        return kJWParamErr;
    // This drops the pointers without releasing them, so a list that is used again must have had
    // its papers released first.
    outList->clear();
    bool damaged = false;
    const QVariant value = JWStore::read(storePath(), &damaged);
    // Damage is logged but is no error to the caller, who still gets kJWNoErr.
    if (damaged)
        qCWarning(lcJWPaper) << "custom paper store" << storePath() << "is damaged; no custom papers";
    const QVariantList records = storedRecords(value);
    for (const QVariant &entry : records) {
        JWPaper p = nullptr;
        // A malformed entry costs only itself. The reference from the creation passes to the list
        // and so to the caller.
        if (paperFromRecord(entry, &p) == kJWNoErr)
            outList->append(p);
        else
            qCWarning(lcJWPaper) << "skipping a malformed custom paper in" << storePath();
    }
    return kJWNoErr;
}

JWStatus JWPaperAddToUserPrefs(JWPaper paper, JWCustomPapersDone done)
{
    if (!paper)
        return kJWParamErr;
    // The change captures this copy, not the paper, so the caller may release the paper as soon as
    // the call returns, whenever the change runs.
    const QVariantMap rec = record(paper);
    const bool ok = JWStore::update(storePath(), [rec](QVariant &value) {
        QVariantList records = storedRecords(value);
        // Checked inside the change, against the records as they are then, which also makes a
        // second run harmless. The same identifier with width 612 and then 595 gives two records.
        if (!records.contains(rec))
            records.append(rec);
        writeRecords(value, records);
    }, std::move(done));
    return ok ? kJWNoErr : kJWIOErr;
}

JWStatus JWPaperRemoveFromUserPrefs(JWPaper paper, JWCustomPapersDone done)
{
    if (!paper)
        return kJWParamErr;
    const QString id = paper->paperID;
    auto isIt = [id](const QVariant &r) { return r.toMap().value(QStringLiteral("id")).toString() == id; };
    // The view holds this process's pending changes too, so it tells whether there is one to remove.
    const QVariantList known = storedRecords(JWStore::read(storePath()));
    const bool removed = std::any_of(known.cbegin(), known.cend(), isIt);
    // When no record matches, no update is made and done is not called; the status is then the
    // only answer.
    const bool ok = removed && JWStore::update(storePath(), [isIt](QVariant &value) {
        QVariantList records = storedRecords(value);
        records.removeIf(isIt);
        writeRecords(value, records);
    }, std::move(done));
    if (removed && !ok)
        return kJWIOErr;
    return removed ? kJWNoErr : kJWNotFoundErr;
}

JWStatus JWPaperUpdateUserPrefs(const QList<JWPaper> &before, const QList<JWPaper> &after, JWCustomPapersDone done)
{
    QVariantList was, is;
    // Both lists are converted before the store is touched, so a null paper in either one leaves
    // the file unchanged.
    for (const auto &[list, records] : {std::pair{&before, &was}, std::pair{&after, &is}})
        for (JWPaper paper : *list) {
            if (!paper)
                return kJWParamErr;
            records->append(record(paper));
        }
    QVariantList gone, came;
    // With nothing to change, done is called directly, on the caller's thread and before this
    // function returns.
    if (!JWStore::listChange(was, is, &gone, &came)) {
        if (done)
            done(true);
        return kJWNoErr;
    }
    // Runs against the file as it is then, maybe twice: removing what went and putting what came
    // where its identifier stands gives the same result again.
    const bool ok = JWStore::update(storePath(), [gone, came](QVariant &value) {
        QVariantList records = storedRecords(value);
        // Whole records are compared, so a paper that another process has altered under the same
        // identifier no longer matches and stays.
        records.removeIf([&gone](const QVariant &r) { return gone.contains(r); });
        for (const QVariant &rec : came) {
            const QVariant id = rec.toMap().value(QStringLiteral("id"));
            qsizetype at = -1;
            // Walking backwards keeps the indexes still to be visited valid after a removal and
            // leaves the lowest match in at. With identifiers A, B, A, C and a new A, the entries
            // at 2 and 0 go, and the new one is inserted at 0, giving A, B, C.
            for (qsizetype i = records.size() - 1; i >= 0; --i)
                if (records.at(i).toMap().value(QStringLiteral("id")) == id) {
                    records.removeAt(i);
                    at = i;
                }
            if (at < 0)
                records.append(rec);
            else
                records.insert(at, rec);
        }
        writeRecords(value, records);
    }, std::move(done));
    return ok ? kJWNoErr : kJWIOErr;
}
