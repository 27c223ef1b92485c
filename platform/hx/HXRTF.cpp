#include "HXRTF.h"

#include "HXLog.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

// Limits that keep hostile documents cheap: nesting beyond kMaxDepth is skipped, sizes are held
// to what text can sensibly be drawn at, and fallback skip counts stay small.
constexpr int kMaxDepth = 256;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxFallbackSkip = 255;
constexpr int kMaxWordLength = 32;
constexpr int kAnsiCodePage = 1252;

// ---- code pages --------------------------------------------------------------------------------

// Code page 1252 differs from Latin-1 only in 0x80-0x9F; unassigned bytes map to the C1 control of
// the same value, as the system converters of that code page do.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t cp1252ToUnicode(uchar b)
{
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
}

// The code-page-1252 byte for a character, or 0 when it has none.
uchar cp1252FromUnicode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return uchar(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c && c > 0xFF)
            return uchar(0x80 + i);
    return 0;
}

// The Windows code page a font's \fcharset names; 0 means "the document's code page".
int codePageForCharset(int charset)
{
    static const QHash<int, int> table = {
        {77, 10000}, {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
        {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
    return table.value(charset, 0);
}

QByteArray encodingNameForCodePage(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 65001: return "UTF-8";
    default: break;
    }
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        return "windows-" + QByteArray::number(codePage);
    return "cp" + QByteArray::number(codePage);
}

// Turns runs of code-page bytes into text; converters are made once per code page. A code page
// the toolkit cannot convert is read as Latin-1, which at least keeps ASCII intact.
class CodePageDecoder {
public:
    QString decode(int codePage, QByteArrayView bytes)
    {
        if (codePage == kAnsiCodePage) {
            QString s(bytes.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                s[i] = QChar(cp1252ToUnicode(uchar(bytes[i])));
            return s;
        }
        if (m_decoders.size() >= 64 && !m_decoders.count(codePage))
            m_decoders.clear(); // a document naming code page after code page stays cheap
        auto &decoder = m_decoders[codePage];
        if (!decoder) {
            decoder = std::make_unique<QStringDecoder>(encodingNameForCodePage(codePage).constData());
            if (!decoder->isValid())
                qCDebug(lcFendrelPlatform, "%s: no converter for code page %d, reading it as Latin-1",
                        HX_METHOD, codePage);
        }
        if (!decoder->isValid())
            return QString::fromLatin1(bytes);
        decoder->resetState();
        return decoder->decode(bytes);
    }

private:
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// ---- tokens ------------------------------------------------------------------------------------

struct Token {
    enum Kind { End, Open, Close, Word, Symbol, Hex, Byte };
    Token(Kind k = End, char c = 0) : kind(k), ch(c) {}

    Kind kind;
    std::string_view word; // Word: its letters (empty when overlong)
    bool hasParam = false;
    int param = 0;
    char ch; // Symbol: the character after the backslash; Hex, Byte: the byte
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits RTF into groups, control words (with their parameter), control symbols, hex escapes and
// text bytes. Binary data after \binN is stepped over here, so no caller ever sees it as text.
class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView data) : m_data(data) {}

    Token next()
    {
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{': return {Token::Open};
            case '}': return {Token::Close};
            case '\\': return control();
            case '\r':
            case '\n': continue;
            default: return {Token::Byte, c};
            }
        }
        return {};
    }

private:
    char peek() const { return m_pos < m_data.size() ? m_data[m_pos] : '\0'; }

    Token control()
    {
        if (m_pos >= m_data.size())
            return {};
        const char c = m_data[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            if (c == '\'')
                return hexEscape();
            return {Token::Symbol, c};
        }
        Token t(Token::Word);
        const qsizetype start = m_pos;
        while (isLetter(peek()))
            ++m_pos;
        if (m_pos - start <= kMaxWordLength)
            t.word = std::string_view(m_data.data() + start, size_t(m_pos - start));
        const bool negative = peek() == '-' && m_pos + 1 < m_data.size()
                              && isDigit(m_data[m_pos + 1]);
        if (negative)
            ++m_pos;
        if (isDigit(peek())) {
            qint64 value = 0;
            while (isDigit(peek()))
                value = std::min<qint64>(value * 10 + (m_data[m_pos++] - '0'), qint64(INT_MAX) + 1);
            t.hasParam = true;
            t.param = int(std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX));
        }
        if (peek() == ' ')
            ++m_pos;
        if (t.word == "bin" && t.hasParam)
            m_pos += std::clamp<qint64>(t.param, 0, m_data.size() - m_pos);
        return t;
    }

    // \'hh; a malformed escape is dropped along with the digits that were valid.
    Token hexEscape()
    {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            const int digit = hexValue(peek());
            if (digit < 0)
                return {Token::Symbol};
            value = value * 16 + digit;
            ++m_pos;
        }
        return {Token::Hex, char(value)};
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// ---- reader ------------------------------------------------------------------------------------

enum class Keyword {
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, FontTable, ColorTable, F, FCharset, Cpg, Red, Green,
    Blue, Plain, B, I, Fs, Cf, Skip, Char,
};

struct KeywordInfo {
    Keyword keyword;
    char16_t ch = 0; // Char: the text the word stands for
};

const KeywordInfo *findKeyword(std::string_view word)
{
    static const std::unordered_map<std::string_view, KeywordInfo> table = [] {
        std::unordered_map<std::string_view, KeywordInfo> t = {
            {"ansi", {Keyword::Ansi}}, {"mac", {Keyword::Mac}}, {"pc", {Keyword::Pc}},
            {"pca", {Keyword::Pca}}, {"ansicpg", {Keyword::AnsiCpg}}, {"deff", {Keyword::Deff}},
            {"uc", {Keyword::Uc}}, {"u", {Keyword::U}}, {"fonttbl", {Keyword::FontTable}},
            {"colortbl", {Keyword::ColorTable}}, {"f", {Keyword::F}},
            {"fcharset", {Keyword::FCharset}}, {"cpg", {Keyword::Cpg}}, {"red", {Keyword::Red}},
            {"green", {Keyword::Green}}, {"blue", {Keyword::Blue}}, {"plain", {Keyword::Plain}},
            {"b", {Keyword::B}}, {"i", {Keyword::I}}, {"fs", {Keyword::Fs}}, {"cf", {Keyword::Cf}},
            {"par", {Keyword::Char, u'\n'}}, {"sect", {Keyword::Char, u'\n'}},
            {"page", {Keyword::Char, u'\n'}}, {"row", {Keyword::Char, u'\n'}},
            {"line", {Keyword::Char, 0x2028}}, {"tab", {Keyword::Char, u'\t'}},
            {"cell", {Keyword::Char, u'\t'}}, {"emdash", {Keyword::Char, 0x2014}},
            {"endash", {Keyword::Char, 0x2013}}, {"bullet", {Keyword::Char, 0x2022}},
            {"lquote", {Keyword::Char, 0x2018}}, {"rquote", {Keyword::Char, 0x2019}},
            {"ldblquote", {Keyword::Char, 0x201C}}, {"rdblquote", {Keyword::Char, 0x201D}},
            {"emspace", {Keyword::Char, 0x2003}}, {"enspace", {Keyword::Char, 0x2002}},
            {"qmspace", {Keyword::Char, 0x2005}}, {"zwj", {Keyword::Char, 0x200D}},
            {"zwnj", {Keyword::Char, 0x200C}}, {"ltrmark", {Keyword::Char, 0x200E}},
            {"rtlmark", {Keyword::Char, 0x200F}},
        };
        // Destinations whose content is not part of the text.
        for (std::string_view w :
             {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
              "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "xe", "tc", "txe",
              "rxe", "themedata", "colorschememapping", "latentstyles", "datastore", "listtable",
              "listoverridetable", "rsidtbl", "generator", "revtbl", "filetbl", "annotation",
              "atnid", "atnauthor", "private", "nonshppict", "shp", "shpinst", "docvar",
              "bkmkstart", "bkmkend"})
            t.emplace(w, KeywordInfo{Keyword::Skip});
        return t;
    }();
    auto it = table.find(word);
    return it == table.end() ? nullptr : &it->second;
}

enum class Destination { Body, FontTable, ColorTable, Skip };

// What a group carries and restores on its close.
struct GroupState {
    Destination destination = Destination::Body;
    int font = -1; // -1: the document's default font
    int halfPoints = 0;
    bool bold = false;
    bool italic = false;
    int color = -1; // -1: automatic; \cf0 is the table's first entry, usually automatic too
    int fallbackSkip = 1;
};

struct FontEntry {
    QString name;
    int codePage = 0;
};

// One pass over the tokens with a stack of group states; text goes to the destination of the
// innermost group. Code-page bytes are collected and converted together, so that double-byte
// code pages decode correctly.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_tokens(data) {}

    HXAttributedString read()
    {
        for (Token t = m_tokens.next(); t.kind != Token::End; t = m_tokens.next()) {
            if (t.kind != Token::Byte && t.kind != Token::Hex)
                flushBytes();
            if (t.kind == Token::Open || t.kind == Token::Close) {
                m_pendingSkip = 0;
                if (t.kind == Token::Open)
                    openGroup();
                else if (!closeGroup())
                    break;
                continue;
            }
            if (skipping())
                continue;
            if (m_pendingSkip > 0) {
                --m_pendingSkip; // the \u fallback
                continue;
            }
            switch (t.kind) {
            case Token::Word: controlWord(t); break;
            case Token::Symbol: controlSymbol(t.ch); break;
            case Token::Hex: byte(uchar(t.ch), false); break;
            case Token::Byte: byte(uchar(t.ch), true); break;
            default: break;
            }
        }
        flushBytes();
        if (!m_stack.isEmpty())
            qCDebug(lcFendrelPlatform, "%s: document ends inside %lld open groups", HX_METHOD,
                    qlonglong(m_stack.size() + m_overflow));
        return withSurrogatesMended(m_out);
    }

private:
    GroupState &state() { return m_stack.last(); }
    bool skipping() const
    {
        return m_overflow > 0 || m_stack.isEmpty()
               || m_stack.last().destination == Destination::Skip;
    }
    // Destinations are honoured only inside the document's group, so a stray one cannot hide
    // the rest of the document.
    void enterDestination(Destination d)
    {
        if (m_stack.size() >= 2)
            state().destination = d;
    }

    void openGroup()
    {
        if (m_stack.size() >= kMaxDepth)
            ++m_overflow;
        else
            m_stack.append(GroupState(m_stack.isEmpty() ? GroupState{} : m_stack.last()));
    }

    // Answers false once the document's own group has closed.
    bool closeGroup()
    {
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        if (m_stack.isEmpty())
            return false;
        if (m_stack.last().destination == Destination::FontTable)
            endFont(); // an entry may end at its group without a ';'
        m_stack.removeLast();
        return !m_stack.isEmpty();
    }

    void controlWord(const Token &t)
    {
        const KeywordInfo *info = findKeyword(t.word);
        if (!info)
            return;
        const bool on = !t.hasParam || t.param != 0;
        GroupState &s = state();
        switch (info->keyword) {
        case Keyword::Ansi: m_codePage = kAnsiCodePage; break;
        case Keyword::Mac: m_codePage = 10000; break;
        case Keyword::Pc: m_codePage = 437; break;
        case Keyword::Pca: m_codePage = 850; break;
        case Keyword::AnsiCpg:
            if (t.param > 0)
                m_codePage = t.param;
            break;
        case Keyword::Deff: m_defaultFont = t.param; break;
        case Keyword::Uc: s.fallbackSkip = std::clamp(t.param, 0, kMaxFallbackSkip); break;
        case Keyword::U:
            if (t.hasParam)
                unicode(t.param);
            break;
        case Keyword::FontTable: enterDestination(Destination::FontTable); break;
        case Keyword::ColorTable: enterDestination(Destination::ColorTable); break;
        case Keyword::Skip: enterDestination(Destination::Skip); break;
        case Keyword::F:
            if (s.destination == Destination::FontTable) {
                endFont();
                m_fontIndex = t.param;
                m_fontCodePage = 0;
            } else {
                s.font = t.param;
            }
            break;
        case Keyword::FCharset:
            if (s.destination == Destination::FontTable)
                m_fontCodePage = codePageForCharset(t.param);
            break;
        case Keyword::Cpg:
            if (s.destination == Destination::FontTable && t.param > 0)
                m_fontCodePage = t.param;
            break;
        case Keyword::Red: colorComponent(0, t.param); break;
        case Keyword::Green: colorComponent(1, t.param); break;
        case Keyword::Blue: colorComponent(2, t.param); break;
        case Keyword::Plain: {
            const GroupState plain;
            s.font = plain.font;
            s.halfPoints = plain.halfPoints;
            s.bold = s.italic = false;
            s.color = plain.color;
            break;
        }
        case Keyword::B: s.bold = on; break;
        case Keyword::I: s.italic = on; break;
        case Keyword::Fs: s.halfPoints = t.param > 0 ? std::min(t.param, kMaxHalfPoints) : 0; break;
        case Keyword::Cf: s.color = t.param; break;
        case Keyword::Char: text(QString(QChar(info->ch))); break;
        }
    }

    void colorComponent(int index, int value)
    {
        if (state().destination != Destination::ColorTable)
            return;
        m_rgb[index] = std::clamp(value, 0, 255);
        m_haveRgb = true;
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': byte(uchar(c), false); break;
        case '~': text(QString(QChar(0x00A0))); break;
        case '_': text(QString(QChar(0x2011))); break;
        case '-': text(QString(QChar(0x00AD))); break;
        case '\n':
        case '\r': text(QStringLiteral("\n")); break;
        case '*': enterDestination(Destination::Skip); break;
        default: break;
        }
    }

    // \uN: N is a signed 16-bit UTF-16 unit; the next fallbackSkip characters stand in for it.
    void unicode(int value)
    {
        if (value < 0 && value >= -32768)
            value += 65536;
        if (value > 0xFFFF)
            value = QChar::ReplacementCharacter;
        // A paragraph separator is what \par gives: the writer writes it as \par, so text read,
        // written and read again stays the same.
        if (value == 0x2029)
            value = '\n';
        if (value >= 0x20 || value == '\t' || value == '\n')
            text(QString(QChar(char16_t(value))));
        m_pendingSkip = state().fallbackSkip;
    }

    // A text byte (literal says it was not escaped, so ';' may end a table entry).
    void byte(uchar b, bool literal)
    {
        const Destination d = state().destination;
        if (literal && b == ';' && d == Destination::FontTable) {
            flushBytes();
            endFont();
            return;
        }
        if (literal && b == ';' && d == Destination::ColorTable) {
            m_colors.append(m_haveRgb ? QColor(m_rgb[0], m_rgb[1], m_rgb[2]) : QColor());
            m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
            m_haveRgb = false;
            return;
        }
        if (d != Destination::Body && d != Destination::FontTable)
            return;
        if (b == '\t') {
            flushBytes();
            text(QStringLiteral("\t"));
            return;
        }
        if (b < 0x20)
            return;
        const int codePage = d == Destination::FontTable && m_fontCodePage > 0 ? m_fontCodePage
                                                                               : currentCodePage();
        if (codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(char(b));
    }

    // Converts the collected code-page bytes and hands them on as text.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        QString s = m_decoder.decode(m_bytesCodePage, m_bytes);
        m_bytes.clear();
        // A converter marks bytes it cannot convert with a control character (U+001A), which the
        // writer leaves out: read it as the replacement character, so reading again after writing
        // gives the same text.
        for (QChar &c : s) {
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                c = QChar(QChar::ReplacementCharacter);
        }
        text(s);
    }

    // Hands decoded text to the destination of the innermost group.
    void text(const QString &s)
    {
        switch (state().destination) {
        case Destination::Body: m_out.append(s, currentAttributes()); break;
        case Destination::FontTable:
            if (m_fontIndex >= 0)
                m_fontName += s;
            break;
        default: break;
        }
    }

    // Stores the font-table entry being read, if any.
    void endFont()
    {
        if (m_fontIndex >= 0)
            m_fonts.insert(m_fontIndex, {m_fontName.trimmed(), m_fontCodePage});
        m_fontIndex = -1;
        m_fontName.clear();
    }

    // The font in effect: the group's own, else the document's default.
    int resolvedFont() { return state().font >= 0 ? state().font : m_defaultFont; }

    // Eight-bit text follows its font's character set, else the document's code page.
    int currentCodePage()
    {
        const auto it = m_fonts.constFind(resolvedFont());
        return it != m_fonts.cend() && it->codePage > 0 ? it->codePage : m_codePage;
    }

    HXTextAttributes currentAttributes()
    {
        const GroupState &s = state();
        HXTextAttributes a;
        a.fontFamily = m_fonts.value(resolvedFont()).name;
        a.pointSize = s.halfPoints / 2.0;
        a.bold = s.bold;
        a.italic = s.italic;
        if (s.color >= 0 && s.color < m_colors.size())
            a.foreground = m_colors[s.color];
        return a;
    }

    // Surrogates arrive one \u at a time; any left without its partner become U+FFFD.
    static HXAttributedString withSurrogatesMended(const HXAttributedString &in)
    {
        QString s = in.string();
        bool changed = false;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
            } else if (s[i].isSurrogate()) {
                s[i] = QChar(QChar::ReplacementCharacter);
                changed = true;
            }
        }
        if (!changed)
            return in;
        HXAttributedString out;
        for (const HXAttributeRun &run : in.runs())
            out.append(s.mid(run.start, run.length), run.attributes);
        return out;
    }

    Tokenizer m_tokens;
    CodePageDecoder m_decoder;
    QList<GroupState> m_stack;
    int m_overflow = 0;
    int m_pendingSkip = 0;
    int m_codePage = kAnsiCodePage;
    int m_defaultFont = -1;

    QHash<int, FontEntry> m_fonts;
    int m_fontIndex = -1;
    int m_fontCodePage = 0;
    QString m_fontName;

    QList<QColor> m_colors;
    int m_rgb[3] = {0, 0, 0};
    bool m_haveRgb = false;

    QByteArray m_bytes;
    int m_bytesCodePage = kAnsiCodePage;
    HXAttributedString m_out;
};

