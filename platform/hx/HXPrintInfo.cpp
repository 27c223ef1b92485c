// The toolkit's own part of the print info: the library objects, the dictionary, the toolkit's
// values that follow the page format and the print settings, and snapshots.
#include "HXPrintInfo.h"

#include "printing/JWPaper.h"

#include <algorithm>
#include <cmath>

const QString HXPrintAllPages = QStringLiteral("HXPrintAllPages");
const QString HXPrintFirstPage = QStringLiteral("HXPrintFirstPage");
const QString HXPrintLastPage = QStringLiteral("HXPrintLastPage");
const QString HXPrintCopies = QStringLiteral("HXPrintCopies");
const QString HXPrintSelectionOnly = QStringLiteral("HXPrintSelectionOnly");
const QString HXPrintProtected = QStringLiteral("HXPrintProtected");

const QString HXTrellisOrientationKeyPath = QStringLiteral("orientation");
const QString HXPrintInfoScalingFactorKey = QStringLiteral("scalingFactor");
const QString HXPrintInfoPaperSizeKey = QStringLiteral("paperSize");
const QString HXPrintInfoPrinterKey = QStringLiteral("printer");

namespace {

// Holds one reference to a library object and releases it at the end.
template <class T>
class LibraryRef {
public:
    LibraryRef() = default;
    explicit LibraryRef(T adopted) : m_p(adopted) {}
    LibraryRef(const LibraryRef &) = delete;
    LibraryRef &operator=(const LibraryRef &) = delete;
    ~LibraryRef() { JWRelease(m_p); }
    T get() const { return m_p; }
    // Releases what is held and hands out the emptied slot for a create or copy call to fill. The
    // slot then owns one reference, so a borrowed object must be retained before it is stored
    // here.
    T *outPtr()
    {
        JWRelease(m_p);
        m_p = nullptr;
        return &m_p;
    }

private:
    T m_p = nullptr;
};

bool isLandscape(uint16_t pageFormatOrientation)
{
    return pageFormatOrientation == kJWLandscape || pageFormatOrientation == kJWReverseLandscape;
}

} // namespace

// create fills the three library references once, and later changes are made inside those objects,
// which is why the borrowed pointers stay valid. The dictionary holds free entries beside mirrors
// of some print settings.
struct HXPrintInfo::Private {
    LibraryRef<::JWPrintSettings> settings;
    LibraryRef<::JWPageFormat> format;
    LibraryRef<::JWPrintSession> session;
    QVariantMap dictionary;
    std::shared_ptr<HXPrinter> printer;

    // The toolkit's values as last brought in line with the page format.
    int orientation = HXPaperOrientationPortrait;
    double scalingFactor = 1.0;
    QSizeF paperSize;
};

HXPrintInfo::HXPrintInfo(Passkey) : d(std::make_unique<Private>()) {}

HXPrintInfo::~HXPrintInfo() = default;

std::shared_ptr<HXPrintInfo> HXPrintInfo::create()
{
    return create(nullptr, nullptr, nullptr);
}

std::shared_ptr<HXPrintInfo> HXPrintInfo::create(::JWPrintSettings settings, ::JWPageFormat format,
                                                 ::JWPrintSession session)
{
    auto info = std::make_shared<HXPrintInfo>(Passkey{});
    Private &p = *info->d;
    // The session is settled first because new print settings take their defaults from it.
    if (session) {
        // The reference taken here is the one LibraryRef releases at the end; the caller keeps its
        // own.
        JWRetain(session);
        *p.session.outPtr() = session;
    } else {
        JWSessionCreate(p.session.outPtr());
    }
    if (settings) {
        JWRetain(settings);
        *p.settings.outPtr() = settings;
    } else {
        JWPrintSettingsCreate(p.settings.outPtr());
        JWSessionDefaultPrintSettings(p.session.get(), p.settings.get());
    }
    if (format) {
        JWRetain(format);
        *p.format.outPtr() = format;
    } else {
        JWPageFormatCreate(p.format.outPtr());
    }
    // Bring the toolkit's values in line silently: nobody observes a print info being made.
    info->updateFromJWPrintSettings();
    // Orientation and scale are stored directly first, so the update below finds only the paper
    // size to bring in line.
    uint16_t o = kJWPortrait;
    JWGetOrientation(p.format.get(), &o);
    double scale = 100.0;
    JWGetScale(p.format.get(), &scale);
    p.orientation = isLandscape(o) ? HXPaperOrientationLandscape : HXPaperOrientationPortrait;
    p.scalingFactor = scale / 100.0;
    info->updateFromJWPageFormat();
    return info;
}

std::shared_ptr<HXPrintInfo> HXPrintInfo::copy() const
{
    LibraryRef<::JWPrintSettings> settings;
    LibraryRef<::JWPageFormat> format;
    LibraryRef<::JWPrintSession> session;
    JWPrintSettingsCopy(d->settings.get(), settings.outPtr());
    JWPageFormatCopy(d->format.get(), format.outPtr());
    JWSessionCopy(d->session.get(), session.outPtr());
    // create retains the three copies and the local references drop theirs on return, which leaves
    // the snapshot holding them.
    auto info = create(settings.get(), format.get(), session.get());
    // Replaces the entries create derived from the settings. This keeps a value the settings
    // cannot express, such as HXPrintAllPages set to false while the page range is still the full
    // one.
    info->d->dictionary = d->dictionary;
    info->d->printer = d->printer;
    return info;
}

