/*
 * Turns an interface description (Qt Designer's XML) into live widgets and wires them to their
 * controllers. A load parses and checks the text, builds the widgets, then walks the finished
 * tree: it swaps placeholders for the views of their controllers, makes the declared constraints
 * and formatters, wakes the widgets, connects button actions and at last wakes the controllers,
 * inner ones before the owner. Two builders stand behind one another: a quick one for a subset of
 * the format, and Qt's loader for whatever that one does not take. Class factories sit in one
 * locked registry, and a widget class must be in it, known to Qt or declared by the file before a
 * description may use it. Texts, sound descriptions and idle builders are kept for the life of the
 * process, each behind its own mutex.
 */
#include "HXInterfaceLoader.h"

#include "HXBundle.h"
#include "HXButton.h"
#include "HXClipView.h"
#include "HXInterfaceAwakable.h"
#include "HXLayoutConstraint.h"
#include "HXLog.h"
#include "HXSplitView.h"
#include "HXSplitViewController.h"
#include "HXStackView.h"
#include "HXViewController.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QWizard>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMutex>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QUiLoader>
#include <QMetaEnum>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <mutex>

namespace {

// Class names to factories, one table per kind, all under one mutex. Lookups copy the factory out
// and call it with the mutex released: a constructor may load a description itself and come back
// here, and this mutex cannot be locked twice by one thread.
struct Registry {
    std::mutex mutex;
    QHash<QString, HXInterfaceLoader::WidgetFactory> widgets;
    QHash<QString, HXInterfaceLoader::ControllerFactory> controllers;
    QHash<QString, HXInterfaceLoader::ObjectFactory> formatters;
    QHash<QString, HXInterfaceLoader::WindowControllerFactory> windowControllers;
};

Registry &registry()
{
    // Made on first use and never deleted, so a registration from a static initialiser finds it
    // ready and a lookup during process exit still finds it alive.
    static Registry *r = [] {
        auto *reg = new Registry;
        reg->widgets.insert(QStringLiteral("HXStackView"), [](QWidget *p) -> QWidget * { return new HXStackView(p); });
        reg->widgets.insert(QStringLiteral("HXClipView"), [](QWidget *p) -> QWidget * { return new HXClipView(p); });
        reg->widgets.insert(QStringLiteral("HXSplitView"), [](QWidget *p) -> QWidget * { return new HXSplitView(p); });
        reg->widgets.insert(QStringLiteral("HXButton"), [](QWidget *p) -> QWidget * { return new HXButton(p); });
        reg->controllers.insert(QStringLiteral("HXViewController"), []() -> HXViewController * { return new HXViewController; });
        reg->controllers.insert(QStringLiteral("HXSplitViewController"),
                                []() -> HXViewController * { return new HXSplitViewController; });
        return reg;
    }();
    return *r;
}

// Dynamic property put on widgets whose load has finished waking them. When a load runs inside
// another, the outer one sees the mark and does not make their constraints, connect their actions
// or wake them a second time.
const char *const kAwokenProperty = "_hxAwoken";

class Builder : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        HXInterfaceLoader::WidgetFactory factory;
        {
            Registry &r = registry();
            QMutexLocker locker(&r.mutex);
            factory = r.widgets.value(className);
        }
        if (factory) {
            QWidget *w = factory(parent);
            if (w)
                w->setObjectName(name);
            return w;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// The name of an enum value or flag of a description ("Qt::AlignLeft", "QFrame::StyledPanel")
// exists. A scope whose meta-object this process cannot find is not judged.
bool enumValueExists(const QString &qualified)
{
    // The last separator splits the name, so a nested scope stays whole: "A::B::C" gives the scope
    // "A::B" and the key "C".
    const qsizetype sep = qualified.lastIndexOf(QLatin1String("::"));
    if (sep <= 0)
        return true; // a bare name: the loader resolves it against the property's own type
    const QByteArray scope = qualified.left(sep).toLatin1();
    const QByteArray key = qualified.mid(sep + 2).toLatin1();
    const QMetaObject *meta = nullptr;
    // The Qt namespace is not a type and has its meta-object named directly. A class is found
    // through its pointer type, "QFrame" as "QFrame*", because the meta-type of a QObject pointer
    // leads to the class's meta-object.
    if (scope == "Qt")
        meta = &Qt::staticMetaObject;
    else if (const QMetaType type = QMetaType::fromName(scope + '*'); type.isValid())
        meta = type.metaObject();
    if (!meta)
        return true;
    // A description names the scope and the value but not the enum, so the key is tried in each
    // enumerator of the scope until one has it.
    for (int i = 0; i < meta->enumeratorCount(); ++i) {
        bool ok = false;
        meta->enumerator(i).keyToValue(key.constData(), &ok);
        if (ok)
            return true;
    }
    return false;
}

// Qt's loader loads every designer plug-in it finds as it is made; the one Qt ships brings the
// whole QML stack with it (some 6 MiB), for a widget class no description here names. Builders
// are made with no plug-in folders to look in: the toolkit's and this system's classes only.
std::unique_ptr<Builder> makeBuilder()
{
    // The library paths belong to the whole process. They are emptied just for the constructor,
    // which scans them, and put back before anything else can want a plug-in.
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto builder = std::make_unique<Builder>();
    QCoreApplication::setLibraryPaths(paths);
    return builder;
}

// Builders are costly to make (each refreshes every plug-in factory of the process) and a load
// may start another (a row's description inside a pane's, once the pane's widgets are made):
// each load borrows an idle one for Qt's part of the work only, so one builder serves a process.
class BorrowedBuilder {
public:
    // Takes an idle builder when there is one. The mutex is released before a new one is made, so
    // the slow construction does not hold up another thread that borrows or returns a builder.
    BorrowedBuilder()
    {
        QMutexLocker locker(&mutex());
        if (!idle().empty()) {
            m_builder = std::move(idle().back());
            idle().pop_back();
        }
        locker.unlock();
        if (!m_builder)
            m_builder = makeBuilder();
    }
    // Runs on every way out of a load, failed ones included. The list grows to the largest number
    // of builders ever borrowed at the same moment and never shrinks.
    ~BorrowedBuilder()
    {
        QMutexLocker locker(&mutex());
        idle().push_back(std::move(m_builder));
    }
    Builder *operator->() const { return m_builder.get(); }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::unique_ptr<Builder>> &idle()
    {
        // Not deleted at exit: builders are QObjects, and a static list would destroy them after
        // main has returned, when the application object may be gone.
        static auto *builders = new std::vector<std::unique_ptr<Builder>>;
        return *builders;
    }
    std::unique_ptr<Builder> m_builder;
};

// The widget and layout classes Qt's loader offers, found once per process.
struct QtClasses {
    QSet<QString> widgets;
    QSet<QString> layouts;
};

// The language runs the initialiser once even when several threads arrive together; afterwards the
// sets are only read, so callers need no lock.
const QtClasses &qtClasses()
{
    static const QtClasses classes = [] {
        BorrowedBuilder builder; // then left idle for the first load
        QtClasses c;
        for (const QString &w : builder->availableWidgets())
            c.widgets.insert(w);
        for (const QString &l : builder->availableLayouts())
            c.layouts.insert(l);
        return c;
    }();
    return classes;
}

// The text of a compiled-in description (a resource root under ":/") never changes while the
// process runs: read once, then kept (with the lookup of its file).
struct ResourceTexts {
    std::mutex mutex;
    // Keyed by resource root, a slash and the interface name, so bundles with descriptions of the
    // same name do not mix.
    QHash<QString, QByteArray> texts;
};

ResourceTexts &resourceTexts()
{
    static auto *texts = new ResourceTexts;
    return *texts;
}

// Completed further down, in the same unnamed namespace; up to there it can only be held by
// pointer.
struct Description;

// Descriptions of bundles already found sound: each is checked and parsed once per process.
// Classes are only ever added to the registry, so a description once sound stays sound. Keyed
// by the text itself, so a description file changed on disk is checked and parsed anew.
struct CheckedDescriptions {
    std::mutex mutex;
    // Shared pointers, because a load goes on using its description after it has released the
    // mutex, while another load may be inserting.
    QHash<QByteArray, std::shared_ptr<Description>> sound;
};

CheckedDescriptions &checkedDescriptions()
{
    static auto *checked = new CheckedDescriptions;
    return *checked;
}

} // namespace

namespace {

// A description's elements, parsed once: the loader builds the widgets itself from these for the
// part of the format this system's descriptions use, which spares a parse by Qt's loader at
// every load (most of a load's time) and the builder that loader needs.
struct Element {
    QString tag;
    QList<QPair<QString, QString>> attributes;
    QString text; // the character data directly inside, runs of only white space left out
    std::vector<Element> children;
    // Counted from 1, taken where the start tag ends; it serves the messages of the check.
    qint64 line = 0;

