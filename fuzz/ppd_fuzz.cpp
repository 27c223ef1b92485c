// PPD opening and marking on any file: libcups opens it, the papers, custom-size limits and
// margins are read with their bounds, defaults are marked and conflicts resolved and freed.
#include "model/JW_PPDWrapper/JW_PPDWrapper_p.h"
#include "platform/printing/JWPaperPrivate.h"
#include "platform/printing/JWPrinterPrivate.h"

#include <QTemporaryFile>
#include <QVariantList>

#include <cups/ppd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();
    ppd_file_t *ppd = ppdOpenFile(QFile::encodeName(file.fileName()).constData());
    if (!ppd)
        return 0;
    ppdMarkDefaults(ppd);
    QVariantList menu;
    jwpaper::createMenuList(ppd, nullptr, nullptr, {}, &menu);
    for (int i = 0; i < ppd->num_sizes; ++i) {
        JWPaper paper = nullptr;
        if (jwpaper::createPaperFromPPD(ppd, nullptr, QString::fromUtf8(ppd->sizes[i].name), &paper) == kJWNoErr)
            JWRelease(paper);
    }
    jwpaper::CustomLimits limits;
    jwpaper::customLimits(ppd, &limits);
    float l, t, r, b;
    jwpaper::hardwareMargins(ppd, &l, &t, &r, &b);
    int count = 0;
    cups_option_t *options = nullptr;
    if (ppd_option_t *size = ppdFindOption(ppd, "PageSize"))
        cupsResolveConflicts(ppd, "PageSize", size->defchoice, &count, &options);
    jwppd::freeOptions(count, options);
    ppdConflicts(ppd);
    ppdClose(ppd);
    return 0;
}