// Where the document's group starts, or -1 when data is not RTF (whitespace and a UTF-8 byte
// order mark may come first).
qsizetype rtfStart(const QByteArray &data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && QChar::isSpace(uchar(data[i])))
        ++i;
    if (data.mid(i, 5) != "{\\rtf" || (i + 5 < data.size() && isLetter(data[i + 5])))
        return -1;
    return i;
}

// ---- writer ------------------------------------------------------------------------------------

// Appends text escaped for RTF; inTable also escapes ';', which ends a table entry.
void appendEscaped(QByteArray &out, QStringView text, bool inTable = false)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case '\\':
        case '{':
        case '}': out += '\\'; out += char(c); continue;
        case '\t': out += "\\tab "; continue;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            [[fallthrough]];
        case '\n':
        case 0x2029: out += "\\par\n"; continue;
        case 0x2028: out += "\\line "; continue;
        case ';':
            if (inTable) {
                out += "\\'3b";
                continue;
            }
            break;
        default: break;
        }
        if (c < 0x20)
            continue;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        out += "\\u" + QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c));
        if (const uchar fallback = cp1252FromUnicode(c))
            out += "\\'" + QByteArray::number(fallback, 16).rightJustified(2, '0');
        else
            out += '?';
    }
}

} // namespace