    // A missing attribute reads as an empty string, just like one written empty. Where the
    // difference matters, as with rowspan or comment, hasAttribute is asked first.
    QString attribute(QStringView name) const
    {
        for (const auto &a : attributes)
            if (a.first == name)
                return a.second;
        return {};
    }
    bool hasAttribute(QStringView name) const
    {
        for (const auto &a : attributes)
            if (a.first == name)
                return true;
        return false;
    }
    const Element *child(QStringView childTag) const
    {
        for (const Element &c : children)
            if (c.tag == childTag)
                return &c;
        return nullptr;
    }
    // A missing child, or text that is no integer, counts as 0: a size element with just a width
    // of 40 becomes 40 by 0.
    int number(QStringView childTag) const
    {
        const Element *c = child(childTag);
        return c ? c->text.toInt() : 0;
    }
};

// The root is at depth 0, so 256 levels are accepted and the 257th is refused, by both readers
// alike. The limit bounds the stack used by everything that recurses over elements: the quick
// reader, the checks, the own builder and the destruction of the tree.
constexpr size_t kDeepestNesting = 256;

// A reader for the plain XML descriptions are written in: elements, attributes, character data,
// the predefined entities and character references, comments and an XML declaration naming
// UTF-8. It gives what QXmlStreamReader gives for such a text, several times faster. Anything
// else (a document type, CDATA, processing instructions, a carriage return, another encoding)
// and every error are left to QXmlStreamReader, so what is refused, and why, stays its own.
class PlainXmlReader {
public:
    explicit PlainXmlReader(const QString &text)
        : m_s(text)
    {
    }

    // The elements, or null when the text is not plain (or not well-formed).
    std::unique_ptr<Element> read()
    {
        // Bytes that are not valid UTF-8 have become the replacement character by now; the full
        // reader gets the raw bytes and judges them itself.
        if (m_s.contains(u'\r') || m_s.contains(QChar::ReplacementCharacter) || m_s.startsWith(QChar(0xfeff)))
            return nullptr;
        if (startsHere(u"<?xml ") && !readDeclaration())
            return nullptr;
        if (!skipMisc())
            return nullptr;
        auto root = std::make_unique<Element>();
        if (!at(u'<') || !readElement(*root, 0))
            return nullptr;
        // After the root element nothing but white space and comments may follow; a second root or
        // stray text fails the whole read.
        if (!skipMisc() || m_i != m_s.size())
            return nullptr;
        return root;
    }

private:
    bool at(char16_t c) const { return m_i < m_s.size() && m_s[m_i] == c; }
    bool startsHere(QStringView what) const { return QStringView(m_s).mid(m_i).startsWith(what); }
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
    void skipSpace()
    {
        while (m_i < m_s.size() && isSpace(m_s[m_i]))
            ++m_i;
    }
    // Characters XML allows in a document (tab and line feed among the controls).
    static bool isAllowed(char32_t c)
    {
        // Carriage return, which XML allows as well, is left out on purpose of the plain subset:
        // one written as a character reference also sends the text to the full reader.
        return c == 0x9 || c == 0xa || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
    }

    bool readDeclaration()
    {
        const qsizetype end = m_s.indexOf(u"?>", m_i);
        if (end < 0)
            return false;
        const QStringView decl = QStringView(m_s).mid(m_i, end + 2 - m_i);
        // Compared as a whole, so a declaration with single quotes, extra spaces or a standalone
        // attribute is not plain, although it may be good XML.
        static const QString plain[] = {QStringLiteral("<?xml version=\"1.0\"?>"),
                                        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")};
        if (std::find(std::begin(plain), std::end(plain), decl) == std::end(plain))
            return false;
        m_i = end + 2;
        return true;
    }

    bool skipComment()
    {
        // The search starts behind the four opening characters. XML forbids two hyphens in a row
        // inside a comment, so the first pair found must already belong to the closing mark;
        // otherwise the text is not plain.
        const qsizetype end = m_s.indexOf(u"--", m_i + 4);
        if (end < 0 || !QStringView(m_s).mid(end).startsWith(u"-->"))
            return false;
        m_i = end + 3;
        return true;
    }

    // White space and comments around the root element.
    bool skipMisc()
    {
        for (;;) {
            skipSpace();
            if (!startsHere(u"<!--"))
                return true;
            if (!skipComment())
                return false;
        }
    }

    // Takes ASCII letters and underscore, and from the second character on also digits, hyphen and
    // dot. A colon or an accented letter ends the name early; the caller then finds neither white
    // space, an equals sign nor the end of the tag, and gives up. That is how names with a
    // namespace prefix reach the full reader.
    bool readName(QString *name)
    {
        const qsizetype start = m_i;
        while (m_i < m_s.size()) {
            const char16_t c = m_s[m_i].unicode();
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
            const bool later = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
            if (!letter && !(later && m_i > start))
                break;
            ++m_i;
        }
        if (m_i == start)
            return false;
        *name = m_s.mid(start, m_i - start);
        return true;
    }

    // Text up to the next '<' (or the closing quote), references resolved; *sawReference tells
    // whether one was there.
    bool readText(char16_t stop, QString *out, bool *sawReference)
    {
        // On success m_i rests on the stop character, not behind it, and the caller steps over it.
        // Running off the end is a failure, because both kinds of text must be closed by
        // something.
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c == stop)
                return true;
            if (c == u'<')
                return false; // in an attribute
            if (c == u'&') {
                const qsizetype semi = m_s.indexOf(u';', m_i);
                // From the ampersand to the semicolon may be 12 characters at most. The longest
                // usual form, "&#x10FFFF;", needs 9; the limit keeps a bare ampersand from being
                // paired with a semicolon far away.
                if (semi < 0 || semi - m_i > 12)
                    return false;
                const QStringView ref = QStringView(m_s).mid(m_i + 1, semi - m_i - 1);
                char32_t value = 0;
                if (ref == u"amp")
                    value = u'&';
                else if (ref == u"lt")
                    value = u'<';
                else if (ref == u"gt")
                    value = u'>';
                else if (ref == u"quot")
                    value = u'"';
                else if (ref == u"apos")
                    value = u'\'';
                else if (ref.startsWith(u'#')) {
                    bool ok = false;
                    const uint n = ref.startsWith(u"#x") ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok, 10);
                    // Number parsing is more lenient than XML: it takes a sign or surrounding
                    // blanks. Those are looked for separately, so "&#+65;" is not read as an A.
                    if (!ok || !isAllowed(n) || ref.contains(u'+') || ref.contains(u'-') || ref.contains(u' '))
                        return false;
                    value = n;
                } else {
                    return false;
                }
                // A code point above 0xFFFF is appended as two UTF-16 units: "&#x1F600;" adds two
                // to the length.
                out->append(QChar::fromUcs4(value));
                *sawReference = true;
                m_i = semi + 1;
                continue;
            }
            // XML forbids this sequence in character data, and it is noticed at its third
            // character. The raw text is compared, so the same sequence with its last character
            // written as a reference passes.
            if (c == u'>' && stop == u'<' && m_i >= 2 && QStringView(m_s).mid(m_i - 2, 3) == u"]]>")
                return false;
            // Both halves of a pair are taken in one step. Seen singly, each half lies in the
            // range isAllowed leaves out, and every character beyond 0xFFFF would be refused.
            if (c.isSurrogate()) {
                if (!c.isHighSurrogate() || m_i + 1 >= m_s.size() || !m_s[m_i + 1].isLowSurrogate())
                    return false;
                out->append(c);
                out->append(m_s[++m_i]);
                ++m_i;
                continue;
            }
            if (!isAllowed(c.unicode()))
                return false;
            // An attribute's tab or line feed reads as a space.
            out->append(stop != u'<' && isSpace(c) ? QChar(u' ') : c);
            ++m_i;
        }
        return false;
    }

    // Reads one element from its opening bracket to behind its end tag, and recurses for the
    // children. A false anywhere ends the whole read, so nothing here restores the position or
    // empties a half-filled element.
    bool readElement(Element &e, size_t depth)
    {
        if (depth >= kDeepestNesting)
            return false;
        ++m_i; // '<'
        if (!readName(&e.tag))
            return false;
        for (;;) {
            const qsizetype before = m_i;
            skipSpace();
            if (startsHere(u"/>")) {
                m_i += 2;
                e.line = line();
                return true;
            }
            if (at(u'>')) {
                ++m_i;
                e.line = line();
                break;
            }
            if (m_i == before)
                return false; // attributes are set apart by white space
            QString name;
            if (!readName(&name))
                return false;
            skipSpace();
            if (!at(u'='))
                return false;
            ++m_i;
            skipSpace();
            if (!at(u'"') && !at(u'\''))
                return false;
            const char16_t quote = m_s[m_i++].unicode();
            QString value;
            bool sawReference = false;
            if (!readText(quote, &value, &sawReference))
                return false;
            ++m_i; // the closing quote
            // XML allows an attribute name once per element. Two with the same name fail here, and
            // the full reader then words the error.
            for (const auto &a : e.attributes)
                if (a.first == name)
                    return false;
            e.attributes.append({name, value});
        }
        // Text, children and comments may alternate until the end tag. Runs of text are joined
        // over what lies between them, so "ab", a comment and "cd" give "abcd", while the blank
        // indentation between children adds nothing.
        for (;;) {
            QString run;
            bool sawReference = false;
            if (!readText(u'<', &run, &sawReference))
                return false;
            bool blank = true;
            for (QChar c : run)
                blank = blank && isSpace(c);
            if (blank && sawReference)
                return false; // white space written as references: left to the full reader
            if (!blank)
                e.text += run;
            if (startsHere(u"</")) {
                m_i += 2;
                QString name;
                if (!readName(&name) || name != e.tag)
                    return false;
                skipSpace();
                if (!at(u'>'))
                    return false;
                ++m_i;
                return true;
            }
            if (startsHere(u"<!--")) {
                if (!skipComment())
                    return false;
                continue;
            }
            if (startsHere(u"<!") || startsHere(u"<?"))
                return false;
            // The reference to the new child holds during the call, since the deeper calls add to
            // that child's own list and not to this one.
            e.children.emplace_back();
            if (!readElement(e.children.back(), depth + 1))
                return false;
        }
    }

