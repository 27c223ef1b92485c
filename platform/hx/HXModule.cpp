/*
 * Works out the folder of the library that holds an anchor address, opens a module from that
 * folder, and looks up functions by name in the resulting handle.
 */
#include "HXModule.h"

#include <QFileInfo>
#include <dlfcn.h>

void *hxLoadModuleBeside(const void *anchor, const char *fileName, QString *error)
{
    Dl_info library{};
    if (!dladdr(anchor, &library) || !library.dli_fname) {
        if (error)
            *error = QStringLiteral("the library that asks for it is not known");
        return nullptr;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(library.dli_fname)).absolutePath()
                         + QLatin1Char('/') + QString::fromLocal8Bit(fileName);
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error)
        *error = QString::fromLocal8Bit(dlerror());
    return module;
}

void *hxModuleFunction(void *module, const char *name)
{
    // On glibc a null handle means RTLD_DEFAULT, which would search the whole process, so a failed
    // load has to stop here.
    return module ? dlsym(module, name) : nullptr;
}