QByteArray HXRTF::write(const HXAttributedString &text)
{
    // Table indices in order of first use; colour 0 is the automatic colour.
    QHash<QString, int> fontIndex;
    QHash<QRgb, int> colorIndex;
    QByteArray fontTable = "{\\fonttbl";
    QByteArray colorTable = "{\\colortbl;";
    for (const HXAttributeRun &run : text.runs()) {
        const HXTextAttributes &a = run.attributes;
        if (!a.fontFamily.isEmpty() && !fontIndex.contains(a.fontFamily)) {
            const int i = int(fontIndex.size());
            fontIndex.insert(a.fontFamily, i);
            fontTable += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendEscaped(fontTable, a.fontFamily, true);
            fontTable += ";}";
        }
        const QRgb c = a.foreground.rgb();
        if (a.foreground.isValid() && !colorIndex.contains(c)) {
            colorIndex.insert(c, int(colorIndex.size()) + 1);
            colorTable += "\\red" + QByteArray::number(qRed(c)) + "\\green"
                          + QByteArray::number(qGreen(c)) + "\\blue" + QByteArray::number(qBlue(c))
                          + ';';
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\n" + fontTable + "}\n" + colorTable + "}\n";
    for (const HXAttributeRun &run : text.runs()) {
        const HXTextAttributes &a = run.attributes;
        QByteArray words;
        if (!a.fontFamily.isEmpty())
            words += "\\f" + QByteArray::number(fontIndex.value(a.fontFamily));
        if (a.pointSize > 0)
            words += "\\fs" + QByteArray::number(
                         qRound(std::clamp(a.pointSize * 2, 1.0, double(kMaxHalfPoints))));
        if (a.bold)
            words += "\\b";
        if (a.italic)
            words += "\\i";
        if (a.foreground.isValid())
            words += "\\cf" + QByteArray::number(colorIndex.value(a.foreground.rgb()));
        out += '{' + words;
        if (!words.isEmpty())
            out += ' ';
        appendEscaped(out, QStringView(text.string()).mid(run.start, run.length));
        out += "}\n";
    }
    out += '}';
    return out;
}

HXAttributedString HXRTF::read(const QByteArray &data, bool *ok)
{
    const qsizetype start = rtfStart(data);
    if (ok)
        *ok = start >= 0;
    if (start < 0) {
        qCDebug(lcFendrelPlatform, "%s: data is not RTF", HX_METHOD);
        return {};
    }
    return Reader(QByteArrayView(data).sliced(start)).read();
}
