// The panel's entries in the print info: option flags and what they show, the snapshot taken when
// the window loads, presets, the Print button, the remote pane host, the panes the user opened,
// the page count and the page ranges.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"

using namespace JWPrintInfoStore;

namespace {
using ObjectList = QList<std::shared_ptr<HXObject>>;
}

const QString &HXPrintInfo::presetObjectKey()
{
    return kJWPesetKey;
}

const QString &HXPrintInfo::presetsControllerKey()
{
    return kJWPresetsControllerKey;
}

const QString &HXPrintInfo::remotePDEHostKey()
{
    return kJWRemotePDEHostKey;
}

// ---- Option flags ------------------------------------------------------------------------------

uint32_t HXPrintInfo::panelOptionFlags() const
{
    // Without an entry no flag is set, so the three showing...() questions below answer no.
    return uint32_t(integerEntry(*this, kJWPanelOptionFlagsKey).value_or(0));
}

void HXPrintInfo::setPanelOptionFlags(uint32_t flags)
{
    setDictionaryValue(kJWPanelOptionFlagsKey, integerValue(flags));
}

// The page-attributes pane inside the panel shows paper size, orientation and scale together.
bool HXPrintInfo::showingPaperSize() const
{
    return panelOptionFlags() & (kJWPanelOptionPaperSize | kJWPanelOptionPageAttributes);
}

bool HXPrintInfo::showingOrientation() const
{
    return panelOptionFlags() & (kJWPanelOptionOrientation | kJWPanelOptionPageAttributes);
}

bool HXPrintInfo::showingScale() const
{
    return panelOptionFlags() & (kJWPanelOptionScale | kJWPanelOptionPageAttributes);
}

// ---- Snapshot, presets, remote host ------------------------------------------------------------

std::shared_ptr<HXPrintInfo> HXPrintInfo::origPrintInfo() const
{
    return dictionaryObjectOf<HXPrintInfo>(kJWOrigPrintInfoKey);
}

void HXPrintInfo::setOrigPrintInfo(const std::shared_ptr<HXPrintInfo> &snapshot)
{
    setDictionaryObject(kJWOrigPrintInfoKey, snapshot);
}

void HXPrintInfo::setPresetObject(const std::shared_ptr<HXObject> &preset)
{
    // Compares pointers, not contents: another object with equal contents counts as a new preset
    // and is announced.
    if (preset == dictionaryObject(kJWPesetKey))
        return;
    setDictionaryObject(kJWPesetKey, preset);
    sendDidChangeValueForKey(QStringLiteral("presetObject"));
}

ObjectList HXPrintInfo::appliedPresetObjects()
{
    const QVariant stored = dictionaryValue(kJWAppliedPresetsListKey);
    // An entry that is missing or of another type is replaced by an empty list, so merely reading
    // can write to the dictionary. This is why the method is not const.
    if (stored.metaType() == QMetaType::fromType<ObjectList>())
        return stored.value<ObjectList>();
    setDictionaryValue(kJWAppliedPresetsListKey, QVariant::fromValue(ObjectList()));
    return {};
}

void HXPrintInfo::setAppliedPresetObjects(const ObjectList &presets, const QStringList &jobPresetNames)
{
    const QVariant stored = dictionaryValue(kJWAppliedPresetsListKey);
    // Lists are equal when they hold the same objects in the same order; {A, B} and {B, A} differ.
    // The job preset names play no part in this test.
    if (stored.metaType() == QMetaType::fromType<ObjectList>() && stored.value<ObjectList>() == presets)
        return;
    setDictionaryValue(kJWAppliedPresetsListKey, QVariant::fromValue(presets));
    // The job presets travel with the job by name; once none is applied any more, the list goes.
    if (!jobPresetNames.isEmpty())
        setValueInPrintSettings(jobPresetNames, kJWAppliedIPPPresetsListKey);
    else if (setting(*this, kJWAppliedIPPPresetsListKey).isValid())
        setValueInPrintSettings(QVariant(), kJWAppliedIPPPresetsListKey);
    sendDidChangeValueForKey(QStringLiteral("appliedPresetsList"));
}

void HXPrintInfo::clearAppliedPresetsList()
{
    // Returns only when there is no entry at all. An empty list, such as appliedPresetObjects()
    // stores on first reading, is still a valid value, so it is removed and the change announced.
    if (!dictionaryValue(kJWAppliedPresetsListKey).isValid())
        return;
    setDictionaryValue(kJWAppliedPresetsListKey, QVariant());
    // Checked first so that settings which never had the list are not written to.
    if (setting(*this, kJWAppliedIPPPresetsListKey).isValid())
        setValueInPrintSettings(QVariant(), kJWAppliedIPPPresetsListKey);
    sendDidChangeValueForKey(QStringLiteral("appliedPresetsList"));
}

