// Job presets of driverless printers to print settings: the attribute table, its converters and
// the finishing keyword groups (PWG 5100.1 "finishings" values to PPD keywords).
#include "JWIPPPresetTable.h"

#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Rows without an ippName are passed over by convertAttribute, so a table that is empty or has
// been released simply converts nothing.
JWIPPPresetAttributeRow kJWIPPPresetAttributeTable[kJWIPPPresetAttributeCount];

namespace {

// Keeps the filling to one run until JWIPPPresetTableRelease clears it.
bool gTableFilled = false;
// These four own their maps. The table's rows only borrow the pointers, so maps and rows have to
// be set up and torn down together.
JWIPPPresetValueMap *gCollateMap = nullptr;
JWIPPPresetValueMap *gColorModeMap = nullptr;
JWIPPPresetValueMap *gQualityMap = nullptr;
JWIPPPresetValueMap *gSidesMap = nullptr;

// Accepts the integer types only. Booleans, floating-point values and digits held as text are
// refused, although QVariant would convert them to a number if asked.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }

// The mapped value of an IPP value, matching numbers with numbers and texts with texts only.
const QVariant *lookUp(const JWIPPPresetValueMap &map, const QVariant &value)
{
    // The type tests come before the comparison because QVariant converts freely: without them the
    // text "4" would match the print quality 4. The result points into the map and lasts only as
    // long as the map does.
    for (const auto &entry : map) {
        if (isNumber(entry.first) && isNumber(value) && entry.first.toLongLong() == value.toLongLong())
            return &entry.second;
        if (isText(entry.first) && isText(value) && entry.first.toString() == value.toString())
            return &entry.second;
    }
    return nullptr;
}

void JWIPPPresetSetValue(const char *, const QVariant &value, const char *settingsKey, QVariantMap &output)
{
    if (value.isValid() && settingsKey)
        output.insert(QString::fromUtf8(settingsKey), value);
}

// One finishing group: element 0 is the generic value's keyword, element n that of first + n - 1.
const char *JWLookupKeywordInRange(int32_t value, int32_t generic, int32_t first, int32_t last,
                                   const char *const *keywords, int count)
{
    // The generic value lies outside the range and is tested first. For the staples, 4 gives
    // element 0, "SingleAuto", and 28 gives 28 - 20 + 1 = 9, "DualPortrait".
    if (value == generic)
        return keywords[0];
    if (value < first || value > last)
        return nullptr;
    const int index = value - first + 1;
    // Null comes back for a place past the end of the array and also for an empty place inside it,
    // so callers must test the result.
    return index < count ? keywords[index] : nullptr;
}

// A printer's preset may hold any number: one no printer takes is dropped, one beyond the top
// is brought to it.
void JWIPPPresetSetCopies(const char *, const QVariant &value, const char *settingsKey, QVariantMap &output)
{
    if (!isNumber(value))
        return;
    // Held in 64 bits up to the comparison with the top, so that a huge count is not cut down to a
    // small one first.
    const qlonglong copies = value.toLongLong();
    if (copies < kJWMinCopies)
        return;
    output.insert(QString::fromUtf8(settingsKey), std::min<qlonglong>(copies, kJWMaxCopies));
}

// 7 gives "BindAuto", 50 and 51 the next two. The empty places keep 52 and 53 inside the group
// while giving them no keyword.
const char *const kBindKeywords[] = {"BindAuto", "BindPortrait", "BindLandscape", nullptr, nullptr};
// The order is that of the values: 10 gives "Auto", 90 "Accordion", 93 "Half" and 101
// "EngineeringZ". Moving an entry changes what a preset folds.
const char *const kFoldKeywords[] = {
    "Auto", "Accordion", "DoubleGate", "Gate", "Half", "HalfZ", "LeftGate",
    "Letter", "Parallel", "XFold", "RightGate", "ZFold", "EngineeringZ",
};
// Element 1 belongs to 70, so 74 gives "DualPortrait" and the last element belongs to 89.
const char *const kPunchKeywords[] = {
    "SingleAuto", "SinglePortrait", "SingleRevLandscape", "SingleLandscape", "SingleRevPortrait",
    "DualPortrait", "DualLandscape", "DualRevPortrait", "DualRevLandscape", "TriplePortrait",
    "TripleLandscape", "TripleRevPortrait", "TripleRevLandscape", "QuadPortrait", "QuadLandscape",
    "QuadRevPortrait", "QuadRevLandscape", "MultiplePortrait", "MultipleLandscape",
    "MultipleRevPortrait", "MultipleRevLandscape",
};
// Element 1 belongs to 20 and the last one to 35; the element for the generic value 4 stands
// before them.
const char *const kStapleKeywords[] = {
    "SingleAuto", "SinglePortrait", "SingleRevLandscape", "SingleLandscape", "SingleRevPortrait",
    "EdgeStitchPortrait", "EdgeStitchLandscape", "EdgeStitchRevPortrait", "EdgeStitchRevLandscape",
    "DualPortrait", "DualLandscape", "DualRevPortrait", "DualRevLandscape", "TriplePortrait",
    "TripleLandscape", "TripleRevPortrait", "TripleRevLandscape",
};
// Each length is last - first + 2, one place for each value and one for the generic: 53 - 50 + 2 =
// 5, 101 - 90 + 2 = 13, 89 - 70 + 2 = 21 and 35 - 20 + 2 = 17. An entry lost or added would shift
// those after it; this stops the build instead.
static_assert(std::size(kBindKeywords) == 5 && std::size(kFoldKeywords) == 13
              && std::size(kPunchKeywords) == 21 && std::size(kStapleKeywords) == 17);

// The range from first to last includes both ends, and generic is one more value outside it. Two
// groups may write the same settingsKey, as binding and stapling do, and the later finishing then
// replaces the earlier.
struct FinishingGroup {
    const char *settingsKey;
    int32_t generic, first, last;
    const char *const *keywords;
    int count;
};

// In the order the groups are tried.
const FinishingGroup kFinishingGroups[] = {
    {"StapleLocation", 7, 50, 53, kBindKeywords, int(std::size(kBindKeywords))},
    {"FoldType", 10, 90, 101, kFoldKeywords, int(std::size(kFoldKeywords))},
    {"PunchMedia", 5, 70, 89, kPunchKeywords, int(std::size(kPunchKeywords))},
    {"StapleLocation", 4, 20, 35, kStapleKeywords, int(std::size(kStapleKeywords))},
};

// One "finishings" value to its PPD keyword under its group's key (a later value of the same
// group replaces an earlier one).
void JWIPPFinishingToPPDKeyword(const QVariant &element, QVariantMap &output)
{
    if (!isNumber(element))
        return;
    const auto v = int32_t(element.toLongLong());
    for (const FinishingGroup &g : kFinishingGroups) {
        // No value belongs to two groups, so the first one that claims it settles the matter.
        if (v != g.generic && (v < g.first || v > g.last))
            continue;
        if (const char *keyword = JWLookupKeywordInRange(v, g.generic, g.first, g.last, g.keywords, g.count))
            output.insert(QString::fromLatin1(g.settingsKey), QString::fromLatin1(keyword));
        // Reached even when the group has no keyword for the value: 52 is claimed by binding, sets
        // nothing and is tried with no other group.
        return;
    }
}

void JWIPPPresetSetFinishings(const char *, const QVariant &value, const char *, QVariantMap &output)
{
    // A preset may hold one number or a list of them; both take the same path.
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &element : value.toList())
            JWIPPFinishingToPPDKeyword(element, output);
    } else {
        JWIPPFinishingToPPDKeyword(value, output);
    }
    // Set whatever the values gave. A value such as 3, which belongs to no group, leaves this as
    // the only entry.
    output.insert(kJWFinishingOptionSelectionKey, qlonglong(kJWApplyFinishingOptions));
}

