// Rich Text Format for attributed strings: the character attributes HXAttributedString carries
// (font family, point size, bold, italic, text colour), written as RTF 1.x and read back from
// RTF made by this writer or by other programs. Everything else in a document (paragraph
// layout, pictures, fields, style sheets) is skipped; only its text is kept.
#pragma once

#include "HXAttributedString.h"

#include <QByteArray>

class HXRTF {
public:
    HXRTF() = delete;

    // A whole document: ANSI code page 1252 header, font and colour tables, one group per run.
    // Characters outside ASCII are written as \uN with a code-page-1252 fallback; "\n" and
    // U+2029 become \par, U+2028 \line, tabs \tab. Sizes are kept to the half point.
    static QByteArray write(const HXAttributedString &text);

    // Reads the text and character attributes of an RTF document. *ok (when given) is false
    // only when data is not RTF at all (the answer is then empty); damaged or truncated RTF
    // gives what could be read. Work and memory stay linear in the input size.
    static HXAttributedString read(const QByteArray &data, bool *ok = nullptr);
};