::JWPrintSettings HXPrintInfo::JWPrintSettings() const
{
    return d->settings.get();
}

::JWPageFormat HXPrintInfo::JWPageFormat() const
{
    return d->format.get();
}

::JWPrintSession HXPrintInfo::JWPrintSession() const
{
    return d->session.get();
}

void HXPrintInfo::_setPrintSettings(::JWPrintSettings settings)
{
    // Null, or the very object already held, leaves everything as it is.
    if (!settings || settings == d->settings.get())
        return;
    JWPrintSettingsCopyInto(settings, d->settings.get());
    updateFromJWPrintSettings();
}

void HXPrintInfo::_setPageFormat(::JWPageFormat format)
{
    if (!format || format == d->format.get())
        return;
    JWPageFormatCopyInto(format, d->format.get());
    updateFromJWPageFormat();
}

// Reads orientation, scale and paper from the page format and compares them with the stored values
// to decide which keys to announce. The setters for orientation and scale end here, so the page
// format stays the source of these values.
void HXPrintInfo::updateFromJWPageFormat()
{
    uint16_t o = kJWPortrait;
    JWGetOrientation(d->format.get(), &o);
    double scale = 100.0;
    JWGetScale(d->format.get(), &scale);
    QSizeF size;
    JWPaper paper = nullptr;
    if (JWGetPageFormatPaper(d->format.get(), &paper) == kJWNoErr && paper) {
        double w = 0, h = 0;
        JWPaperGetWidth(paper, &w);
        JWPaperGetHeight(paper, &h);
        // The paper's own width and height are those of the upright sheet, so landscape swaps
        // them: 612 x 792 becomes 792 x 612. Without a paper the size stays a default QSizeF,
        // which is invalid.
        size = isLandscape(o) ? QSizeF(h, w) : QSizeF(w, h);
    }
    const int orientation = isLandscape(o) ? HXPaperOrientationLandscape : HXPaperOrientationPortrait;
    const double factor = scale / 100.0;

    // The differences are worked out before storing, and all three values are stored before the
    // first announcement, so an observer of one key that reads the others sees them up to date.
    const bool orientationChanged = orientation != d->orientation;
    const bool scaleChanged = factor != d->scalingFactor;
    const bool sizeChanged = size != d->paperSize;
    d->orientation = orientation;
    d->scalingFactor = factor;
    d->paperSize = size;
    if (orientationChanged)
        didChangeValueForKey(HXTrellisOrientationKeyPath);
    if (scaleChanged)
        didChangeValueForKey(HXPrintInfoScalingFactorKey);
    if (sizeChanged)
        didChangeValueForKey(HXPrintInfoPaperSizeKey);
}

// Rewrites the five job entries of the dictionary from the print settings and leaves its other
// entries alone. Call it after any write to the settings, or the dictionary keeps the old values.
void HXPrintInfo::updateFromJWPrintSettings()
{
    ::JWPrintSettings s = d->settings.get();
    uint32_t copies = 1, first = 1, last = kJWPrintSettingsLastPageAll;
    JWGetCopies(s, &copies);
    JWGetFirstPage(s, &first);
    JWGetLastPage(s, &last);
    QVariant selection;
    JWPrintSettingsGetValue(s, kJWPrintSettingsSelectionOnlyKey, &selection);
    d->dictionary.insert(HXPrintCopies, qlonglong(copies));
    d->dictionary.insert(HXPrintFirstPage, qlonglong(first));
    d->dictionary.insert(HXPrintLastPage, qlonglong(last));
    // Derived from the range rather than stored in the settings: first page 1 with an open end
    // gives true, while pages 2 to the end or 1 to 5 give false.
    d->dictionary.insert(HXPrintAllPages, first <= 1 && last >= kJWPrintSettingsLastPageAll);
    // Only a real bool counts; a missing value or a string such as "true" reads as false.
    d->dictionary.insert(HXPrintSelectionOnly, selection.metaType().id() == QMetaType::Bool && selection.toBool());
}

std::shared_ptr<HXPrinter> HXPrintInfo::printer() const
{
    return d->printer;
}

void HXPrintInfo::setPrinter(std::shared_ptr<HXPrinter> printer)
{
    // Compared by identity, so another HXPrinter object for the same printer still counts as a
    // change.
    if (printer == d->printer)
        return;
    d->printer = std::move(printer);
    didChangeValueForKey(HXPrintInfoPrinterKey);
}

int HXPrintInfo::orientation() const
{
    return d->orientation;
}