// "face-up" to "FaceUp": hyphens dropped, the first letter and each letter after a hyphen raised.
void JWIPPPresetSetOutputBin(const char *, const QVariant &value, const char *settingsKey, QVariantMap &output)
{
    if (!isText(value) || !settingsKey)
        return;
    const QString text = value.toString();
    // One character beyond ASCII refuses the whole text, so no setting is made from a damaged
    // name. It also means that the Latin-1 conversion below loses nothing.
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return;
    // At most 80 characters are read, hyphens included.
    const QByteArray in = text.left(80).toLatin1();
    QByteArray out;
    bool raise = true;
    for (char c : in) {
        if (c == '-') {
            raise = true;
            continue;
        }
        // Only small letters are raised, but any character other than a hyphen ends the raising:
        // "tray-1" becomes "Tray1" and "2nd-tray" becomes "2ndTray".
        out.append(raise && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        raise = false;
    }
    output.insert(QString::fromLatin1(settingsKey), QString::fromLatin1(out));
}

// Empties the rows before deleting the maps, so that no row is left pointing at a deleted one.
// With the pointers null and the flag cleared, a second call does no harm and JWIPPPresetTableInit
// can fill the table again.
void JWIPPPresetTableRelease()
{
    for (auto &row : kJWIPPPresetAttributeTable)
        row = JWIPPPresetAttributeRow{};
    delete gCollateMap;
    delete gColorModeMap;
    delete gQualityMap;
    delete gSidesMap;
    gCollateMap = gColorModeMap = gQualityMap = gSidesMap = nullptr;
    gTableFilled = false;
}

// The bundle's static initializer: the table is ready before anything else of the library runs.
[[gnu::constructor]] void JWIPPPresetTableLoad()
{
    // The flag and the map pointers have constant starting values, so they are already set when
    // this runs, whatever the order of the other initializers.
    JWIPPPresetTableInit();
}

} // namespace

