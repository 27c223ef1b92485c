// Modules a library loads the first time it needs what they bring, so that the libraries they
// stand on are mapped only into processes that use them.
#pragma once

#include <QString>

// Loads the module `fileName` from the folder of the shared library that holds `anchor` (any
// function of that library); null, with the loader's reason in *error, when it cannot.
void *hxLoadModuleBeside(const void *anchor, const char *fileName, QString *error = nullptr);
// The named function of a module hxLoadModuleBeside loaded, or null.
void *hxModuleFunction(void *module, const char *name);
