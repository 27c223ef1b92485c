/*
 * Collects the non-standard filter programs a PPD names. VarrowModulesForPPD() walks the
 * cupsFilter2 lines and then the cupsFilter lines, takes the program from the end of each, and
 * drops standard and repeated ones. The records it returns use the "name" and "path" keys that
 * VarrowModulesInfoController::moduleLines() reads.
 */
#include "VarrowPPDModules.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>
#include <cups/ppd.h>

const QStringList &VarrowStandardFilterPrograms()
{
    // The filters of the scheduler itself and of the common filter collection.
    static const QStringList programs = {
        QStringLiteral("-"),           QStringLiteral("commandtops"),  QStringLiteral("commandtoescpx"),
        QStringLiteral("commandtopclx"), QStringLiteral("gstopdf"),    QStringLiteral("gstopxl"),
        QStringLiteral("gstoraster"),  QStringLiteral("imagetopdf"),   QStringLiteral("imagetops"),
        QStringLiteral("imagetoraster"), QStringLiteral("pdftopdf"),   QStringLiteral("pdftops"),
        QStringLiteral("pdftoraster"), QStringLiteral("pstops"),       QStringLiteral("pstopdf"),
        QStringLiteral("rastertoepson"), QStringLiteral("rastertoescpx"), QStringLiteral("rastertohp"),
        QStringLiteral("rastertolabel"), QStringLiteral("rastertopclx"), QStringLiteral("rastertopwg"),
        QStringLiteral("rastertopdf"), QStringLiteral("rastertops"),   QStringLiteral("texttopdf"),
        QStringLiteral("texttops"),    QStringLiteral("texttotext"),   QStringLiteral("foomatic-rip"),
        QStringLiteral("pwgtoraster"), QStringLiteral("pclmtoraster"), QStringLiteral("rastertopclm"),
        QStringLiteral("urftopdf"),    QStringLiteral("universal"),    QStringLiteral("sys5ippprinter"),
    };
    return programs;
}

QVariant VarrowModulesForPPD(ppd_file_t *ppd)
{
    QVariantList modules;
    if (!ppd)
        return modules;
    QStringList seen;
    // CUPS_SERVERBIN takes precedence over the usual folder, so programs are looked for where a
    // relocated scheduler keeps them.
    QString serverBin = qEnvironmentVariable("CUPS_SERVERBIN");
    if (serverBin.isEmpty())
        serverBin = QStringLiteral("/usr/lib/cups");
    const QString filterDir = serverBin + QStringLiteral("/filter");
    for (const char *keyword : {"cupsFilter2", "cupsFilter"}) {
        // ppdFindNextAttr() continues from a position kept inside the handle, so another search on
        // the same handle within this loop would upset the walk.
        for (ppd_attr_t *a = ppdFindAttr(ppd, keyword, nullptr); a; a = ppdFindNextAttr(ppd, keyword, nullptr)) {
            if (!a->value)
                continue;
            // "source/type [dest/type] cost program": the program is the last field.
            const QString value = QString::fromUtf8(a->value).simplified();
            // "application/vnd.cups-raster 0 rastertofoo" gives "rastertofoo". simplified() has
            // already turned tabs and runs of blanks into single blanks, which this split relies
            // on.
            QString program = value.section(u' ', -1);
            if (program.isEmpty())
                continue;
            const QString name = QFileInfo(program).fileName();
            if (VarrowStandardFilterPrograms().contains(name) || seen.contains(program))
                continue;
            seen << program;
            QVariantMap record{{QStringLiteral("name"), name}};
            // A relative program is taken from the filter folder, an absolute one as it stands.
            // The path is recorded only if the file exists, so a missing program still appears by
            // name.
            const QString path = QFileInfo(program).isAbsolute() ? program : QDir(filterDir).filePath(program);
            if (QFileInfo::exists(path))
                record.insert(QStringLiteral("path"), path);
            modules.append(record);
        }
    }
    return modules;
}