void HXPrintInfo::setOrientation(int orientation)
{
    uint16_t current = kJWPortrait;
    JWGetOrientation(d->format.get(), &current);
    // Any value other than portrait is taken as landscape.
    const bool landscape = orientation != HXPaperOrientationPortrait;
    // Written only when the page has to turn, so asking for landscape keeps a reverse landscape
    // page. Turning to portrait gives plain portrait, whichever landscape it was.
    if (landscape != isLandscape(current))
        JWSetOrientation(d->format.get(), landscape ? kJWLandscape : kJWPortrait, false);
    updateFromJWPageFormat();
}

double HXPrintInfo::scalingFactor() const
{
    return d->scalingFactor;
}

void HXPrintInfo::setScalingFactor(double factor)
{
    // The negated test refuses NaN as well as zero and negative factors, and isfinite refuses
    // infinity. The old scale then stays.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    // The library's scale is in percent: a factor of 0.5 is written as 50.
    JWSetScale(d->format.get(), factor * 100.0, false);
    updateFromJWPageFormat();
}

QSizeF HXPrintInfo::paperSize() const
{
    return d->paperSize;
}

bool HXPrintInfo::isSelectionOnly() const
{
    return d->dictionary.value(HXPrintSelectionOnly).toBool();
}

void HXPrintInfo::setSelectionOnly(bool selectionOnly)
{
    // Takes the dictionary's write path so that the print setting and its mirror change together.
    setDictionaryValue(HXPrintSelectionOnly, selectionOnly);
}

QVariantMap HXPrintInfo::dictionary() const
{
    return d->dictionary;
}

QStringList HXPrintInfo::dictionaryKeys() const
{
    return d->dictionary.keys();
}

QVariant HXPrintInfo::dictionaryValue(const QString &key) const
{
    return d->dictionary.value(key);
}

// A valid job entry is written to the print settings and then read back into the dictionary, so
// the mirror shows what the settings hold. Other keys go straight into the dictionary. No
// observable key is announced in either case.
void HXPrintInfo::setDictionaryValue(const QString &key, const QVariant &value)
{
    ::JWPrintSettings s = d->settings.get();
    // The toolkit's own job entries live in the print settings; the dictionary mirrors them.
    if (key == HXPrintCopies && value.isValid()) {
        // At least one copy is stored: 0, a negative number or text that is no number all become
        // 1.
        JWSetCopies(s, uint32_t(std::max<qlonglong>(1, value.toLongLong())), false);
        updateFromJWPrintSettings();
        return;
    }
    if ((key == HXPrintFirstPage || key == HXPrintLastPage) && value.isValid()) {
        // Clamped while still 64 bits wide, so a negative page becomes 1 instead of wrapping to a
        // huge number when narrowed.
        const uint32_t page = uint32_t(std::clamp<qlonglong>(value.toLongLong(), 1, kJWPrintSettingsLastPageAll));
        if (key == HXPrintFirstPage)
            JWSetFirstPage(s, page, false);
        else
            JWSetLastPage(s, page, false);
        updateFromJWPrintSettings();
        return;
    }
    if (key == HXPrintAllPages && value.isValid()) {
        // True resets the range to all pages. False leaves the range as it is, since it names no
        // pages to print instead.
        if (value.toBool()) {
            JWSetFirstPage(s, 1, false);
            JWSetLastPage(s, kJWPrintSettingsLastPageAll, false);
        }
        updateFromJWPrintSettings();
        // Has to follow the update, which would derive true again from a full range. A false
        // stored this way lasts until the next updateFromJWPrintSettings.
        d->dictionary.insert(HXPrintAllPages, value.toBool());
        return;
    }
    if (key == HXPrintSelectionOnly) {
        // An invalid value is passed on as invalid, not turned into false. The update afterwards
        // still leaves a bool under this key in the dictionary.
        JWPrintSettingsSetValue(s, kJWPrintSettingsSelectionOnlyKey,
                                value.isValid() ? QVariant(value.toBool()) : QVariant(), false);
        updateFromJWPrintSettings();
        return;
    }
    if (value.isValid())
        d->dictionary.insert(key, value);
    else
        d->dictionary.remove(key);
}

// Touches the dictionary only. A job key such as HXPrintCopies keeps its print setting, and the
// next updateFromJWPrintSettings inserts it again.
void HXPrintInfo::removeDictionaryValues(const QStringList &keys)
{
    for (const QString &key : keys)
        d->dictionary.remove(key);
}

std::shared_ptr<HXObject> HXPrintInfo::dictionaryObject(const QString &key) const
{
    const auto it = d->dictionary.constFind(key);
    // The type must match exactly: a shared_ptr to a derived class put in through
    // setDictionaryValue is not found here. setDictionaryObject stores the base pointer type this
    // test expects.
    if (it == d->dictionary.cend() || it->metaType() != QMetaType::fromType<std::shared_ptr<HXObject>>())
        return nullptr;
    return it->value<std::shared_ptr<HXObject>>();
}

void HXPrintInfo::setDictionaryObject(const QString &key, std::shared_ptr<HXObject> object)
{
    // The dictionary shares ownership, so the object lives at least until its entry is replaced or
    // removed here and in every snapshot that copied it.
    if (object)
        d->dictionary.insert(key, QVariant::fromValue(std::move(object)));
    else
        d->dictionary.remove(key);
}
