// Printing preferences and preset preferences over the JSON stores.
#include "JWPreferences.h"
#include "JWPrinter.h"
#include "JWStore.h"

#include "hx/HXFileStore.h"

#include <QLocale>
#include <QSet>
#include <QVariantMap>

// Reads and writes printing preferences held as maps in JSON files, with JWStore doing the file
// access. A read picks a path, takes the root map, looks up the key and passes the value through a
// kind check that turns a mismatch into an invalid QVariant. A write hands JWStore::update a
// function that edits the map as stored at that moment. Preset writes, global or for one printer,
// meet in editPresets. This code keeps no copy of the values between calls.
const QString kRXBPreferencesStoreName = QStringLiteral("printing-preferences.json");
const QString kRXBPresetPreferencesStoreName = QStringLiteral("printing-presets.json");

namespace {

const QString kGlobalKey = QStringLiteral("global");
const QString kPrintersKey = QStringLiteral("printers");
const QString kVersionKey = QStringLiteral("version");

// An unknown scope gives an empty path, which readMap turns into an empty map, so a Copy call with
// scope 1 answers an invalid QVariant instead of failing.
QString pathForScope(int scope)
{
    switch (scope) {
    case kRXBUserPrefs:
        return JWStore::userConfigPath(kRXBPreferencesStoreName);
    case kRXBManagedPrefs:
        return JWStore::managedPath(kRXBPreferencesStoreName);
    default:
        return {};
    }
}

QString presetsPath()
{
    return JWStore::userConfigPath(kRXBPresetPreferencesStoreName);
}

QVariantMap readMap(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QVariant v = JWStore::read(path);
    // A root that is not a map (a list, say) counts as empty, so callers can chain value() and
    // toMap() without checking.
    return v.metaType().id() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// Bool is not among these types, so a stored true does not pass as the number 1.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Texts are trimmed and compared without regard to case: " Yes " gives true, while "1" or the
// number 1 gives an invalid value. Invalid must stay distinct from false, since it tells the
// caller that no usable setting exists.
QVariant asBoolean(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (!s.compare(QLatin1String("true"), Qt::CaseInsensitive) || !s.compare(QLatin1String("yes"), Qt::CaseInsensitive))
            return true;
        if (!s.compare(QLatin1String("false"), Qt::CaseInsensitive) || !s.compare(QLatin1String("no"), Qt::CaseInsensitive))
            return false;
    }
    return {};
}

QVariant asKind(const QVariant &v, QMetaType::Type kind)
{
    switch (kind) {
    case QMetaType::Bool:
        return asBoolean(v);
    // Double stands for every numeric type here. The value is not converted: a stored LongLong 2
    // comes back as a LongLong.
    case QMetaType::Double:
        return isNumber(v) ? v : QVariant();
    case QMetaType::QString:
        return v.metaType().id() == QMetaType::QString ? v : QVariant();
    case QMetaType::QVariantList:
        // QStringList has a metatype of its own, so it is rewrapped for callers that test for
        // QVariantList.
        if (v.metaType().id() == QMetaType::QStringList)
            return QVariant(QVariantList(v.toList()));
        return v.metaType().id() == QMetaType::QVariantList ? v : QVariant();
    case QMetaType::QVariantMap:
        return v.metaType().id() == QMetaType::QVariantMap ? v : QVariant();
    default:
        return v;
    }
}

QVariant copyPref(const QString &key, int scope, QMetaType::Type kind)
{
    return asKind(readMap(pathForScope(scope)).value(key), kind);
}

QString printerIDOf(JWPrinter printer)
{
    return printer ? JWPrinterGetID(printer) : QString();
}

// A per-printer read without a printer answers an invalid value; it does not fall back to the
// global entry.
QVariant copyPresetPref(bool perPrinter, const QString &name, JWPrinter printer, QMetaType::Type kind)
{
    if (!perPrinter)
        return asKind(readMap(presetsPath()).value(kGlobalKey).toMap().value(name), kind);
    const QString id = printerIDOf(printer);
    if (id.isEmpty())
        return {};
    return asKind(RXBCopyPresetPrintingPrefForPrinterID(id, name), kind);
}

// One locked read-modify-write of one entry of a map inside the presets file (on the writer: the
// edit owns what it captures).
JWStatus editPresets(std::function<void(QVariantMap &root)> edit, std::function<void(bool written)> done = {})
{
    const bool ok = JWStore::update(presetsPath(), [edit = std::move(edit)](QVariant &value) {
        QVariantMap root = HXFileStore::takeMap(value);
        // Stamped on every write, so a file that starts out empty gets its version together with
        // its first entry.
        root.insert(kVersionKey, 1);
        edit(root);
        value = root;
    }, std::move(done));
    return ok ? kJWNoErr : kJWIOErr;
}

// Only an invalid QVariant deletes. An empty string or empty list is still valid and is stored.
void setOrRemove(QVariantMap &map, const QString &key, const QVariant &value)
{
    if (value.isValid())
        map.insert(key, value);
    else
        map.remove(key);
}

// Declared ahead of its body because RXBEditPresetPrintingPref calls it. The default for done
// stands only here, as C++ forbids repeating it on the definition.
JWStatus editPrinterEntry(const QString &printerID, const QString &name, std::function<void(QVariant &value)> edit,
                          std::function<void(bool written)> done = {});

} // namespace

