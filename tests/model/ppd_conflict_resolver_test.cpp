// The wrapper's own conflict resolution against libcups' cupsResolveConflicts: the same answer
// (resolved or not, and the same options in the same order) for every change tried, on a fixture
// with every form of constraint and resolver, and on every PPD the openprinting-ppds driver makes.
#include "model/JW_PPDWrapper/JWPPDConflictResolver.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <deque>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const kDriver = "/usr/lib/cups/driver/openprinting-ppds";
// FENDREL_SOURCE_DIR has to be a macro that expands to a string literal, because it is joined to
// the path by literal concatenation.
const QString kStreamer = QStringLiteral(FENDREL_SOURCE_DIR "/tests/model/openprinting_ppds.py");

struct Answer {
    bool resolved = false;
    std::vector<std::pair<std::string, std::string>> settings;
    // The defaulted comparison goes through the vector element by element, so the same pairs in
    // another order count as a difference.
    bool operator==(const Answer &) const = default;
};

std::string describe(const Answer &a)
{
    if (!a.resolved)
        return "unresolved";
    std::string s = "resolved:";
    for (const auto &[o, c] : a.settings)
        s += ' ' + o + '=' + c;
    return s;
}

Answer libcupsAnswer(ppd_file_t *ppd, const char *option, const char *choice)
{
    // The count and the array are both input and output of cupsResolveConflicts, which reads them
    // as options already chosen. They must start at 0 and null, or the call would begin from
    // garbage.
    int n = 0;
    cups_option_t *options = nullptr;
    Answer a;
    a.resolved = cupsResolveConflicts(ppd, option, choice, &n, &options) != 0;
    for (int i = 0; i < n; ++i)
        a.settings.emplace_back(options[i].name, options[i].value);
    // cupsFreeOptions does nothing for a count of 0, so an array that was allocated but holds no
    // entries has to go to plain free, which also accepts null.
    if (n > 0)
        cupsFreeOptions(n, options);
    else
        free(options);
    return a;
}

Answer ourAnswer(const JWPPDConflictResolver &r, const char *option, const char *choice)
{
    std::vector<JWPPDConflictResolver::Setting> settings;
    Answer a;
    a.resolved = r.resolve(option, choice, &settings);
    // Settings are taken over only on success, so whatever the resolver may have left in the list
    // after a failure does not enter the comparison.
    if (a.resolved)
        for (const auto &s : settings)
            a.settings.emplace_back(s.option, s.choice);
    return a;
}

// Marks what a resolution sets, as the wrapper does when the user accepts it.
void apply(ppd_file_t *ppd, const Answer &a)
{
    for (const auto &[o, c] : a.settings)
        ppdMarkOption(ppd, o.c_str(), c.c_str());
}

// With none set, the two strings are ignored and compare passes null pointers instead. That is a
// different request from an option whose name is an empty string, which is tried as well.
struct Change {
    std::string option, choice;
    bool none = false; // no change: the conflicts among the marks themselves
};

// Compares both answers for one change from the PPD's current marks; a difference is described
// in *mismatch. Answers the libcups answer.
Answer compare(ppd_file_t *ppd, const JWPPDConflictResolver &r, const Change &c, const std::string &where,
               std::vector<std::string> *mismatches)
{
    const char *o = c.none ? nullptr : c.option.c_str();
    const char *v = c.none ? nullptr : c.choice.c_str();
    const Answer expected = libcupsAnswer(ppd, o, v);
    const Answer got = ourAnswer(r, o, v);
    if (!(expected == got))
        mismatches->push_back(where + ": " + (c.none ? std::string("(no change)") : c.option + '=' + c.choice)
                              + "\n  libcups: " + describe(expected) + "\n  ours:    " + describe(got));
    // The libcups answer goes back even when ours differs, so a caller that applies it follows the
    // same sequence of marks whether or not our resolver agrees.
    return expected;
}

std::vector<Change> everyChoice(ppd_file_t *ppd)
{
    // Choices come in the PPD's own order, first a group's direct options and then those of its
    // subgroups, one level deep. The strings are copied, so the list does not point into the PPD.
    std::vector<Change> changes;
    for (int g = 0; g < ppd->num_groups; ++g) {
        auto add = [&](const ppd_option_t &o) {
            for (int i = 0; i < o.num_choices; ++i)
                changes.push_back({o.keyword, o.choices[i].choice});
        };
        for (int i = 0; i < ppd->groups[g].num_options; ++i)
            add(ppd->groups[g].options[i]);
        for (int s = 0; s < ppd->groups[g].num_subgroups; ++s)
            for (int i = 0; i < ppd->groups[g].subgroups[s].num_options; ++i)
                add(ppd->groups[g].subgroups[s].options[i]);
    }
    return changes;
}

