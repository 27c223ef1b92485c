// Finds and loads dialog-extension plug-in bundles (see JWPDEPlugIn.h for their form). Every
// bundle goes through bundleAtPath, the one place that decides whether code at a path may run in
// this process: the path is resolved, symbolic links included, and must lie inside one of the
// plug-in folders the caller is configured with, and neither the bundle's folder, its executable
// nor any folder up to that plug-in folder may be writable by group or others or belong to another
// user than root or this process's.
//
// Loading a bundle runs its code: its shared object's constructors run as it is opened, before any
// panel class is looked at. The allow-list of panel classes a caller applies afterwards limits
// which panels show, not whose code runs; what may run is decided here alone.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class HXBundle;
class JWPDEPlugIn;

class JWPDEPlugInLoader {
public:
    // The bundle folder at path, or null (with *error) when it resolves to a place outside the
    // folders or is no bundle.
    static HXBundle *bundleAtPath(const QString &path, const QStringList &pluginFolders, QString *error = nullptr);
    // A new plug-in object from the bundle's shared object, or null (with *error) when it cannot
    // be loaded, lacks the two functions, speaks another interface version or fails to make its
    // object. Nothing the plug-in raises leaves this function.
    static std::shared_ptr<JWPDEPlugIn> createPDEPlugInWithBundle(HXBundle *bundle, QString *error = nullptr);
};