    // The line of the current position (for the check's messages), counted on from the last.
    qint64 line()
    {
        m_line += QStringView(m_s).mid(m_lineAt, m_i - m_lineAt).count(u'\n');
        m_lineAt = m_i;
        return m_line;
    }

    // A reference: the text must outlive the reader, as the local string in parseElements does.
    const QString &m_s;
    qsizetype m_i = 0;
    // Line feeds before this position are already counted in m_line, so each stretch of the text
    // is counted once.
    qsizetype m_lineAt = 0;
    qint64 m_line = 1;
};

// The elements of a description, or null with *why telling what is not well-formed.
std::unique_ptr<Element> parseElements(const QByteArray &uiText, QString *why = nullptr)
{
    const QString text = QString::fromUtf8(uiText);
    // A null here does not tell text that is merely unusual from text that is broken. The second
    // read, below, decides that and supplies the message.
    if (std::unique_ptr<Element> plain = PlainXmlReader(text).read())
        return plain;
    // Given the bytes and not the decoded string, so an encoding named in the XML declaration is
    // honoured.
    QXmlStreamReader xml(uiText);
    auto root = std::make_unique<Element>();
    std::vector<Element *> open; // ancestors only: their children lists do not grow meanwhile
    bool sawRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The elements are walked by recursion: a nesting no description has is refused.
            if (open.size() >= kDeepestNesting) {
                if (why)
                    *why = QStringLiteral("elements nested deeper than %1 (line %2)").arg(kDeepestNesting).arg(xml.lineNumber());
                return nullptr;
            }
            Element *e = root.get();
            if (!open.empty()) {
                open.back()->children.emplace_back();
                e = &open.back()->children.back();
            }
            sawRoot = true;
            e->tag = xml.name().toString();
            e->line = xml.lineNumber();
            const QXmlStreamAttributes attributes = xml.attributes();
            e->attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &a : attributes)
                e->attributes.append({a.name().toString(), a.value().toString()});
            open.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty() && !xml.isWhitespace())
                open.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends on an error, because atEnd is true then too; the elements gathered up to
    // that point are dropped.
    if (xml.hasError()) {
        if (why)
            *why = QStringLiteral("not well-formed XML (line %1): %2").arg(xml.lineNumber()).arg(xml.errorString());
        return nullptr;
    }
    if (!sawRoot) {
        if (why)
            *why = QStringLiteral("empty");
        return nullptr;
    }
    return root;
}

// Guards against losing something silently: an attribute outside the list is one the own builder
// would ignore, so its presence hands the description to Qt's loader.
bool onlyAttributes(const Element &e, std::initializer_list<QStringView> allowed)
{
    for (const auto &a : e.attributes)
        if (std::find(allowed.begin(), allowed.end(), QStringView(a.first)) == allowed.end())
            return false;
    return true;
}

// The same guard for child elements. How often a child occurs is not judged here; callers that
// depend on a count test it themselves.
bool onlyChildren(const Element &e, std::initializer_list<QStringView> allowed)
{
    for (const Element &c : e.children)
        if (std::find(allowed.begin(), allowed.end(), QStringView(c.tag)) == allowed.end())
            return false;
    return true;
}

// Names must match whole, without blanks around them. "Qt::AlignLeft | Qt::AlignTop", written with
// spaces, or a combined name such as "Qt::AlignCenter" is not found, and coversLayout then
// declines the layout. buildLayout can therefore look each flag up without testing it again.
const QHash<QString, Qt::AlignmentFlag> &itemAlignments()
{
    static const QHash<QString, Qt::AlignmentFlag> names = {
        {QStringLiteral("Qt::AlignLeft"), Qt::AlignLeft},       {QStringLiteral("Qt::AlignRight"), Qt::AlignRight},
        {QStringLiteral("Qt::AlignHCenter"), Qt::AlignHCenter}, {QStringLiteral("Qt::AlignJustify"), Qt::AlignJustify},
        {QStringLiteral("Qt::AlignTop"), Qt::AlignTop},         {QStringLiteral("Qt::AlignBottom"), Qt::AlignBottom},
        {QStringLiteral("Qt::AlignVCenter"), Qt::AlignVCenter},
    };
    return names;
}

// Attributes not listed, such as the id of an id-based translation, make the string one for Qt's
// loader.
bool coversString(const Element &s)
{
    return s.children.empty() && onlyAttributes(s, {u"notr", u"comment", u"extracomment"});
}

// Accepts a property with one value of a kind that OwnBuilder::value can make. Other kinds, such
// as fonts, palettes, icons and cursors, fall through to the last line, and one of them is enough
// to hand the whole description to Qt's loader.
bool coversProperty(const Element &p)
{
    if (!onlyAttributes(p, {u"name", u"stdset"}) || p.children.size() != 1)
        return false;
    const QString name = p.attribute(u"name");
    // A label's buddy is set once every widget exists, and these choose among rows a widget
    // holds: Qt's loader handles them.
    if (name == u"buddy" || name == u"currentIndex" || name == u"currentRow")
        return false;
    const Element &v = p.children.front();
    if (v.tag == u"string")
        return coversString(v);
    // Only the shape is tested. The names inside an enum or set have passed checkElements, which
    // describe runs first.
    if (v.tag == u"number" || v.tag == u"double" || v.tag == u"bool" || v.tag == u"enum" || v.tag == u"set")
        return v.children.empty() && v.attributes.isEmpty();
    if (v.tag == u"size")
        return onlyChildren(v, {u"width", u"height"});
    if (v.tag == u"rect")
        return onlyChildren(v, {u"x", u"y", u"width", u"height"});
    // The builder reads the two policies from the attributes; a size policy that carries them in
    // another form is not covered.
    if (v.tag == u"sizepolicy")
        return onlyChildren(v, {u"horstretch", u"verstretch"}) && v.hasAttribute(u"hsizetype") && v.hasAttribute(u"vsizetype");
    if (v.tag == u"stringlist") {
        for (const Element &s : v.children)
            if (s.tag != u"string" || !coversString(s))
                return false;
        return onlyAttributes(v, {u"notr", u"comment", u"extracomment"});
    }
    return false;
}

// Looks at property elements alone. Other children are passed over here and must be judged by the
// caller.
bool coversProperties(const Element &e)
{
    for (const Element &c : e.children)
        if (c.tag == u"property" && !coversProperty(c))
            return false;
    return true;
}

// Declared ahead because widgets and layouts hold each other, and so do the two tests.
bool coversWidget(const Element &w);

// The layout classes the own builder makes (all of them Qt's loader's too).
const QSet<QString> &ownLayoutClasses()
{
    static const QSet<QString> layouts = {QStringLiteral("QHBoxLayout"), QStringLiteral("QVBoxLayout"),
                                          QStringLiteral("QGridLayout"), QStringLiteral("QFormLayout")};
    return layouts;
}