// May be called at any time after the load; while the table is filled it returns at once. A second
// filling would lose the first set of maps.
void JWIPPPresetTableInit()
{
    if (gTableFilled)
        return;
    gTableFilled = true;

    // The maps must exist before the rows are written, since each row copies a map's pointer as it
    // stands at that moment.
    gCollateMap = new JWIPPPresetValueMap{
        {QStringLiteral("separate-documents-collated-copies"), true},
        {QStringLiteral("separate-documents-uncollated-copies"), false},
    };
    // A colour mode not listed here finds no entry in lookUp, and the preset then leaves
    // ColorModel unset.
    gColorModeMap = new JWIPPPresetValueMap{
        {QStringLiteral("auto"), kJWColorModelRGB},
        {QStringLiteral("auto-monochrome"), kJWColorModelGray},
        {QStringLiteral("color"), kJWColorModelRGB},
        {QStringLiteral("monochrome"), kJWColorModelGray},
        {QStringLiteral("process-monochrome"), kJWColorModelGray},
    };
    // IPP numbers the qualities. Through lookUp any integer type matches, so a 4 held as a long
    // long gives "Normal" as well.
    gQualityMap = new JWIPPPresetValueMap{
        {3, QStringLiteral("Draft")},
        {4, QStringLiteral("Normal")},
        {5, QStringLiteral("High")},
    };
    gSidesMap = new JWIPPPresetValueMap{
        {QStringLiteral("one-sided"), qlonglong(kJWDuplexNone)},
        {QStringLiteral("two-sided-long-edge"), qlonglong(kJWDuplexNoTumble)},
        {QStringLiteral("two-sided-short-edge"), qlonglong(kJWDuplexTumble)},
    };

    // The columns are the IPP name, the settings key, the value map and the converter; a row has
    // either a map or a converter. A null key means the IPP name itself, as for preset-name. The
    // finishings converter ignores the key it is given, since each group brings its own.
    const JWIPPPresetAttributeRow rows[kJWIPPPresetAttributeCount] = {
        {"copies", "com.zelto.print.PrintSettings.JWCopies", nullptr, JWIPPPresetSetCopies},
        {"finishings", nullptr, nullptr, JWIPPPresetSetFinishings},
        {"media-source", "InputSlot", nullptr, JWIPPPresetSetValue},
        {"media-type", "MediaType", nullptr, JWIPPPresetSetValue},
        {"multiple-document-handling", "com.zelto.print.PrintSettings.JWCopyCollate", gCollateMap, nullptr},
        {"output-bin", "OutputBin", nullptr, JWIPPPresetSetOutputBin},
        {"preset-name", nullptr, nullptr, JWIPPPresetSetValue},
        {"print-color-mode", "ColorModel", gColorModeMap, nullptr},
        {"print-quality", "cupsPrintQuality", gQualityMap, nullptr},
        {"sides", "com.zelto.print.PrintSettings.JWDuplexing", gSidesMap, nullptr},
    };
    std::copy(std::begin(rows), std::end(rows), std::begin(kJWIPPPresetAttributeTable));
    // Frees the maps when the process ends normally.
    std::atexit(JWIPPPresetTableRelease);
}

