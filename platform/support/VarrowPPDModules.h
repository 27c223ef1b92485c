// The driver software a PPD makes the scheduler run: the filter programs its *cupsFilter and
// *cupsFilter2 lines name that are not the printing system's own standard filters.
#pragma once

#include <QStringList>
#include <QVariant>

typedef struct ppd_file_s ppd_file_t;

// [{"name": program, "path": its file in the scheduler's filter folder, when there}], in PPD order,
// each program once; an empty list for a PPD without such programs, or no PPD. Reads only the
// given handle (a worker's own).
QVariant VarrowModulesForPPD(ppd_file_t *ppd);
// The program names counted as the printing system's own.
const QStringList &VarrowStandardFilterPrograms();