// A layout is covered only with all it holds. Attributes for stretch factors or minimum row
// heights are not among those allowed, since buildLayout does not apply them.
bool coversLayout(const Element &l)
{
    if (!onlyAttributes(l, {u"class", u"name"}) || !ownLayoutClasses().contains(l.attribute(u"class"))
        || !onlyChildren(l, {u"property", u"item"}) || !coversProperties(l))
        return false;
    for (const Element &item : l.children) {
        if (item.tag != u"item")
            continue;
        // Exactly one child: buildLayout takes the item's first child without looking whether
        // there is one.
        if (!onlyAttributes(item, {u"row", u"column", u"rowspan", u"colspan", u"alignment"}) || item.children.size() != 1)
            return false;
        for (const QString &flag : item.attribute(u"alignment").split(u'|', Qt::SkipEmptyParts))
            if (!itemAlignments().contains(flag))
                return false;
        const Element &inner = item.children.front();
        if (inner.tag == u"widget") {
            if (!coversWidget(inner))
                return false;
        } else if (inner.tag == u"layout") {
            if (!coversLayout(inner))
                return false;
        } else if (inner.tag == u"spacer") {
            if (!onlyAttributes(inner, {u"name"}) || !onlyChildren(inner, {u"property"}) || !coversProperties(inner))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The rows of a combo box or list, page attributes and added actions are child elements outside
// the list, so a widget with any of them is not covered. The class is not judged here: that waits
// until buildWidget has the real object and can see what it derives from.
bool coversWidget(const Element &w)
{
    if (!onlyAttributes(w, {u"class", u"name"}) || !onlyChildren(w, {u"property", u"widget", u"layout"})
        || !coversProperties(w))
        return false;
    int layouts = 0;
    for (const Element &c : w.children) {
        if (c.tag == u"widget" && !coversWidget(c))
            return false;
        if (c.tag == u"layout" && (++layouts > 1 || !coversLayout(c)))
            return false;
    }
    return true;
}

// Whether the loader's own builder takes the whole description; else Qt's loader builds it.
bool ownBuilderCovers(const Element &ui)
{
    // Attributes of the root, such as its version, are not looked at. Elements that reach across
    // the form, such as tab stops, button groups or default layout spacing, are outside the list
    // and go to Qt's loader.
    if (ui.tag != u"ui" || !onlyChildren(ui, {u"class", u"widget", u"customwidgets", u"resources", u"connections"}))
        return false;
    int widgets = 0;
    for (const Element &c : ui.children) {
        // Designer writes both elements even when there is nothing in them. With content they mean
        // signal connections or resource files, which the own builder does not handle.
        if ((c.tag == u"resources" || c.tag == u"connections") && !c.children.empty())
            return false;
        if (c.tag == u"customwidgets") {
            for (const Element &cw : c.children)
                if (cw.tag != u"customwidget" || !onlyChildren(cw, {u"class", u"extends", u"header"}))
                    return false;
        }
        if (c.tag == u"widget" && (++widgets > 1 || !coversWidget(c)))
            return false;
    }
    return widgets == 1;
}

// The toolkit classes the own builder makes, as Qt's loader would (a new widget of that class
// with the parent given); every one of them is a class Qt's loader offers too.
const QHash<QString, HXInterfaceLoader::WidgetFactory> &qtWidgetFactories()
{
    static const QHash<QString, HXInterfaceLoader::WidgetFactory> factories = [] {
        QHash<QString, HXInterfaceLoader::WidgetFactory> f;
        // The null pointer carries nothing but the type W into the lambda. The inner factory
        // captures nothing, and each call makes a new W.
        const auto add = [&f]<class W>(const char *name, W *) {
            f.insert(QString::fromLatin1(name), [](QWidget *p) -> QWidget * { return new W(p); });
        };
        add("QWidget", static_cast<QWidget *>(nullptr));
        add("QLabel", static_cast<QLabel *>(nullptr));
        add("QLineEdit", static_cast<QLineEdit *>(nullptr));
        add("QPushButton", static_cast<QPushButton *>(nullptr));
        add("QToolButton", static_cast<QToolButton *>(nullptr));
        add("QCheckBox", static_cast<QCheckBox *>(nullptr));
        add("QRadioButton", static_cast<QRadioButton *>(nullptr));
        add("QFrame", static_cast<QFrame *>(nullptr));
        add("QSpinBox", static_cast<QSpinBox *>(nullptr));
        add("QDoubleSpinBox", static_cast<QDoubleSpinBox *>(nullptr));
        add("QScrollArea", static_cast<QScrollArea *>(nullptr));
        add("QProgressBar", static_cast<QProgressBar *>(nullptr));
        add("QComboBox", static_cast<QComboBox *>(nullptr));
        add("QListWidget", static_cast<QListWidget *>(nullptr));
        add("QTableWidget", static_cast<QTableWidget *>(nullptr));
        add("QGroupBox", static_cast<QGroupBox *>(nullptr));
        add("QPlainTextEdit", static_cast<QPlainTextEdit *>(nullptr));
        add("QTextEdit", static_cast<QTextEdit *>(nullptr));
        add("QAbstractScrollArea", static_cast<QAbstractScrollArea *>(nullptr));
        add("QSplitter", static_cast<QSplitter *>(nullptr));
        return f;
    }();
    return factories;
}

// Builds the widgets of one description, once: m_failed is never reset, and the elements are held
// by reference. It leans on ownBuilderCovers and skips the tests made there, so it must be given
// accepted elements only. A part it cannot make does not unwind at once; it sets m_failed, the
// steps that follow are skipped, and build deletes what was made.
class OwnBuilder {
public:
    explicit OwnBuilder(const Element &ui)
        : m_ui(ui)
    {
        if (const Element *c = ui.child(u"class"))
            m_context = c->text.toUtf8();
        if (const Element *custom = ui.child(u"customwidgets"))
            for (const Element &cw : custom->children)
                if (const Element *cls = cw.child(u"class"))
                    m_extends.insert(cls->text.trimmed(), cw.child(u"extends") ? cw.child(u"extends")->text.trimmed() : QString());
    }

    // The root widget, or null (nothing left behind) when a part needs Qt's loader after all.
    QWidget *build(QWidget *parent)
    {
        const Element *w = m_ui.child(u"widget");
        QWidget *root = w ? buildWidget(*w, parent, true) : nullptr;
        // Each widget was made with its parent, so deleting the root takes the half-built tree
        // along. The caller may then start over with Qt's loader under the same parent.
        if (m_failed) {
            delete root;
            return nullptr;
        }
        return root;
    }

private:
    // Asks the registry first, then the toolkit classes, then the base the file declares. If a
    // file declares "MyPanel" over "QFrame", a registered factory for MyPanel makes the real
    // class; without one the result is a plain QFrame.
    QWidget *makeWidget(const QString &className, QWidget *parent, int depth = 0)
    {
        HXInterfaceLoader::WidgetFactory factory;
        {
            Registry &r = registry();
            QMutexLocker locker(&r.mutex);
            factory = r.widgets.value(className);
        }
        if (!factory)
            factory = qtWidgetFactories().value(className);
        if (factory)
            return factory(parent);
        // A class the file declares over another stands in as that one, as in Qt's loader.
        const auto it = m_extends.constFind(className);
        // The limit ends declarations that run in a circle: with A over B and B over A the call
        // gives up after eight steps, answers null, and the build fails over to Qt's loader.
        if (it != m_extends.constEnd() && !it->isEmpty() && depth < 8)
            return makeWidget(*it, parent, depth + 1);
        return nullptr;
    }

    QString text(const Element &s) const
    {
        const QString notr = s.attribute(u"notr");
        if (notr == u"true" || notr == u"yes")
            return s.text;
        // The byte arrays are temporaries that live until the call has returned its string. A null
        // comment means no disambiguation, which is why an absent comment is kept apart from an
        // empty one.
        return QCoreApplication::translate(m_context.constData(), s.text.toUtf8().constData(),
                                           s.hasAttribute(u"comment") ? s.attribute(u"comment").toUtf8().constData() : nullptr);
    }

    // The value of a property as Qt's loader makes it for an object of class meta; invalid when
    // it sets nothing.
    QVariant value(const QMetaObject *meta, const QString &name, const Element &v)
    {
        if (v.tag == u"string")
            return text(v);
        if (v.tag == u"number")
            return v.text.toInt();
        if (v.tag == u"double")
            return v.text.toDouble();
        if (v.tag == u"bool")
            return v.text == u"true";
        if (v.tag == u"size")
            return QSize(v.number(u"width"), v.number(u"height"));
        if (v.tag == u"rect")
            return QRect(v.number(u"x"), v.number(u"y"), v.number(u"width"), v.number(u"height"));
        if (v.tag == u"sizepolicy") {
            const QMetaEnum policies = QMetaEnum::fromType<QSizePolicy::Policy>();
            const auto policy = [&policies](const QString &key) {
                // keyToValue answers -1 for a name it does not know; the first policy of the enum
                // then takes its place.
                const int p = policies.keyToValue(key.toLatin1().constData());
                return static_cast<QSizePolicy::Policy>(p == -1 ? policies.value(0) : p);
            };
            QSizePolicy sp;
            sp.setHorizontalStretch(v.number(u"horstretch"));
            sp.setVerticalStretch(v.number(u"verstretch"));
            sp.setHorizontalPolicy(policy(v.attribute(u"hsizetype")));
            sp.setVerticalPolicy(policy(v.attribute(u"vsizetype")));
            return QVariant::fromValue(sp);
        }
        if (v.tag == u"stringlist") {
            QStringList list;
            // The mark on the list holds for all its strings. Without it, text looks at each
            // string's own mark.
            const bool notr = v.attribute(u"notr") == u"true" || v.attribute(u"notr") == u"yes";
            for (const Element &s : v.children)
                list << (notr ? s.text : text(s));
            return list;
        }
        // enum and set: by the property's own enumerator; a name the class does not have sets nothing.
        const int index = meta->indexOfProperty(name.toUtf8().constData());
        if (index < 0) {
            if (!qstrcmp(meta->className(), "QFrame") && name == u"orientation")
                m_failed = true; // the line special case: left to Qt's loader
            return {};
        }
        const QMetaEnum e = meta->property(index).enumerator();
        // The property exists but is no enum, so its names cannot be resolved here. The whole
        // build is given up, as dropping the value would leave a widget that differs from the
        // description.
        if (!e.isValid()) {
            m_failed = true;
            return {};
        }
        const QByteArray keys = v.text.toUtf8();
        // A set may join several names with a bar, an enum has one. Either way the result is an
        // integer, which setProperty converts to the property's enum type.
        return v.tag == u"set" ? e.keysToValue(keys.constData()) : e.keyToValue(keys.constData());
    }

    // Sets the properties in file order. A name the class does not declare becomes a dynamic
    // property of the object, and the later walk depends on that: controllerClass, interfaceName,
    // hxAction, formatterClass and the constraint names all arrive this way.
    void applyProperties(QObject *o, const Element &e, bool isRoot)
    {
        for (const Element &p : e.children) {
            if (p.tag != u"property")
                continue;
            const QString name = p.attribute(u"name");
            const QVariant v = value(o->metaObject(), name, p.children.front());
            if (!v.isValid())
                continue;
            // isRoot is true for widgets alone, which is what makes the cast valid. A root
            // geometry of 10, 10, 480, 300 gives a size of 480 by 300 and leaves the position to
            // whoever places the widget.
            if (isRoot && name == u"geometry")
                static_cast<QWidget *>(o)->resize(v.toRect().size()); // only the root's size
            else
                o->setProperty(name.toUtf8().constData(), v);
        }
    }

    QWidget *buildWidget(const Element &e, QWidget *parent, bool isRoot = false)
    {
        // The new widget is parented before anything can fail, so a later failure finds it under
        // the root.
        QWidget *w = makeWidget(e.attribute(u"class"), parent);
        // Containers that take their pages in ways of their own are Qt's loader's.
        if (!w || qobject_cast<QStackedWidget *>(w) || qobject_cast<QTabWidget *>(w) || qobject_cast<QToolBox *>(w)
            || qobject_cast<QMainWindow *>(w) || qobject_cast<QDockWidget *>(w) || qobject_cast<QMdiArea *>(w)
            || qobject_cast<QWizard *>(w) || qobject_cast<QDialog *>(w)) {
            m_failed = true;
            return w; // deleted with the root
        }
        w->setObjectName(e.attribute(u"name"));
        applyProperties(w, e, isRoot);
        // Widgets lying directly in this one are made before its layout, which then makes and adds
        // those inside its items. After a failure both loops run on without building.
        for (const Element &c : e.children)
            if (c.tag == u"widget" && !m_failed)
                buildWidget(c, w);
        for (const Element &c : e.children)
            if (c.tag == u"layout" && !m_failed)
                buildLayout(c, nullptr, w);
        // Being the parent is not enough for a scroll area: it shows a widget only after
        // setWidget, and Qt wants that widget's layout in place by then. So the hand-over comes
        // last, when the child is complete.
        if (auto *scroll = qobject_cast<QScrollArea *>(parent))
            scroll->setWidget(w);
        else if (auto *splitter = qobject_cast<QSplitter *>(parent))
            splitter->addWidget(w);
        return w;
    }

    // A layout made with a parent widget installs itself on it. A nested one is made without,
    // because it gets its parent when the outer layout adds it.
    QLayout *makeLayout(const QString &className, QWidget *parent)
    {
        if (className == u"QHBoxLayout")
            return parent ? new QHBoxLayout(parent) : new QHBoxLayout;
        if (className == u"QVBoxLayout")
            return parent ? new QVBoxLayout(parent) : new QVBoxLayout;
        if (className == u"QGridLayout")
            return parent ? new QGridLayout(parent) : new QGridLayout;
        // Whatever is left is a form layout, the fourth and last class coversLayout lets through.
        return parent ? new QFormLayout(parent) : new QFormLayout;
    }

    // Answers the value element inside the property, not the property itself; null when there is
    // none. The first property of a name counts.
    static const Element *propertyNamed(const Element &e, QStringView name)
    {
        for (const Element &p : e.children)
            if (p.tag == u"property" && p.attribute(u"name") == name && !p.children.empty())
                return &p.children.front();
        return nullptr;
    }

    // Without properties this is a spacer of zero size that expands sideways. One with a vertical
    // orientation and a size hint of 20 by 40 starts at that size and expands downwards.
    QSpacerItem *buildSpacer(const Element &e)
    {
        QSize size(0, 0);
        auto sizeType = QSizePolicy::Expanding;
        bool vertical = false;
        if (const Element *hint = propertyNamed(e, u"sizeHint"); hint && hint->tag == u"size")
            size = QSize(hint->number(u"width"), hint->number(u"height"));
        if (const Element *type = propertyNamed(e, u"sizeType"); type && type->tag == u"enum")
            sizeType = static_cast<QSizePolicy::Policy>(
                QMetaEnum::fromType<QSizePolicy::Policy>().keyToValue(type->text.toUtf8().constData()));
        if (const Element *o = propertyNamed(e, u"orientation"); o && o->tag == u"enum")
            vertical = QMetaEnum::fromType<Qt::Orientation>().keyToValue(o->text.toUtf8().constData()) == Qt::Vertical;
        // The size type acts along the orientation; across it the spacer is Minimum, so the hint
        // is its least extent there.
        return vertical ? new QSpacerItem(size.width(), size.height(), QSizePolicy::Minimum, sizeType)
                        : new QSpacerItem(size.width(), size.height(), sizeType, QSizePolicy::Minimum);
    }

    // Makes a layout with all its items. parentWidget is the widget that owns the item widgets,
    // for nested layouts too; parentLayout only tells whether the layout is nested, and then the
    // caller adds the result.
    QLayout *buildLayout(const Element &e, QLayout *parentLayout, QWidget *parentWidget)
    {
        // A widget holds one layout, and a class from a factory may have brought its own. That
        // case is left to Qt's loader.
        if (!parentLayout && parentWidget->layout()) {
            m_failed = true;
            return nullptr;
        }
        QLayout *layout = makeLayout(e.attribute(u"class"), parentLayout ? nullptr : parentWidget);
        layout->setObjectName(e.attribute(u"name"));
        // A single margin sets all four sides and makes the separate ones count for nothing.
        if (const Element *margin = propertyNamed(e, u"margin")) {
            const int m = margin->text.toInt();
            layout->setContentsMargins(m, m, m, m);
        } else {
            // Sides the file does not name keep what the layout already has: with a leftMargin of
            // 0 alone, the other three stay as they were.
            int left = -1, top = -1, right = -1, bottom = -1;
            layout->getContentsMargins(&left, &top, &right, &bottom);
            if (const Element *p = propertyNamed(e, u"leftMargin"))
                left = p->text.toInt();
            if (const Element *p = propertyNamed(e, u"topMargin"))
                top = p->text.toInt();
            if (const Element *p = propertyNamed(e, u"rightMargin"))
                right = p->text.toInt();
            if (const Element *p = propertyNamed(e, u"bottomMargin"))
                bottom = p->text.toInt();
            layout->setContentsMargins(left, top, right, bottom);
        }
        auto *grid = qobject_cast<QGridLayout *>(layout);
        // In a grid, one spacing for both directions takes precedence over the separate ones here.
        if (const Element *spacing = propertyNamed(e, u"spacing")) {
            layout->setSpacing(spacing->text.toInt());
        } else if (grid) {
            if (const Element *p = propertyNamed(e, u"horizontalSpacing"))
                grid->setHorizontalSpacing(p->text.toInt());
            if (const Element *p = propertyNamed(e, u"verticalSpacing"))
                grid->setVerticalSpacing(p->text.toInt());
        }
        // The separate margins are no properties of a layout class, so they had to be set by hand
        // above. This pass sets those that are, for example the horizontal spacing of a form.
        applyProperties(layout, e, false);
        auto *form = qobject_cast<QFormLayout *>(layout);
        auto *box = qobject_cast<QBoxLayout *>(layout);
        for (const Element &item : e.children) {
            if (item.tag != u"item" || m_failed)
                continue;
            const Element &inner = item.children.front();
            // A missing row or column reads as 0. A box layout uses neither and keeps the order of
            // the file.
            const int row = item.attribute(u"row").toInt();
            const int column = item.attribute(u"column").toInt();
            // A missing span means one cell, not the 0 that an empty text would convert to.
            const int rowSpan = item.hasAttribute(u"rowspan") ? item.attribute(u"rowspan").toInt() : 1;
            const int columnSpan = item.hasAttribute(u"colspan") ? item.attribute(u"colspan").toInt() : 1;
            // A form has two columns: 0 is the label, 1 the field. A colspan of 2 makes the item
            // fill the row.
            const QFormLayout::ItemRole role = columnSpan > 1 ? QFormLayout::SpanningRole
                                               : column == 0  ? QFormLayout::LabelRole
                                                              : QFormLayout::FieldRole;
            if (inner.tag == u"widget") {
                Qt::Alignment alignment;
                for (const QString &flag : item.attribute(u"alignment").split(u'|', Qt::SkipEmptyParts))
                    alignment |= itemAlignments().value(flag);
                QWidget *w = buildWidget(inner, parentWidget);
                // Null comes with m_failed set, so the loop skips the items that are left.
                if (!w)
                    continue;
                if (grid) {
                    grid->addWidget(w, row, column, rowSpan, columnSpan, alignment);
                } else if (form) {
                    form->setWidget(row, role, w);
                    // setWidget of a form takes no alignment, so it is set on the layout item that
                    // the call has just made.
                    if (QLayoutItem *added = form->itemAt(row, role))
                        added->setAlignment(alignment);
                } else {
                    box->addWidget(w, 0, alignment);
                }
            } else if (inner.tag == u"layout") {
                // The inner layout is filled before it joins the outer one. Its widgets need no
                // new parent then, as they were made under parentWidget.
                QLayout *l = buildLayout(inner, layout, parentWidget);
                if (!l)
                    continue;
                if (grid)
                    grid->addLayout(l, row, column, rowSpan, columnSpan);
                else if (form)
                    form->setLayout(row, role, l);
                else
                    box->addLayout(l);
            } else {
                // The layout owns the spacer from the moment it is added.
                QSpacerItem *spacer = buildSpacer(inner);
                if (grid)
                    grid->addItem(spacer, row, column, rowSpan, columnSpan);
                else if (form)
                    form->setItem(row, role, spacer);
                else
                    box->addItem(spacer);
            }
        }
        return layout;
    }

    const Element &m_ui;
    // Translation context of the texts: the content of the class element, empty if there is none.
    QByteArray m_context;
    // From a class the file declares to the class it extends.
    QHash<QString, QString> m_extends;
    // Set when some part needs Qt's loader after all; the build that follows is then thrown away.
    bool m_failed = false;
};

} // namespace

namespace {

struct Description {
    std::unique_ptr<Element> elements; // null: built by Qt's loader
    // Remembers that the own builder gave up, so later loads go straight to Qt's loader instead of
    // building half a tree again. Atomic, because loads share a remembered description without
    // holding a lock.
    std::atomic<bool> ownBuilderFailed{false};
};

bool checkElements(const Element &ui, QString *why);

// A sound description, parsed once: null with *why when it is not.
std::shared_ptr<Description> describe(const QByteArray &uiText, QString *why)
{
    std::unique_ptr<Element> ui = parseElements(uiText, why);
    if (!ui || !checkElements(*ui, why))
        return nullptr;
    auto d = std::make_shared<Description>();
    // The elements are kept only if the own builder can use them. A description without them still
    // records that the text is sound; Qt's loader parses the text itself. The check comes first
    // because the own builder does not test enum names again.
    if (ownBuilderCovers(*ui))
        d->elements = std::move(ui);
    return d;
}

// Null means "use Qt's loader", not an error: the description is not covered, failed here before,
// or fails now.
QWidget *buildWithOwnBuilder(Description &d, QWidget *parent)
{
    if (!d.elements || d.ownBuilderFailed)
        return nullptr;
    QWidget *root = OwnBuilder(*d.elements).build(parent);
    if (!root)
        d.ownBuilderFailed = true;
    return root;
}

QWidget *buildWithQtLoader(const QByteArray &uiText, QWidget *parent, const HXBundle *bundle, QString *why)
{
    // Returned when this function ends, before the walk starts the loads of inner rows, so those
    // can borrow the same builder again.
    BorrowedBuilder builder;
    const QString resourceRoot = bundle ? bundle->resourceRoot() : QString();
    // Relative file names in a description are resolved against this folder. The builder keeps it
    // between loads, so it is set each time, also back to the default when the bundle has no root.
    builder->setWorkingDirectory(resourceRoot.isEmpty() ? QDir() : QDir(resourceRoot));
    // QBuffer wants an array it could write to. The copy shares its data with uiText, and opened
    // for reading alone it stays shared.
    QByteArray copy = uiText;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QWidget *root = builder->load(&buffer, parent);
    if (!root && why)
        *why = builder->errorString();
    return root;
}

} // namespace

namespace {

// Visits an element before its children, in file order; the first problem checkElements reports is
// thus the first in the text.
template <class F>
void forEachElement(const Element &e, const F &f)
{
    f(e);
    for (const Element &c : e.children)
        forEachElement(c, f);
}

// Whether parsed elements are safe to build: widget classes Qt or this process knows (or the
// file declares over a known one), layout classes Qt knows, enum and flag names that exist.
bool checkElements(const Element &ui, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (ui.tag != u"ui")
        return refuse(QStringLiteral("the root element is <%1>, not <ui>").arg(ui.tag));
    // Qt's own list of classes takes a builder to find: asked only for a class the loader's own
    // builder does not make.
    QSet<QString> declared;
    const auto knownWidget = [&declared](const QString &cls) {
        return qtWidgetFactories().contains(cls) || declared.contains(cls) || HXInterfaceLoader::isWidgetClassRegistered(cls)
            || qtClasses().widgets.contains(cls);
    };
    const auto knownLayout = [](const QString &cls) {
        return ownLayoutClasses().contains(cls) || qtClasses().layouts.contains(cls);
    };
    // Custom widgets the file declares, each standing on a class that is known.
    forEachElement(ui, [&](const Element &e) {
        if (e.tag != u"customwidget")
            return;
        const Element *cls = e.child(u"class");
        const Element *extends = e.child(u"extends");
        const QString className = cls ? cls->text.trimmed() : QString();
        const QString base = extends ? extends->text.trimmed() : QString();
        // The base must be known by the time the class is met, so a chain is accepted base first:
        // B over QWidget, then A over B. In the other order A stays undeclared. That is refused
        // only if a widget uses A.
        if (!className.isEmpty() && (base.isEmpty() || knownWidget(base)))
            declared.insert(className);
    });
    QString problem;
    // A second pass, since a file may list its custom widgets after the widgets that use them. The
    // first problem is kept and the rest of the walk does nothing.
    forEachElement(ui, [&](const Element &e) {
        if (!problem.isEmpty() || &e == &ui)
            return;
        const QString cls = e.attribute(u"class");
        if (e.tag == u"widget" && !knownWidget(cls)) {
            problem = QStringLiteral("unknown widget class \"%1\" (line %2)").arg(cls).arg(e.line);
        } else if (e.tag == u"layout" && !knownLayout(cls)) {
            problem = QStringLiteral("unknown layout class \"%1\" (line %2)").arg(cls).arg(e.line);
        } else if (e.tag == u"enum" || e.tag == u"set") {
            // A set is tested name by name: in "Qt::AlignLeft|Qt::AlignTop" both must exist. An
            // enum is simply a list of one.
            for (const QString &part : e.text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                if (!enumValueExists(part.trimmed())) {
                    problem = QStringLiteral("no such value \"%1\" (line %2)").arg(part.trimmed()).arg(e.line);
                    break;
                }
            }
        }
    });
    return problem.isEmpty() || refuse(problem);
}

} // namespace

// The same test a load makes, without building or remembering anything.
bool HXInterfaceLoader::checkDescription(const QByteArray &uiText, QString *why)
{
    const std::unique_ptr<Element> ui = parseElements(uiText, why);
    return ui && checkElements(*ui, why);
}

namespace {

// What the walk over a freshly built description collects, in the order it must be handled.
struct Pass {
    const HXBundle *bundle = nullptr;
    QWidget *root = nullptr;
    QList<QPointer<HXViewController>> inlineControllers; // post-order: rows first
    // Buttons with an action, and the controller nearest above each. They are connected only after
    // the widgets have woken, and that runs code which may delete either one; hence the guarded
    // pointers.
    QList<QPair<QPointer<QAbstractButton>, QPointer<HXViewController>>> actions;
};

// Puts view where placeholder is: same parent, same layout slot (or splitter, stack, scroll
// area), same geometry and stacking order otherwise; then deletes the placeholder.
void replacePlaceholder(QWidget *placeholder, QWidget *view)
{
    QWidget *parent = placeholder->parentWidget();
    // A search by the placeholder's object name finds the view from now on.
    view->setObjectName(placeholder->objectName());
    // isHidden tells an explicit hide from a widget that is invisible merely because its window is
    // not shown yet, which is the usual state during a load.
    if (placeholder->isHidden())
        view->hide();
    bool placed = false;
    if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
        const int i = splitter->indexOf(placeholder);
        if (i >= 0) {
            // Replacing in place keeps the order of the panes and gives the view the placeholder's
            // share of the space.
            splitter->replaceWidget(i, view);
            placed = true;
        }
    } else if (auto *stacked = qobject_cast<QStackedWidget *>(parent)) {
        const int i = stacked->indexOf(placeholder);
        if (i >= 0) {
            // Inserted before the placeholder is removed: with the placeholder at 1, the view
            // takes 1, the placeholder moves to 2 and then leaves, so the other pages keep their
            // indexes.
            stacked->insertWidget(i, view);
            stacked->removeWidget(placeholder);
            placed = true;
        }
    } else if (parent && parent->parentWidget()) {
        // A scroll area's widget is a child of the viewport, which makes the area the grandparent.
        if (auto *scroll = qobject_cast<QScrollArea *>(parent->parentWidget()); scroll && scroll->widget() == placeholder) {
            // setWidget deletes the widget the area still holds. Taking the placeholder out first
            // keeps it alive for the delete at the end, which would otherwise be the second one.
            scroll->takeWidget();
            scroll->setWidget(view);
            placed = true;
        }
    }
    if (!placed && parent && parent->layout()) {
        // The search covers nested layouts too. The old layout item is handed back and belongs to
        // the caller, who deletes it; the placeholder widget itself is not part of it.
        if (QLayoutItem *old = parent->layout()->replaceWidget(placeholder, view)) {
            delete old;
            placed = true;
        }
    }
    if (!placed && parent) {
        // No container manages the placeholder, so the view copies its geometry and stacking.
        // setParent hides a widget, which is why it must be shown again unless the placeholder was
        // hidden.
        view->setParent(parent);
        view->setGeometry(placeholder->geometry());
        view->stackUnder(placeholder);
        if (!placeholder->isHidden())
            view->show();
    }
    delete placeholder;
}

// For any other property *ok is false, and the value returned then means nothing.
HXLayoutConstraint::Attribute attributeOf(const QByteArray &property, bool *ok)
{
    static const QHash<QByteArray, HXLayoutConstraint::Attribute> names = {
        {"hxLeadingConstraint", HXLayoutConstraint::Attribute::Leading},
        {"hxTrailingConstraint", HXLayoutConstraint::Attribute::Trailing},
        {"hxTopConstraint", HXLayoutConstraint::Attribute::Top},
        {"hxBottomConstraint", HXLayoutConstraint::Attribute::Bottom},
        {"hxWidthConstraint", HXLayoutConstraint::Attribute::Width},
        {"hxHeightConstraint", HXLayoutConstraint::Attribute::Height},
    };
    *ok = names.contains(property);
    return names.value(property);
}

// Makes the constraints and formatters a widget's dynamic properties ask for.
void applyDeclarations(QWidget *w)
{
    for (const QByteArray &prop : w->dynamicPropertyNames()) {
        bool isConstraint = false;
        const auto attribute = attributeOf(prop, &isConstraint);
        if (isConstraint) {
            // The text is a name, a colon and a constant: "gap: 12" gives the name "gap" and 12.
            // With no number after the name, the constraint keeps the constant it was made with.
            const QString spec = w->property(prop.constData()).toString();
            const QString name = spec.section(u':', 0, 0).trimmed();
            const QString constantText = spec.section(u':', 1).trimmed();
            HXLayoutConstraint *c = nullptr;
            if (attribute == HXLayoutConstraint::Attribute::Width || attribute == HXLayoutConstraint::Attribute::Height) {
                // A width or height starts from the size the widget has now, so a name alone pins
                // the widget at its size in the description.
                const double current = attribute == HXLayoutConstraint::Attribute::Width ? w->width() : w->height();
                c = new HXLayoutConstraint(w, attribute, HXLayoutConstraint::Relation::Equal, current);
            } else {
                c = HXLayoutConstraint::constraintForEdge(w, attribute);
            }
            bool ok = false;
            const double constant = constantText.toDouble(&ok);
            if (ok)
                c->setConstant(constant);
            c->setObjectName(name);
            c->setActive(true);
        }
    }
    const QString formatterClass = w->property("formatterClass").toString();
    if (!formatterClass.isEmpty()) {
        HXInterfaceLoader::ObjectFactory factory;
        {
            Registry &r = registry();
            QMutexLocker locker(&r.mutex);
            factory = r.formatters.value(formatterClass);
        }
        // Formatter classes are not part of the check before building, so an unknown one shows up
        // here; it is logged and the load goes on.
        if (!factory) {
            qCWarning(lcFendrelInterface, "%s: unknown formatter class %s on %s", HX_METHOD, qPrintable(formatterClass),
                      qPrintable(w->objectName()));
        } else if (QObject *f = factory(w)) {
            f->setObjectName(w->property("formatterName").toString());
            // A formatter that is also a validator is installed on a line edit. On other widgets
            // it is made and named, no more.
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                if (auto *validator = qobject_cast<QValidator *>(f))
                    edit->setValidator(validator);
        }
    }
}

// The description a placeholder's controller loads: the placeholder's "interfaceName", else the
// one the controller was made with, else its class's default; empty for an inline row.
QString placeholderInterface(QWidget *w, HXViewController *c)
{
    const QString named = w->property("interfaceName").toString();
    if (!named.isEmpty())
        return named;
    if (!c->interfaceName().isEmpty())
        return c->interfaceName();
    return c->defaultInterfaceName();
}

// Walks the description depth-first: rows (inner placeholders) are made before the widgets and
// controllers that hold them. owner is the controller the walked part belongs to.
void walk(QWidget *w, HXViewController *owner, bool isRoot, Pass &pass)
{
    // A controllerClass on the root is not read: the controller of the root is the owner, made by
    // the caller.
    const QString controllerClass = isRoot ? QString() : w->property("controllerClass").toString();
    HXViewController *controller = nullptr;
    if (!controllerClass.isEmpty()) {
        controller = HXInterfaceLoader::makeController(controllerClass);
        if (!controller) {
            // Without its controller the placeholder is treated as an ordinary widget, and its
            // children go to the controller further out.
            qCWarning(lcFendrelInterface, "%s: unknown controller class %s for %s", HX_METHOD,
                      qPrintable(controllerClass), qPrintable(w->objectName()));
        } else {
            // Without an owner the description's root keeps the controllers alive.
            controller->setParent(owner ? static_cast<QObject *>(owner) : pass.root);
            controller->setObjectName(w->objectName());
            const QString interface = placeholderInterface(w, controller);
            if (!interface.isEmpty()) {
                // A row with a description of its own: it loads (and wakes) completely first.
                HXBundle *bundle = controller->interfaceBundle() ? controller->interfaceBundle()
                                                                 : const_cast<HXBundle *>(pass.bundle);
                controller->initWithInterfaceName(interface, bundle);
                QWidget *view = controller->view();
                if (!view) {
                    qCWarning(lcFendrelInterface, "%s: the controller %s of %s has no view", HX_METHOD,
                              qPrintable(controllerClass), qPrintable(w->objectName()));
                    // The placeholder stays where it is, and neither it nor its children are
                    // walked.
                    delete controller;
                    return;
                }
                // Deletes w, so it must not be touched afterwards. The view needs no walk here,
                // because its own load has already been through these steps.
                replacePlaceholder(w, view);
                return;
            }
        }
    }
    // Below an inline controller, children and their actions belong to it, not to the controller
    // further out.
    HXViewController *inner = controller ? controller : owner;
    // A copy of the list: walking a child may replace it, which changes the children of w during
    // the loop.
    const QList<QWidget *> children = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        walk(child, inner, false, pass);
    // Widgets finished by another load, such as one that a registered class runs in its
    // constructor, already have their constraints and actions.
    if (w->property(kAwokenProperty).toBool())
        return;
    applyDeclarations(w);
    // A button that is itself an inline row reports to the row's own controller, as inner is that
    // controller.
    if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->property("hxAction").toString().isEmpty())
        pass.actions.append({button, inner});
    if (controller) {
        // An inline row has no description of its own, so the placeholder stays and serves as the
        // controller's view.
        controller->setView(w);
        pass.inlineControllers.append(controller);
    }
}

// Wakes the widgets that ask for it, children before parents, each once.
void awakeWidgets(QWidget *w)
{
    // The descent can stop here, because markAwoken marks a whole tree and everything below was
    // woken with it.
    if (w->property(kAwokenProperty).toBool())
        return;
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        awakeWidgets(child);
    // A dynamic_cast, as the interface is a plain class outside Qt's meta-object system and
    // qobject_cast does not know it.
    if (auto *a = dynamic_cast<HXInterfaceAwakable *>(w))
        a->awakeFromInterface();
}

// Runs after the whole tree is awake. Set earlier, the mark would stop awakeWidgets before it
// reached the widgets below.
void markAwoken(QWidget *w)
{
    w->setProperty(kAwokenProperty, true);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->setProperty(kAwokenProperty, true);
}

void connectAction(QAbstractButton *button, HXViewController *target)
{
    if (!target) {
        qCWarning(lcFendrelInterface, "%s: %s has an action but no controller", HX_METHOD, qPrintable(button->objectName()));
        return;
    }
    const QByteArray name = button->property("hxAction").toString().toLatin1();
    const QMetaObject *mo = target->metaObject();
    // The form that takes the sender is preferred: for the action "remove" first remove(QObject*)
    // is looked up, then remove(). Only methods known to the meta-object are found, that is slots,
    // signals and invokable ones.
    int index = mo->indexOfMethod(QMetaObject::normalizedSignature(name + "(QObject*)"));
    const bool withSender = index >= 0;
    if (!withSender)
        index = mo->indexOfMethod(QMetaObject::normalizedSignature(name + "()"));
    if (index < 0) {
        qCWarning(lcFendrelInterface, "%s: %s has no action %s for %s", HX_METHOD, mo->className(), name.constData(),
                  qPrintable(button->objectName()));
        return;
    }
    const QMetaMethod method = mo->method(index);
    QPointer<HXViewController> guard(target);
    // The connection ends with either object, so the button captured as a bare pointer exists
    // whenever this runs. The checked state that the signal carries is dropped.
    QObject::connect(button, &QAbstractButton::clicked, target, [guard, method, withSender, button] {
        if (!guard)
            return;
        if (withSender)
            method.invoke(guard.data(), Qt::DirectConnection, Q_ARG(QObject *, button));
        else
            method.invoke(guard.data(), Qt::DirectConnection);
    });
}

} // namespace