namespace {

void convertAttribute(const QString &ippName, const QVariant &value, QVariantMap &settings)
{
    const QByteArray name = ippName.toUtf8();
    const JWIPPPresetAttributeRow *row = nullptr;
    for (const auto &r : kJWIPPPresetAttributeTable)
        if (r.ippName && std::strcmp(r.ippName, name.constData()) == 0) {
            row = &r;
            break;
        }
    // An attribute without a row is left out silently. That includes media-col, which
    // JWIPPPresetSettingsFromAttributes handles by itself.
    if (!row)
        return;
    const char *key = row->settingsKey ? row->settingsKey : row->ippName;
    if (row->valueMap) {
        // A value the map does not know leaves the key unset, so the setting's former or default
        // value stands. For "sides", "two-sided-long-edge" is stored as kJWDuplexNoTumble.
        if (const QVariant *mapped = lookUp(*row->valueMap, value))
            settings.insert(QString::fromUtf8(key), *mapped);
    } else if (row->converter) {
        row->converter(row->ippName, value, key, settings);
    }
}

// Gives an empty map for a missing or wrongly typed media-col, so both callers can look up a
// member without testing first.
QVariantMap mediaColOf(const QVariant &attributes)
{
    if (attributes.metaType().id() != QMetaType::QVariantMap)
        return {};
    const QVariant col = attributes.toMap().value(QStringLiteral("media-col"));
    return col.metaType().id() == QMetaType::QVariantMap ? col.toMap() : QVariantMap();
}

} // namespace

QVariantMap JWIPPPresetSettingsFromAttributes(const QVariant &attributes)
{
    QVariantMap settings;
    // Anything other than a map gives no settings and is not an error.
    if (attributes.metaType().id() != QMetaType::QVariantMap)
        return settings;
    const QVariantMap map = attributes.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        convertAttribute(it.key(), it.value(), settings);
    // A preset names its tray and paper type inside its media-col; a plain media-source or
    // media-type beside it says the same more directly and wins. The members take the spelling
    // the scheduler gives them in the queue's PPD ("photographic-glossy" is "PhotographicGlossy"),
    // as output bins do: a choice the PPD does not list is refused when it is set.
    const QVariantMap col = mediaColOf(attributes);
    const struct {
        const char *member, *settingsKey;
    } members[] = {{"media-source", "InputSlot"}, {"media-type", "MediaType"}};
    for (const auto &m : members) {
        const QString member = QString::fromLatin1(m.member);
        // What counts is that the plain attribute is present, not that it gave a setting. With
        // only a media-col naming "tray-1" as its media-source, InputSlot becomes "Tray1".
        if (!map.contains(member) && col.contains(member))
            JWIPPPresetSetOutputBin(m.member, col.value(member), m.settingsKey, settings);
    }
    return settings;
}

// Writes the two results only when it returns true, and then through both pointers, which must not
// be null. A media-size of 21000 by 29700 gives 21000 * 72 / 2540 = 595.28 and 841.89 points.
bool JWIPPPresetMediaSize(const QVariant &attributes, double *widthInPoints, double *heightInPoints)
{
    const QVariant size = mediaColOf(attributes).value(QStringLiteral("media-size"));
    if (size.metaType().id() != QMetaType::QVariantMap)
        return false;
    const QVariant x = size.toMap().value(QStringLiteral("x-dimension"));
    const QVariant y = size.toMap().value(QStringLiteral("y-dimension"));
    // A range (a roll's width, say) names no one paper.
    if (!isNumber(x) || !isNumber(y) || x.toLongLong() <= 0 || y.toLongLong() <= 0)
        return false;
    // Hundredths of millimetres.
    *widthInPoints = x.toLongLong() * 72.0 / 2540.0;
    *heightInPoints = y.toLongLong() * 72.0 / 2540.0;
    return true;
}
