// Bundles: a named set of resources (interface descriptions, string tables, images) under one
// resource root, with an information dictionary. Bundles are registered once and live for the
// whole process; a lookup of an unregistered identifier answers null.
//
// A bundle folder on disk (a plug-in, or the application beside its executable) holds its
// information dictionary in "Info.json", a JSON object. Keys read here:
//   "RZBundleIdentifier"  the bundle's identifier (the folder's path when absent)
//   "RZBundleName"        its name for people
//   "RZBundleExecutable"  the file name of its shared object, inside the folder (no "/")
// An application's built-in plug-ins are the bundle folders in "<its folder>/PlugIns".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <mutex>

class HXBundle {
public:
    // Registers (or, for a known identifier, updates the root and information of) a bundle.
    // resourceRoot is a folder or a Qt resource prefix such as ":/Fendrel".
    static HXBundle *registerBundle(const QString &identifier, const QString &resourceRoot,
                                    const QVariantMap &infoDictionary = {});
    static HXBundle *bundleWithIdentifier(const QString &identifier);

    // The application: the bundle set by setMainBundle, else one named after the application
    // (organisation domain + application name) rooted at the executable's folder, with the
    // Info.json found there.
    static HXBundle *mainBundle();
    static HXBundle *setMainBundle(const QString &identifier, const QString &resourceRoot = {},
                                   const QVariantMap &infoDictionary = {});

    // The bundle folder at path with its "Info.json" (opened once per resolved path), or null
    // when there is no such folder or its Info file is missing or damaged.
    static HXBundle *bundleWithPath(const QString &path);
    // The path with every symbolic link resolved, when it exists and lies strictly inside one of
    // the folders (themselves resolved); else an empty string. The one check that decides
    // whether code at a path may be loaded.
    static QString resolvedPathInFolders(const QString &path, const QStringList &folders);
    // Why code at path (resolved, inside root) must not run: path or a folder from it up to root
    // (root included) may be written by someone else than its owner (group or others may write
    // it), or is owned by another user than root or this process's. Empty when none of that holds.
    static QString writableByOthers(const QString &path, const QString &root);

    QString bundleIdentifier() const { return m_identifier; }
    QString identifier() const { return m_identifier; }
    QString resourceRoot() const;
    QVariantMap infoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString &key) const;

    // The bundle's folder (its resource root).
    QString bundlePath() const { return resourceRoot(); }
    // "<folder>/PlugIns": where an application keeps its built-in plug-in bundles.
    QString builtInPlugInsPath() const;
    // The shared object named by "RZBundleExecutable"; empty when the key is missing or unsafe.
    QString executablePath() const;
    // Loads the shared object once (dlopen, symbols resolved now, kept for the process's life).
    // Refused, with *error set, when its resolved path leaves the bundle folder.
    bool load(QString *error = nullptr);
    bool isLoaded() const;
    // A symbol of the loaded shared object, or null.
    void *symbol(const char *name) const;

    // The path of a resource ("ui/JWPrintPanel" with type "ui", or "ui/JWPrintPanel.ui"), or an
    // empty string when the bundle has none. Names that climb out of the root ("..") are refused.
    QString pathForResource(const QString &name, const QString &type = {}) const;
    QString resourcePath(const QString &name, const QString &type = {}) const
    {
        return pathForResource(name, type);
    }
    // The resource's bytes; empty when it does not exist (*found tells the two apart).
    QByteArray dataForResource(const QString &name, const QString &type = {}, bool *found = nullptr) const;

    // The text for an English key in a string table ("Localizable" when table is empty), in the
    // first of the user's languages that has it, then English, then the key itself. Tables are
    // JSON objects at <root>/<strings folder>/<lang>/<table>.json; the strings folder is the
    // information key "HXStringsFolder", "ui/strings" when absent.
    QString localizedString(const QString &key, const QString &table = {}) const;

    // The languages tried, most preferred first ("de_DE", "de", "en"), from QLocale().
    static QStringList preferredLanguages();

private:
    HXBundle(const QString &identifier, const QString &root, const QVariantMap &info);
    QVariantMap table(const QString &language, const QString &table) const;

    QString m_identifier;
    mutable std::mutex m_mutex;
    QString m_root;
    QVariantMap m_info;
    void *m_handle = nullptr; // dlopen handle, never closed
    mutable QHash<QString, QVariantMap> m_tables; // "<lang>/<table>" -> entries (empty: absent)
};