QVariant RXBCopyBooleanPrintingPref(const QString &key, int scope)
{
    return copyPref(key, scope, QMetaType::Bool);
}

QVariant RXBCopyNumberPrintingPref(const QString &key, int scope)
{
    return copyPref(key, scope, QMetaType::Double);
}

QVariant RXBCopyStringPrintingPref(const QString &key, int scope)
{
    return copyPref(key, scope, QMetaType::QString);
}

QVariant RXBCopyArrayPrintingPref(const QString &key, int scope)
{
    return copyPref(key, scope, QMetaType::QVariantList);
}

QVariant RXBCopyDictionaryPrintingPref(const QString &key, int scope)
{
    return copyPref(key, scope, QMetaType::QVariantMap);
}

// No kind check, unlike the typed reads, so the caller has to test the type itself.
QVariant RXBCopyPrintingPref(const QString &key, int scope)
{
    return readMap(pathForScope(scope)).value(key);
}

JWStatus RXBSetPrintingPref(const QString &key, const QVariant &value, int scope)
{
    if (key.isEmpty())
        return kJWParamErr;
    // Tested before the general scope check so that scope 3 answers kJWPermissionErr, while an
    // unknown scope such as 1 answers kJWParamErr.
    if (scope == kRXBManagedPrefs)
        return kJWPermissionErr;
    if (scope != kRXBUserPrefs)
        return kJWParamErr;
    // Key and value are captured by copy because the edit runs on the store's writer thread.
    const bool ok = JWStore::update(pathForScope(scope), [key, value](QVariant &stored) {
        QVariantMap map = HXFileStore::takeMap(stored);
        setOrRemove(map, key, value);
        stored = map;
    });
    return ok ? kJWNoErr : kJWIOErr;
}

QVariant RXBCopyDictionaryPresetPrintingPref(bool perPrinter, const QString &name, JWPrinter printer)
{
    return copyPresetPref(perPrinter, name, printer, QMetaType::QVariantMap);
}

QVariant RXBCopyArrayPresetPrintingPref(bool perPrinter, const QString &name, JWPrinter printer)
{
    return copyPresetPref(perPrinter, name, printer, QMetaType::QVariantList);
}

QVariant RXBCopyStringPresetPrintingPref(bool perPrinter, const QString &name, JWPrinter printer)
{
    return copyPresetPref(perPrinter, name, printer, QMetaType::QString);
}

JWStatus RXBSetPresetPrintingPref(bool perPrinter, const QString &name, const QVariant &value, JWPrinter printer)
{
    // This edit ignores the stored value, so running it again gives the same result. An empty name
    // is refused by the call it goes through.
    return RXBEditPresetPrintingPref(perPrinter, name, [value](QVariant &stored) { stored = value; }, printer);
}