// A later registration of the same name replaces the earlier one. A description refused because a
// class was not registered yet is not remembered as bad, so it can load once the class is there.
void HXInterfaceLoader::registerWidgetClass(const QString &className, WidgetFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.widgets.insert(className, std::move(factory));
}

bool HXInterfaceLoader::isWidgetClassRegistered(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.widgets.contains(className);
}

// Controllers are looked up during the walk, not in the check: an unknown one costs a warning and
// leaves the placeholder, while an unknown widget class refuses the description.
void HXInterfaceLoader::registerControllerClass(const QString &className, ControllerFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.controllers.insert(className, std::move(factory));
}

bool HXInterfaceLoader::isControllerClassRegistered(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.controllers.contains(className);
}

// Null for an unknown class. The caller takes charge of the new controller, as walk does by giving
// it a parent.
HXViewController *HXInterfaceLoader::makeController(const QString &className)
{
    ControllerFactory factory;
    {
        Registry &r = registry();
        QMutexLocker locker(&r.mutex);
        factory = r.controllers.value(className);
    }
    return factory ? factory() : nullptr;
}

void HXInterfaceLoader::registerWindowControllerClass(const QString &className, WindowControllerFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.windowControllers.insert(className, std::move(factory));
}

// Null for an unknown class; otherwise the factory gets the object the window is to be made for.
HXWindowController *HXInterfaceLoader::makeWindowController(const QString &className,
                                                            const std::shared_ptr<HXObject> &object)
{
    WindowControllerFactory factory;
    {
        Registry &r = registry();
        QMutexLocker locker(&r.mutex);
        factory = r.windowControllers.value(className);
    }
    return factory ? factory(object) : nullptr;
}

