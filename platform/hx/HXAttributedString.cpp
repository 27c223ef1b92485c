/*
 * Keeps a text and its attribute runs in step: the runs cover the text from start to end, none is
 * empty and no two neighbours are equal. append() is where that rule is kept, since it extends the
 * last run or adds one at the end; range changes, slices and building from foreign runs all
 * rebuild their result through it. Positions are UTF-16 units, as in QString. Equality can compare
 * the run lists directly, because equal content has just one such list.
 */
#include "HXAttributedString.h"

#include <algorithm>

bool operator==(const HXTextAttributes &a, const HXTextAttributes &b)
{
    if (a.foreground.isValid() != b.foreground.isValid())
        return false;
    if (a.foreground.isValid() && a.foreground.rgba64() != b.foreground.rgba64())
        return false;
    return a.fontFamily == b.fontFamily && a.pointSize == b.pointSize && a.bold == b.bold
           && a.italic == b.italic;
}

// Bold and italic have no unset state, so false here turns off a bold or italic base.
QFont HXTextAttributes::font(const QFont &base) const
{
    QFont f(base);
    if (!fontFamily.isEmpty())
        f.setFamilies({fontFamily});
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QTextCharFormat HXTextAttributes::toCharFormat() const
{
    QTextCharFormat format;
    if (!fontFamily.isEmpty())
        format.setFontFamilies({fontFamily});
    if (pointSize > 0)
        format.setFontPointSize(pointSize);
    // False is left out rather than written, and fromCharFormat() reads the missing property back
    // as false.
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    if (foreground.isValid())
        format.setForeground(foreground);
    return format;
}

HXTextAttributes HXTextAttributes::fromCharFormat(const QTextCharFormat &format)
{
    HXTextAttributes a;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty())
            a.fontFamily = families.first();
    }
    if (format.hasProperty(QTextFormat::FontPointSize))
        a.pointSize = format.fontPointSize();
    // Any weight from 700 up counts as bold, so Black (900) becomes plain bold and DemiBold (600)
    // is dropped.
    a.bold = format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::Bold;
    a.italic = format.fontItalic();
    if (format.hasProperty(QTextFormat::ForegroundBrush)
        && format.foreground().style() != Qt::NoBrush)
        a.foreground = format.foreground().color();
    return a;
}

HXAttributedString::HXAttributedString(const QString &text, const HXTextAttributes &attributes)
{
    append(text, attributes);
}

HXAttributedString HXAttributedString::fromRuns(const QString &text,
                                                const QList<HXAttributeRun> &runs)
{
    // One default run covers the text first, so gaps keep the defaults. On "abcdef", bold at 0
    // with length 4 and then italic at 2 with length 4 leave "ab" bold and "cdef" italic.
    HXAttributedString s(text);
    for (const HXAttributeRun &run : runs)
        s.setAttributes(run.attributes, run.start, run.length);
    return s;
}

HXAttributedString HXAttributedString::fromFormatRanges(
    const QString &text, const QList<QTextLayout::FormatRange> &ranges)
{
    HXAttributedString s(text);
    for (const QTextLayout::FormatRange &r : ranges)
        s.setAttributes(HXTextAttributes::fromCharFormat(r.format), r.start, r.length);
    return s;
}

void HXAttributedString::append(const QString &text, const HXTextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    // Taken before the text grows, since a new run begins at the old end.
    const int start = length();
    m_text += text;
    if (!m_runs.isEmpty() && m_runs.last().attributes == attributes)
        m_runs.last().length += int(text.size());
    else
        m_runs.append({start, int(text.size()), attributes});
}

void HXAttributedString::append(const HXAttributedString &other)
{
    for (const HXAttributeRun &run : other.m_runs)
        append(other.m_text.mid(run.start, run.length), run.attributes);
}

// Empties the string and rebuilds it piece by piece. Bold at 2 with length 3 on a plain "abcdef"
// gives from 2 and to 5, so "ab" is appended plain, "cde" bold and "f" plain. A negative start
// loses the part before the text: -2 with length 5 changes the first three characters.
void HXAttributedString::setAttributes(const HXTextAttributes &attributes, int start, int len)
{
    // Clip in 64 bits so that start + len cannot overflow on hostile ranges.
    const qint64 from = std::clamp<qint64>(start, 0, length());
    const qint64 to = std::clamp<qint64>(qint64(start) + std::max(len, 0), from, length());
    if (from == to)
        return;
    const QList<HXAttributeRun> old = std::exchange(m_runs, {});
    const QString text = m_text;
    m_text.clear();
    auto copy = [&](const HXAttributeRun &run, qint64 a, qint64 b) {
        if (a < b)
            append(text.mid(a, b - a), run.attributes);
    };
    bool inserted = false;
    for (const HXAttributeRun &run : old) {
        const qint64 runEnd = run.start + run.length;
        copy(run, run.start, std::min<qint64>(runEnd, from));
        // The first run ending past from marks the place: its head is already copied, and later
        // runs must not insert the range again.
        if (!inserted && runEnd > from) {
            append(text.mid(from, to - from), attributes);
            inserted = true;
        }
        copy(run, std::max<qint64>(run.start, to), runEnd);
    }
}

HXTextAttributes HXAttributedString::attributesAt(int index) const
{
    // Finds the first run that starts after index; the one before it is the only candidate. A
    // negative index has none.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](int i, const HXAttributeRun &run) { return i < run.start; });
    if (it == m_runs.begin())
        return {};
    --it;
    return index < it->start + it->length ? it->attributes : HXTextAttributes{};
}

HXAttributedString HXAttributedString::mid(int start, int len) const
{
    const qint64 from = std::clamp<qint64>(start, 0, length());
    // A negative len means up to the end. A start past the end makes both bounds equal and the
    // result empty.
    const qint64 to = len < 0 ? length() : std::clamp<qint64>(qint64(start) + len, from, length());
    HXAttributedString out;
    // Runs are in order: start at the last one beginning at or before `from` and stop past `to`,
    // so taking every line of a long text stays linear in its length.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), from,
                               [](qint64 i, const HXAttributeRun &run) { return i < run.start; });
    if (it != m_runs.begin())
        --it;
    for (; it != m_runs.end() && it->start < to; ++it) {
        const qint64 a = std::max<qint64>(it->start, from);
        const qint64 b = std::min<qint64>(it->start + it->length, to);
        if (a < b)
            out.append(m_text.mid(a, b - a), it->attributes);
    }
    return out;
}

QList<QTextLayout::FormatRange> HXAttributedString::toFormatRanges() const
{
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(m_runs.size());
    for (const HXAttributeRun &run : m_runs)
        ranges.append({run.start, run.length, run.attributes.toCharFormat()});
    return ranges;
}