// unique_ptr calls the deleter only for a non-null pointer. Both tests declare the PPD before the
// resolver built from it, so the resolver is destroyed first.
struct PPDCloser {
    void operator()(ppd_file_t *p) const { ppdClose(p); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

TEST(PPDConflictResolver, AnswersAsLibcupsOnEveryChangeOfTheFixture)
{
    PPD ppd(ppdOpenFile(FENDREL_SOURCE_DIR "/tests/fixtures/ppd/fendrel-resolvers.ppd"));
    ASSERT_TRUE(ppd);
    // One resolver serves all the states below although the marks change under it, so its answers
    // have to follow the marks present at each call and not those present at construction.
    const JWPPDConflictResolver resolver(ppd.get());
    // Guards against a fixture or a parser that yields hardly any constraints, where the
    // comparison would pass without testing much.
    EXPECT_GT(resolver.constraintCount(), 20);
    // Starting points: the defaults, and marks that are themselves in conflict or make the
    // resolvers cascade and loop.
    const std::vector<std::vector<std::pair<const char *, const char *>>> states = {
        {},
        {{"MediaType", "Thick"}},
        {{"Duplex", "DuplexTumble"}, {"Staple", "Left"}},
        {{"OutputBin", "Lower"}, {"Staple", "Left"}},
        {{"PageSize", "Custom.300x400"}, {"InputSlot", "Envelope"}},
        {{"ColorModel", "Gray"}, {"Resolution", "300dpi"}, {"Stamp", "Draft"}},
        {{"OptionLargeTray", "True"}, {"PageSize", "A4"}},
        {{"ManualFeed", "True"}, {"Resolution", "1200dpi"}},
        {{"MediaType", "Transparency"}, {"ColorModel", "Gray"}, {"Collate", "True"}},
    };
    std::vector<Change> changes = everyChoice(ppd.get());
    // These are requests that listing the fixture's choices does not reliably produce: custom
    // values, a keyword in the wrong case, unknown options and choices, and no change at all.
    const std::vector<Change> extras = {
        {"Collate", "True"},         {"PageSize", "Custom.400x500"}, {"pagesize", "legal"},
        {"CustomStamp", "True"},     {"NoSuchOption", "X"},          {"MediaType", "NoSuchChoice"},
        {"cupsPrintQuality", "High"}, {"", "X"},                      {"", "", true},
    };
    changes.insert(changes.end(), extras.begin(), extras.end());
    std::vector<std::string> mismatches;
    int resolvedWithChanges = 0, unresolved = 0;
    for (size_t s = 0; s < states.size(); ++s) {
        for (const Change &c : changes) {
            // ppdMarkDefaults drops the earlier marks, so every pair of state and change starts
            // from the same place and a mismatch does not depend on the changes tried before it.
            ppdMarkDefaults(ppd.get());
            for (const auto &[o, v] : states[s])
                ppdMarkOption(ppd.get(), o, v);
            const Answer a = compare(ppd.get(), resolver, c, "state " + std::to_string(s), &mismatches);
            // A request that causes no further changes comes back as a single setting, the request
            // itself. More than one setting means that other options had to move, and that is what
            // this counter is after.
            resolvedWithChanges += a.resolved && a.settings.size() > 1;
            unresolved += !a.resolved;
        }
    }
    for (const std::string &m : mismatches)
        ADD_FAILURE() << m;
    // The fixture is worth its name only if both kinds of answer occur often.
    EXPECT_GT(resolvedWithChanges, 40);
    EXPECT_GT(unresolved, 40);
}

// ---- every openprinting PPD ----------------------------------------------------------------

// The driver's key of a PPD from a URI `list` prints, as `cat` makes it.
std::string keyOfURI(const QString &uri)
{
    // Takes the part after the last colon and replaces everything up to its first slash with "0/":
    // "drv:3/maker/x.ppd" becomes "0/maker/x.ppd". Without a slash indexOf gives -1, so mid(0)
    // keeps the whole part.
    QString ppd = uri.section(QLatin1Char(':'), -1);
    return ("0/" + ppd.mid(ppd.indexOf(QLatin1Char('/')) + 1)).toStdString();
}

uint32_t fnv1a(const std::string &s)
{
    // A fixed hash gives the same sample on every platform and run, which std::hash does not
    // promise. The arithmetic wraps at 32 bits by design, and the unsigned char keeps bytes above
    // 127 from being sign-extended.
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// The options some constraint names (sides, resolvers), read from the PPD's text.
std::set<std::string> constrainedOptions(ppd_file_t *ppd)
{
    std::set<std::string> names;
    auto add = [&](const char *option) {
        std::string o = option;
        // A constraint may name the custom form of an option. "CustomPageSize" adds "PageSize",
        // the keyword everyChoice reports, and also the full name, in case an option is really
        // called that.
        if (o.rfind("Custom", 0) == 0)
            names.insert(o.substr(6));
        names.insert(o);
    };
    for (int i = 0; i < ppd->num_consts; ++i) {
        add(ppd->consts[i].option1);
        add(ppd->consts[i].option2);
    }
    // Captures the keyword after each asterisk up to white space or the next asterisk: "*Duplex
    // DuplexTumble *Staple Left" gives Duplex and Staple, while the choices are skipped.
    static const QRegularExpression word(QStringLiteral("\\*([^\\s*]+)"));
    // ppdFindNextAttr continues from the position the previous search left in the PPD, so no other
    // attribute lookup on the same PPD may be put inside this loop.
    for (const char *attr : {"cupsUIConstraints", "cupsUIResolver"})
        for (ppd_attr_t *a = ppdFindAttr(ppd, attr, nullptr); a; a = ppdFindNextAttr(ppd, attr, nullptr))
            for (const auto &m : word.globalMatch(QString::fromLatin1(a->value ? a->value : "")))
                add(m.captured(1).toLatin1().constData());
    return names;
}

// Up to `budget` changes of one PPD, the same on every run: choices of constrained options
// first (where the answers differ), a few others, the custom size, Collate and no change.
std::vector<Change> sampledChanges(ppd_file_t *ppd, const std::string &key, size_t budget)
{
    const std::set<std::string> constrained = constrainedOptions(ppd);
    std::vector<Change> inside, outside;
    for (Change &c : everyChoice(ppd))
        (constrained.count(c.option) ? inside : outside).push_back(std::move(c));
    std::vector<Change> out;
    auto take = [&](const std::vector<Change> &from, size_t n) {
        if (from.size() <= n) {
            out.insert(out.end(), from.begin(), from.end());
            return;
        }
        // A stride prime to the count visits distinct changes spread over the whole PPD.
        size_t stride = from.size() / n + 1;
        while (std::gcd(stride, from.size()) != 1)
            ++stride;
        for (size_t i = 0, at = fnv1a(key) % from.size(); i < n; ++i, at = (at + stride) % from.size())
            out.push_back(from[at]);
    };
    // A budget of 40 splits into 32 constrained changes and 8 others. A share left unused by one
    // group is not passed to the other. The budget must be at least 5, since take divides by its
    // share.
    take(inside, budget - budget / 5);
    take(outside, budget / 5);
    out.push_back({"Collate", "True"});
    if (ppd->variable_sizes)
        out.push_back({"PageSize", "Custom.400x600"});
    out.push_back({"", "", true});
    return out;
}

// The mutex guards queue, finished and mismatches, while the counters are atomic and need no lock.
// Both sides wait on the one condition variable, workers for jobs and the reader for room, hence
// notify_all throughout.
struct Corpus {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<std::string, QByteArray>> queue;
    bool finished = false;
    std::vector<std::string> mismatches;
    std::atomic<int> ppds{0}, unopenable{0}, changes{0}, unresolved{0}, resolvedWithChanges{0};
};

void compareOne(Corpus &corpus, const std::string &key, QByteArray &text)
{
    // libcups reads a PPD through a file descriptor: one in memory spares the disk 700 MB.
    PPD ppd;
    const int fd = memfd_create("ppd", MFD_CLOEXEC);
    // The text must be written completely and the offset set back to 0, because reading starts at
    // the descriptor's current position, which is the end after the write.
    if (fd >= 0 && write(fd, text.constData(), size_t(text.size())) == text.size() && lseek(fd, 0, SEEK_SET) == 0) {
        if (cups_file_t *f = cupsFileOpenFd(fd, "r")) {
            ppd.reset(ppdOpen2(f));
            cupsFileClose(f); // closes fd
        }
    } else if (fd >= 0) {
        // The descriptor still belongs to this function here, as it was not handed to a CUPS file.
        close(fd);
    }
    // The PPD has been parsed by now, so the raw text is released before the long part of the
    // work. That is why the parameter is a non-const reference.
    text.clear();
    if (!ppd) {
        ++corpus.unopenable;
        return;
    }
    ++corpus.ppds;
    ppdMarkDefaults(ppd.get());
    const JWPPDConflictResolver resolver(ppd.get());
    std::vector<std::string> mismatches;
    int n = 0;
    for (const Change &c : sampledChanges(ppd.get(), key, 40)) {
        // Start again from the defaults now and then, so that the marks wander only so far.
        if (++n % 10 == 0)
            ppdMarkDefaults(ppd.get());
        const Answer a = compare(ppd.get(), resolver, c, key, &mismatches);
        ++corpus.changes;
        corpus.unresolved += !a.resolved;
        corpus.resolvedWithChanges += a.resolved && a.settings.size() > 1;
        apply(ppd.get(), a);
    }
    // Differences are gathered locally and merged once, so the workers do not contend for the lock
    // during the comparison.
    if (!mismatches.empty()) {
        std::lock_guard lock(corpus.mutex);
        corpus.mismatches.insert(corpus.mismatches.end(), mismatches.begin(), mismatches.end());
    }
}

TEST(PPDConflictResolver, AnswersAsLibcupsOnEveryOpenprintingPPD)
{
    // What the driver lists: every PPD must be compared.
    QProcess list;
    list.start(QString::fromLatin1(kDriver), {QStringLiteral("list")});
    ASSERT_TRUE(list.waitForFinished(120000));
    std::set<std::string> listed;
    // A PPD line starts with its quoted URI, and the text between the first two quotes is taken.
    // Other lines are ignored.
    for (const QByteArray &line : list.readAllStandardOutput().split('\n'))
        if (line.startsWith('"'))
            listed.insert(keyOfURI(QString::fromUtf8(line.mid(1, line.indexOf('"', 1) - 1))));
    // An almost empty listing would make the completeness check at the end pass for nothing.
    ASSERT_GT(listed.size(), 1000u);

    Corpus corpus;
    // Half the hardware threads, held between 2 and 4: 6 threads give 3 workers and 16 give 4.
    // hardware_concurrency may answer 0, which gives 2.
    const unsigned workers = std::max(2u, std::min(4u, std::thread::hardware_concurrency() / 2));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back([&corpus] {
            for (;;) {
                std::pair<std::string, QByteArray> job;
                {
                    std::unique_lock lock(corpus.mutex);
                    // A worker leaves only when the queue is empty and finished is set. Jobs still
                    // queued when the stream ends are therefore worked off first.
                    corpus.ready.wait(lock, [&] { return !corpus.queue.empty() || corpus.finished; });
                    if (corpus.queue.empty())
                        return;
                    job = std::move(corpus.queue.front());
                    corpus.queue.pop_front();
                }
                // Taking a job made room, which the reader may be waiting for. The comparison then
                // runs outside the lock, so the workers really run in parallel.
                corpus.ready.notify_all();
                compareOne(corpus, job.first, job.second);
            }
        });

    const QByteArray command = "python3 '" + kStreamer.toUtf8() + "' '" + kDriver + "'";
    FILE *stream = popen(command.constData(), "r");
    ASSERT_TRUE(stream);
    std::set<std::string> streamed;
    char header[4096];
    // The stream repeats a header line of key and byte count, followed by exactly that many bytes
    // of PPD text.
    while (std::fgets(header, sizeof header, stream)) {
        const QByteArray line = QByteArray(header).trimmed();
        // Splitting at the last space lets the key itself contain spaces.
        const qsizetype space = line.lastIndexOf(' ');
        const std::string key = line.left(space).toStdString();
        const qsizetype length = line.mid(space + 1).toLongLong();
        QByteArray text(length, Qt::Uninitialized);
        // The conditions run from left to right, so fread is reached only with a usable header and
        // a positive length. A short read ends the loop, since the next header could no longer be
        // found.
        if (space <= 0 || length <= 0 || std::fread(text.data(), 1, size_t(length), stream) != size_t(length)) {
            ADD_FAILURE() << "the PPD stream breaks off after " << streamed.size() << " PPDs";
            break;
        }
        streamed.insert(key);
        std::unique_lock lock(corpus.mutex);
        // With 4 workers at most 8 texts wait in the queue. When it is full the reader stops, and
        // the pipe in turn holds back the Python process, which bounds the memory used.
        corpus.ready.wait(lock, [&] { return corpus.queue.size() < 2 * workers; });
        corpus.queue.emplace_back(key, std::move(text));
        corpus.ready.notify_all();
    }
    EXPECT_EQ(pclose(stream), 0);
    {
        std::lock_guard lock(corpus.mutex);
        // Set under the lock so that a worker which has just tested the condition cannot miss the
        // change and sleep for good.
        corpus.finished = true;
    }
    corpus.ready.notify_all();
    for (std::thread &t : threads)
        t.join();

    // A key is in streamed once its text was read in full. Whether libcups could then open it is
    // covered by the unopenable count below.
    for (const std::string &key : listed)
        EXPECT_TRUE(streamed.count(key)) << "listed but not compared: " << key;
    EXPECT_EQ(corpus.unopenable.load(), 0);
    // At most 30 differences are printed in full; the size check after the loop still reports how
    // many there were.
    size_t shown = 0;
    for (const std::string &m : corpus.mismatches)
        if (shown++ < 30)
            ADD_FAILURE() << m;
    EXPECT_EQ(corpus.mismatches.size(), 0u);
    std::printf("%d PPDs (%zu listed), %d changes compared: %d resolved by changing other options, %d unresolved\n",
                corpus.ppds.load(), listed.size(), corpus.changes.load(), corpus.resolvedWithChanges.load(),
                corpus.unresolved.load());
}

} // namespace