// Factories are called with the widget that names the class, once its properties are set and its
// children have been walked.
void HXInterfaceLoader::registerFormatterClass(const QString &className, ObjectFactory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.formatters.insert(className, std::move(factory));
}

// Without a bundle the main one is asked; the answer is empty if there is none either.
QString HXInterfaceLoader::pathForInterface(const QString &name, const HXBundle *bundle)
{
    if (!bundle)
        bundle = HXBundle::mainBundle();
    return bundle ? bundle->pathForResource(name, QStringLiteral("ui")) : QString();
}

QWidget *HXInterfaceLoader::load(const QString &name, const HXBundle *bundle, HXViewController *owner, QWidget *parent,
                                 QString *error)
{
    if (!bundle)
        bundle = HXBundle::mainBundle();
    bool found = false;
    QByteArray data;
    const QString root = bundle ? bundle->resourceRoot() : QString();
    // Texts under a compiled-in root cannot change, so only these are cached. Files of other
    // bundles are read anew at each load.
    const bool compiledIn = root.startsWith(QLatin1String(":/"));
    const QString key = root + u'/' + name;
    if (compiledIn) {
        ResourceTexts &cache = resourceTexts();
        // Held for the lookup alone. Two threads may both miss and read the same text; the second
        // insert then replaces it with an equal one.
        QMutexLocker locker(&cache.mutex);
        const auto it = cache.texts.constFind(key);
        if (it != cache.texts.constEnd()) {
            data = *it;
            found = true;
        }
    }
    if (!found && bundle) {
        data = bundle->dataForResource(name, QStringLiteral("ui"), &found);
        // A description that was not found is not noted, so it is looked for again next time.
        if (found && compiledIn) {
            ResourceTexts &cache = resourceTexts();
            QMutexLocker locker(&cache.mutex);
            cache.texts.insert(key, data);
        }
    }
    if (!found) {
        const QString message = QStringLiteral("no interface description %1 in %2")
                                    .arg(name, bundle ? bundle->bundleIdentifier() : QStringLiteral("(no bundle)"));
        qCWarning(lcFendrelInterface, "%s: %s", HX_METHOD, qPrintable(message));
        if (error)
            *error = message;
        return nullptr;
    }
    // The bundle is set at this point, or nothing would have been found, and passing it on is what
    // makes the result remembered.
    return loadFromData(data, owner, parent, error, bundle);
}