void HXPrintInfo::setRemotePDEHost(const std::shared_ptr<HXObject> &host)
{
    setDictionaryObject(kJWRemotePDEHostKey, host);
}

// ---- Print button ------------------------------------------------------------------------------

QString HXPrintInfo::printButtonTitle() const
{
    return stringEntry(*this, kJWPrintButtonTitleKey);
}

void HXPrintInfo::setPrintButtonTitle(const QString &title)
{
    // A null title lets the panel choose its own; an empty one is a title of its own.
    const QString current = printButtonTitle();
    // Qt treats a null and an empty string as equal, so the null state is compared as well.
    // Without it, going from the panel's own title to an empty one would be taken for no change.
    if (title == current && title.isNull() == current.isNull())
        return;
    setDictionaryValue(kJWPrintButtonTitleKey, textValue(title));
    sendDidChangeValueForKey(QStringLiteral("printButtonTitle"));
}

bool HXPrintInfo::printButtonEnabled()
{
    const auto v = integerEntry(*this, kJWPrintButtonEnabledKey);
    if (!v) {
        // The first reading records the default, enabled, directly in the dictionary and announces
        // nothing.
        setDictionaryValue(kJWPrintButtonEnabledKey, true);
        return true;
    }
    return *v != 0;
}

void HXPrintInfo::setPrintButtonEnabled(bool enabled)
{
    // Calling the getter here may store the default first. On a fresh print info, enabling
    // therefore ends at this test with true recorded, while disabling goes on, stores false and is
    // announced.
    if (enabled == printButtonEnabled())
        return;
    setDictionaryValue(kJWPrintButtonEnabledKey, enabled);
    sendDidChangeValueForKey(QStringLiteral("printButtonEnabled"));
}

// ---- Panes the user opened ---------------------------------------------------------------------

QString HXPrintInfo::disclosedPrinterOptions() const
{
    return stringEntry(*this, kJWDisclosedPrinterOptionsKey);
}

// Titles are compared whole: "Layout" is a title of its own after "Layout Options".
void HXPrintInfo::setDisclosedPrinterOptions(const QString &title)
{
    if (title.isEmpty())
        return;
    static const QString separator = QStringLiteral(", ");
    // With "Layout Options" stored, opening "Layout" gives "Layout Options, Layout". Opening it
    // again leaves the text as it is, but the list is still stored and announced, since no early
    // return covers a known title.
    QString list = disclosedPrinterOptions();
    if (list.isEmpty())
        list = title;
    else if (!list.split(separator).contains(title))
        list += separator + title;
    setDictionaryValue(kJWDisclosedPrinterOptionsKey, list);
    sendDidChangeValueForKey(QStringLiteral("disclosedPrinterOptions"));
}

// ---- Page count and ranges ---------------------------------------------------------------------

int64_t HXPrintInfo::pageCount() const
{
    // Zero stands for a count that has not been set.
    return integerEntry(*this, kJWPageCountKey).value_or(0);
}

void HXPrintInfo::setPageCount(int64_t count)
{
    if (count == pageCount())
        return;
    setDictionaryValue(kJWPageCountKey, integerValue(count));
    sendDidChangeValueForKey(QStringLiteral("pageCount"));
}

// Without stored ranges this builds a single range from 0 over the page count, for example {0, 12}
// for twelve pages, and stores it. The stored range does not follow a later setPageCount(); after
// clearPageRanges() the next call builds it from the count of that moment.
QList<HXRange> HXPrintInfo::pageRanges()
{
    const QVariant stored = dictionaryValue(kJWPageRangesKey);
    if (stored.metaType() == QMetaType::fromType<QList<HXRange>>())
        return stored.value<QList<HXRange>>();
    const QList<HXRange> all{HXRange{0, pageCount()}};
    setDictionaryValue(kJWPageRangesKey, QVariant::fromValue(all));
    return all;
}

void HXPrintInfo::setPageRanges(const QList<HXRange> &ranges)
{
    const QVariant stored = dictionaryValue(kJWPageRangesKey);
    // The type is tested first, so an entry of another type is never taken as equal and gets
    // overwritten. The order of the ranges matters to the comparison.
    if (stored.metaType() == QMetaType::fromType<QList<HXRange>>() && stored.value<QList<HXRange>>() == ranges)
        return;
    setDictionaryValue(kJWPageRangesKey, QVariant::fromValue(ranges));
    sendDidChangeValueForKey(QStringLiteral("pageRanges"));
}

// Drops the ranges without announcing "pageRanges", unlike setPageRanges(). Observers that must
// know have to be told by the caller.
void HXPrintInfo::clearPageRanges()
{
    setDictionaryValue(kJWPageRangesKey, QVariant());
}
