// Text with character attributes (font family, size, weight, slant, colour) kept as runs, the
// value type behind rich texts such as the watermark text. It is a plain value: copyable,
// comparable, and free of any text-document machinery, so it can sit in a QVariant or a store.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

// The attributes of one run. An empty family, a point size of 0 and an invalid colour mean
// "not set": the reader of the text (a field, the watermark drawing) applies its own default.
struct HXTextAttributes {
    QString fontFamily;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    QColor foreground;

    // Colours compare by their RGBA value, whatever colour model they were made in.
    friend bool operator==(const HXTextAttributes &a, const HXTextAttributes &b);

    // The font these attributes describe; attributes that are not set come from base.
    QFont font(const QFont &base = QFont()) const;
    QTextCharFormat toCharFormat() const;
    // Reads back only what a format sets explicitly, so an unset property stays unset.
    static HXTextAttributes fromCharFormat(const QTextCharFormat &format);
};

struct HXAttributeRun {
    int start = 0;
    int length = 0;
    HXTextAttributes attributes;

    friend bool operator==(const HXAttributeRun &, const HXAttributeRun &) = default;
};

class HXAttributedString {
public:
    HXAttributedString() = default;
    explicit HXAttributedString(const QString &text, const HXTextAttributes &attributes = {});

    // Builds a string from runs that may overlap, leave gaps or reach past the text: later runs
    // win, gaps get default attributes, parts outside the text are dropped.
    static HXAttributedString fromRuns(const QString &text, const QList<HXAttributeRun> &runs);
    static HXAttributedString fromFormatRanges(const QString &text,
                                               const QList<QTextLayout::FormatRange> &ranges);

    const QString &string() const { return m_text; }
    // Runs cover the whole text in order, none empty, no two neighbours alike.
    const QList<HXAttributeRun> &runs() const { return m_runs; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }

    void append(const QString &text, const HXTextAttributes &attributes = {});
    void append(const HXAttributedString &other);
    // Gives one range new attributes; the range is clipped to the text.
    void setAttributes(const HXTextAttributes &attributes, int start, int length);
    // The attributes of the character at index (defaults outside the text).
    HXTextAttributes attributesAt(int index) const;
    HXAttributedString mid(int start, int length = -1) const;

    // The runs as formats for QTextLayout, QLineEdit or QPainter-based drawing.
    QList<QTextLayout::FormatRange> toFormatRanges() const;

    friend bool operator==(const HXAttributedString &a, const HXAttributedString &b)
    {
        return a.m_text == b.m_text && a.m_runs == b.m_runs;
    }

private:
    QString m_text;
    QList<HXAttributeRun> m_runs;
};