QWidget *HXInterfaceLoader::loadFromData(const QByteArray &uiText, HXViewController *owner, QWidget *parent,
                                         QString *error, const HXBundle *bundle)
{
    // A bundle's descriptions are few and loaded again and again (every panel, every row): those
    // found sound are remembered. Texts from elsewhere (a caller's, a fuzzer's) are not.
    const bool remember = bundle != nullptr;
    // Done after remember has been decided, so a bundle filled in here serves for resources and
    // inner rows but does not cause the text to be kept.
    if (!bundle)
        bundle = owner && owner->interfaceBundle() ? owner->interfaceBundle() : HXBundle::mainBundle();
    // Qt's loader crashes on some damaged descriptions (a layout of a missing or unknown class),
    // and descriptions may come from any bundle, a plug-in's included: check before loading.
    CheckedDescriptions &checked = checkedDescriptions();
    std::shared_ptr<Description> description;
    if (remember) {
        QMutexLocker locker(&checked.mutex);
        description = checked.sound.value(uiText);
    }
    if (!description) {
        QString why;
        // Parsing and checking run without the lock, so a large description does not block other
        // loads. Two loads of one new text may both do the work; each then goes on with its own
        // result.
        description = describe(uiText, &why);
        if (!description) {
            const QString message = QStringLiteral("refused interface description: %1").arg(why);
            qCWarning(lcFendrelInterface, "%s: %s", HX_METHOD, qPrintable(message));
            if (error)
                *error = message;
            return nullptr;
        }
        if (remember) {
            QMutexLocker locker(&checked.mutex);
            checked.sound.insert(uiText, description);
        }
    }
    // The own builder leaves nothing behind when it gives up, so Qt's loader can build under the
    // same parent.
    QWidget *root = buildWithOwnBuilder(*description, parent);
    if (!root) {
        QString why;
        root = buildWithQtLoader(uiText, parent, bundle, &why);
        if (!root) {
            const QString message = QStringLiteral("unreadable interface description: %1").arg(why);
            qCWarning(lcFendrelInterface, "%s: %s", HX_METHOD, qPrintable(message));
            if (error)
                *error = message;
            return nullptr;
        }
    }

    Pass pass;
    pass.bundle = bundle;
    pass.root = root;
    // These three steps keep their order. The walk may still replace widgets, so waking comes
    // after it, when the children are final; the marks follow last, for a load around this one to
    // see.
    walk(root, owner, true, pass);
    awakeWidgets(root);
    markAwoken(root);

    for (auto &[button, target] : pass.actions)
        if (button)
            connectAction(button, target ? target.data() : owner);
    for (const auto &c : pass.inlineControllers) {
        if (!c)
            continue;
        // Outlets come first, so that a controller finds them bound when it wakes. Inner rows
        // stand earlier in the list than those that hold them.
        c->bindOutlets();
        c->awakeFromInterface();
    }
    if (owner) {
        // An owner that already has a view keeps it. The root is set before the outlets are bound,
        // and the owner wakes last, when all its rows are ready.
        if (!owner->m_view)
            owner->m_view = root;
        owner->bindOutlets();
        owner->awakeFromInterface();
    }
    return root;
}

// Makes bare widgets with the builder asked for: no walk, no waking, no connections, nothing
// remembered. There is no second attempt either, so null from the own builder can simply mean that
// it does not cover the description.
QWidget *HXInterfaceLoader::buildWidgets(const QByteArray &uiText, WidgetBuilder builder, QWidget *parent)
{
    const std::shared_ptr<Description> d = describe(uiText, nullptr);
    if (!d)
        return nullptr;
    if (builder == WidgetBuilder::Qt)
        return buildWithQtLoader(uiText, parent, nullptr, nullptr);
    return buildWithOwnBuilder(*d, parent);
}
