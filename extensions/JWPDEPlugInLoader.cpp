/*
 * Turns a path into a bundle that may run in this process, and that bundle into a plug-in object.
 * A caller first passes a path with its configured folders, then hands the bundle it gets back to
 * the second step, which does not repeat the path and permission checks. In both steps a failure
 * comes back as null, with the reason in *error when the caller gave one.
 */
#include "JWPDEPlugInLoader.h"

#include "JWPDEPlugIn.h"

#include "platform/hx/HXBundle.h"
#include "platform/hx/HXLog.h"

#include <QFileInfo>

#include <exception>

namespace {
// Only the defaulted argument mentions T, so a caller names it: fail<Result>(error, why) gives an
// empty shared_ptr.
template <class T>
T fail(QString *error, const QString &why, T none = T())
{
    if (error)
        *error = why;
    return none;
}
} // namespace

HXBundle *JWPDEPlugInLoader::bundleAtPath(const QString &path, const QStringList &pluginFolders, QString *error)
{
    const QString resolved = HXBundle::resolvedPathInFolders(path, pluginFolders);
    if (resolved.isEmpty())
        return fail<HXBundle *>(error, QStringLiteral("%1 is missing or lies outside the plug-in folders (%2)")
                                           .arg(path, pluginFolders.join(QStringLiteral(", "))));
    // The first folder that by itself leads to the same resolved path becomes the upper end of the
    // permission check. For a bundle lying only in the second of two folders, root is the second.
    QString root;
    for (const QString &folder : pluginFolders)
        if (HXBundle::resolvedPathInFolders(path, {folder}) == resolved) {
            root = folder;
            break;
        }
    if (const QString why = HXBundle::writableByOthers(resolved, root); !why.isEmpty()) {
        qCWarning(lcFendrelExtensions).noquote() << "Refused the bundle" << resolved << ":" << why;
        return fail<HXBundle *>(error, why);
    }
    HXBundle *bundle = HXBundle::bundleWithPath(resolved);
    if (!bundle)
        return fail<HXBundle *>(error, QStringLiteral("%1 is no bundle (no readable Info.json)").arg(resolved));
    const QString executable = bundle->executablePath();
    // An executable that is unnamed or does not exist leaves the reason empty, so the bundle is
    // still returned. An existing one is checked up to the bundle folder; the check above covered
    // the rest up to root.
    if (const QString why = executable.isEmpty() || !QFileInfo::exists(executable) ? QString()
                                                                                   : HXBundle::writableByOthers(executable, resolved);
        !why.isEmpty()) {
        qCWarning(lcFendrelExtensions).noquote() << "Refused the bundle" << resolved << ":" << why;
        return fail<HXBundle *>(error, why);
    }
    return bundle;
}

std::shared_ptr<JWPDEPlugIn> JWPDEPlugInLoader::createPDEPlugInWithBundle(HXBundle *bundle, QString *error)
{
    using Result = std::shared_ptr<JWPDEPlugIn>;
    if (!bundle)
        return fail<Result>(error, QStringLiteral("no bundle"));
    QString why;
    if (!bundle->load(&why))
        return fail<Result>(error, why);
    auto version = reinterpret_cast<JWPDEPlugInInterfaceVersionFunction>(bundle->symbol("JWPDEPlugInInterfaceVersion"));
    auto create = reinterpret_cast<JWPDECreatePlugInFunction>(bundle->symbol("JWPDECreatePlugIn"));
    if (!version || !create)
        return fail<Result>(error, QStringLiteral("%1 exports no plug-in").arg(bundle->executablePath()));
    try {
        // A plug-in that answers 2 is turned away here, before create() runs.
        const uint32_t spoken = version();
        if (spoken != JW_PDE_INTERFACE_VERSION)
            return fail<Result>(error, QStringLiteral("interface version %1, this host speaks %2")
                                           .arg(spoken).arg(JW_PDE_INTERFACE_VERSION));
        // The shared_ptr takes ownership at once and later deletes the object through its virtual
        // destructor.
        Result plugIn(create());
        if (!plugIn)
            return fail<Result>(error, QStringLiteral("the plug-in made no object"));
        return plugIn;
    } catch (const std::exception &e) {
        return fail<Result>(error, QStringLiteral("the plug-in raised an exception: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return fail<Result>(error, QStringLiteral("the plug-in raised an exception"));
    }
}
