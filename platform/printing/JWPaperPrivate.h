// Inside the papers of the printing library: the paper object itself and the PPD-level work
// behind the printer paper calls, which the calls of JWPaper.h and JWPrinterPapers.h wrap.
// For the library's own sources and its tests only.
#pragma once

#include "JWBase.h"
#include "JWPaper.h"
#include <QList>
#include <QVariantList>
#include <optional>

struct JWOpaquePaper : JWObject {
    QString paperID;
    QString displayName;
    QString ppdPaperName;
    QStringList otherNames;
    double width = 0;
    double height = 0;
    JWRect margins;
    bool custom = false;
    int flags = 0;
    QString printerID;
    // Retained when set. A printer never holds its papers, so this makes no cycle.
    JWPrinter printer = nullptr;

    ~JWOpaquePaper() override;
};

namespace jwpaper {

// Paper sizes are the same when width and height each differ by less than this (points).
constexpr double kSizeTolerance = 2.0;

// The longest side of any real medium, roll paper included: 10 m, in points. A length beyond it,
// negative, NaN or infinite in a PPD is the PPD's damage.
constexpr double kMaxMediaLength = 10000.0 / 25.4 * 72.0;
// The least side of a medium (a point): a smaller positive number (1e-300) is no paper.
constexpr double kMinMediaLength = 1.0;
// A side of a medium: finite, at least kMinMediaLength, at most kMaxMediaLength.
bool plausibleLength(double points);
// A margin or an imageable edge: finite, not negative, at most kMaxMediaLength.
bool plausibleMargin(double points);
// Logs, once per PPD and value, that a PPD value is refused as damage.
void reportImplausiblePPDValue(ppd_file_t *ppd, const char *what, double value);

// Text of the PPD (choice texts and the like) as a QString: UTF-8 when it is valid UTF-8, else
// the PPD's bytes read as ISO Latin-1 (libcups converts declared encodings; this catches files
// whose bytes do not match what they declare).
QString ppdText(const char *text);

// The user's measurement system is metric (anything but the US system).
bool userIsMetric();

// A standard media by PPD keyword, PWG name or legacy name (libcups' table).
struct MediaInfo {
    QString pwgName;
    QString ppdName;
    double width = 0;  // points
    double height = 0; // points
};
std::optional<MediaInfo> mediaForName(const QString &name);
// The English display name of a standard media, or a null QString.
QString standardMediaName(const QString &name);

// The size text of a width and height in points in the user's unit (JWPaperCreatePaperSizeStringPrivate).
QString sizeText(double width, double height);

// Parses "Custom.WxH[unit]" (units pt, in, ft, cm, mm, m; points without unit) into points.
bool parseCustomSizeName(const QString &name, double *width, double *height);
// "Custom.WxH" in points, whole numbers without fraction, else two decimals, C locale.
QString customSizeName(double width, double height);

// Custom paper limits of the PPD in points; false when the PPD takes no custom sizes.
struct CustomLimits {
    double minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};
bool customLimits(ppd_file_t *ppd, CustomLimits *out);
bool hasCustomSizes(ppd_file_t *ppd);
// *HWMargins in points (left, top, right, bottom); false when the PPD has none.
bool hardwareMargins(ppd_file_t *ppd, float *left, float *top, float *right, float *bottom);

// A new paper (retained by the caller) for a PageSize keyword of the PPD, "Custom.WxH" included.
JWStatus createPaperFromPPD(ppd_file_t *ppd, JWPrinter printer, const QString &ppdPaperName,
                            JWPaper *outPaper);
// The menu list (see JWPrinterCreatePaperInfoListForMenuPriv) built from a PPD (may be NULL: the
// standard list) and the given custom papers.
JWStatus createMenuList(ppd_file_t *ppd, JWPrinter printer, JWPaper currentPaper,
                        const QList<JWPaper> &customPapers, QVariantList *outList);

struct MediaMatch {
    QString name;
    bool turned = false;
    bool custom = false;
};
// The PPD page size for a paper (see getMatchedMediaNameFromPrinter); nullopt for no match.
std::optional<MediaMatch> matchMediaName(ppd_file_t *ppd, JWPaper paper);
// The suggested paper of the PPD for a paper (see RXBCreateSuggestedPaper).
JWStatus createSuggestedPaper(ppd_file_t *ppd, JWPrinter printer, JWPaper paper, JWPaper *outPaper,
                              bool *outIsSubstitute);
// The PPD text for a PageSize keyword; a size text for "Custom.WxH"; null when the PPD lacks it.
QString localizedNameFromPPDChoice(ppd_file_t *ppd, const QString &ppdPaperName);

} // namespace jwpaper