JWStatus RXBEditPresetPrintingPref(bool perPrinter, const QString &name, std::function<void(QVariant &value)> edit,
                                   JWPrinter printer, std::function<void(bool written)> done)
{
    // An empty function is refused here, before it could be called on the writer thread. These
    // refusals return without calling done.
    if (name.isEmpty() || !edit)
        return kJWParamErr;
    if (perPrinter) {
        // The identifier is taken now, so the edit carries a string and needs no printer object
        // later.
        const QString id = printerIDOf(printer);
        if (id.isEmpty())
            return kJWParamErr;
        return editPrinterEntry(id, name, std::move(edit), std::move(done));
    }
    return editPresets([name, edit = std::move(edit)](QVariantMap &root) {
        QVariantMap global = root.value(kGlobalKey).toMap();
        QVariant value = global.value(name);
        edit(value);
        setOrRemove(global, name, value);
        // The global map is written back even when its last entry has gone; only printer entries
        // are dropped when empty.
        root.insert(kGlobalKey, global);
    }, std::move(done));
}

// Example: before is [A1, B], after is [A2, B], where A1 and A2 share a name. Then gone is [A1]
// and came is [A2]. If another process has added C, the stored [A1, B, C] becomes [B, C, A2]: C
// survives, and the changed entry moves to the end.
JWStatus RXBUpdatePresetListPref(bool perPrinter, const QString &name, const QString &entryNameKey,
                                 const QVariantList &before, const QVariantList &after, JWPrinter printer,
                                 std::function<void(bool written)> done)
{
    QVariantList gone, came;
    if (!JWStore::listChange(before, after, &gone, &came)) {
        // With nothing to store, done runs on the calling thread before this returns, not on the
        // writer thread.
        if (done)
            done(true);
        return kJWNoErr;
    }
    QSet<QString> replaced;
    for (const QVariant &entry : std::as_const(came))
        replaced.insert(entry.toMap().value(entryNameKey).toString());
    // Against the list as stored then, maybe twice: what went is taken out, an entry that came
    // replaces those of its name.
    return RXBEditPresetPrintingPref(perPrinter, name, [gone, came, replaced, entryNameKey](QVariant &value) {
        QVariantList list = value.toList();
        list.removeIf([&](const QVariant &e) {
            // Entries that went are matched by their whole value, so one that another process has
            // altered since stays, unless an entry of its name came.
            return gone.contains(e) || replaced.contains(e.toMap().value(entryNameKey).toString());
        });
        // A second run first removes the entries this added, by name, so they are not doubled.
        list += came;
        // An invalid value makes setOrRemove delete the preference.
        value = list.isEmpty() ? QVariant() : QVariant(list);
    }, printer, std::move(done));
}

QVariant RXBCopyPresetPrintingPrefForPrinterID(const QString &printerID, const QString &name)
{
    if (printerID.isEmpty())
        return {};
    // A missing section, printer or name yields an empty map or an invalid value at its step, so
    // the chain ends in an invalid QVariant.
    return readMap(presetsPath()).value(kPrintersKey).toMap().value(printerID).toMap().value(name);
}

JWStatus RXBSetPresetPrintingPrefForPrinterID(const QString &printerID, const QString &name, const QVariant &value)
{
    if (printerID.isEmpty() || name.isEmpty())
        return kJWParamErr;
    return editPrinterEntry(printerID, name, [value](QVariant &stored) { stored = value; });
}

namespace {
JWStatus editPrinterEntry(const QString &printerID, const QString &name, std::function<void(QVariant &value)> edit,
                          std::function<void(bool written)> done)
{
    return editPresets([printerID, name, edit = std::move(edit)](QVariantMap &root) {
        QVariantMap printers = root.value(kPrintersKey).toMap();
        QVariantMap mine = printers.value(printerID).toMap();
        QVariant value = mine.value(name);
        edit(value);
        setOrRemove(mine, name, value);
        // Removing a printer's last preference removes its whole entry, so empty maps do not pile
        // up under old identifiers.
        if (mine.isEmpty())
            printers.remove(printerID);
        else
            printers.insert(printerID, mine);
        root.insert(kPrintersKey, printers);
    }, std::move(done));
}
} // namespace

bool RXBIsMetric()
{
    // Only the US system counts as not metric; a locale with ImperialUKSystem answers true.
    return QLocale().measurementSystem() != QLocale::ImperialUSSystem;
}
