// The PPD's constraint table and the resolution of an option change from it. Names are
// compared as libcups compares them (ASCII letters without case, other bytes as they are), and
// each step of a resolution tries what libcups tries, in the same order, so that the answer is
// the one libcups would give; only the lookups are the table's own.
#include "JWPPDConflictResolver.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr size_t kMaxWord = PPD_MAX_NAME - 1; // libcups keeps at most this much of a keyword
constexpr int kMaxPasses = 100;

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int compareNoCase(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        const char x = lower(*a), y = lower(*b);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (!*a && !*b)
        return 0;
    return *a ? 1 : -1;
}

inline bool same(const char *a, const char *b)
{
    return compareNoCase(a, b) == 0;
}

bool startsNoCase(const char *text, const char *prefix)
{
    for (; *prefix; ++prefix, ++text)
        if (lower(*text) != lower(*prefix))
            return false;
    return true;
}

std::string folded(const char *text)
{
    std::string s(text);
    for (char &c : s)
        c = lower(c);
    return s;
}

// A choice of none: such a choice never takes part in a constraint on "any choice" of its option.
bool isOff(const char *value)
{
    return same(value, "None") || same(value, "Off") || same(value, "False");
}

// A custom page size ("Custom.WxH") is the choice "Custom".
const char *choiceOf(const char *value)
{
    return startsNoCase(value, "Custom.") ? "Custom" : value;
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
}

// Reads one word (up to a blank) at p, keeping at most kMaxWord bytes of it.
std::string word(const char *&p)
{
    std::string w;
    for (; *p && !isSpace(*p); ++p)
        if (w.size() < kMaxWord)
            w += *p;
    return w;
}

void skipSpace(const char *&p)
{
    while (isSpace(*p))
        ++p;
}

bool isPageOption(const char *keyword)
{
    return same(keyword, "PageSize") || same(keyword, "PageRegion");
}

// Whether changing `option` forbids changing `other` to resolve its conflicts: the option
// itself, and the two names of the page size for each other.
bool isTheChangedOption(const char *option, const char *other)
{
    return option
           && (same(other, option) || (same(option, "PageSize") && same(other, "PageRegion"))
               || (same(option, "PageRegion") && same(other, "PageSize")));
}

} // namespace

struct JWPPDConflictResolver::Table {
    struct Element {
        int option = -1;               // name index
        ppd_choice_t *choice = nullptr; // null: any choice but none
        int choiceIndex = -1;          // first choice of the option with that name
        bool installable = false;
        bool page = false;             // PageSize or PageRegion with a choice
    };
    struct Set {
        std::vector<Element> elements;
        bool installable = false;
        int resolver = -1;
    };
    struct Resolver {
        bool usable = false; // the entry exists and has a value
        std::vector<std::pair<std::string, std::string>> steps;
        std::vector<int> stepOptions; // name index of each step's option
    };
    struct Name {
        std::string keyword;
        ppd_option_t *option = nullptr; // null for a name that is no option of the PPD
        // The sets without installable options that name this option: by the choice they name,
        // those that name any choice, and those whose side here is a page size.
        std::vector<std::vector<int>> setsByChoice;
        std::vector<int> setsOnAnyChoice, setsOnPageSize;
        // The sets (installable ones too) that a choice of this option must be current for.
        std::vector<std::vector<int>> anchoredByChoice;
    };

    ppd_file_t *ppd = nullptr;
    std::vector<Set> sets;
    // Every set can only conflict while one of its sides holds; each is filed under one side, so
    // that finding the conflicts looks only at the sets whose side holds: a choice side under
    // its option's choice, else a page-size side under the size's name, else (sides on any
    // choice only) among the few always looked at.
    std::vector<int> anchoredOptions;
    std::unordered_map<std::string, std::vector<int>> anchoredByPageSize;
    std::vector<int> unanchored;
    std::vector<Resolver> resolvers;
    std::vector<Name> names;
    std::unordered_map<std::string, int> nameIndex;
    int pageSize = -1, pageRegion = -1, media = -1;

    int intern(const char *keyword, ppd_option_t *option)
    {
        const auto [it, added] = nameIndex.emplace(folded(keyword), int(names.size()));
        if (added) {
            Name n;
            n.keyword = keyword;
            n.option = option;
            names.push_back(std::move(n));
        }
        else if (option && !names[size_t(it->second)].option)
            names[size_t(it->second)].option = option;
        return it->second;
    }
    int find(const char *keyword) const
    {
        const auto it = nameIndex.find(folded(keyword));
        return it == nameIndex.end() ? -1 : it->second;
    }
    // The index of the option's first choice named `value` (without case); -1 for none.
    static int choiceIndex(const ppd_option_t *option, const char *value)
    {
        if (!option || !value)
            return -1;
        for (int i = 0; i < option->num_choices; ++i)
            if (same(option->choices[i].choice, value))
                return i;
        return -1;
    }

    bool makeElement(const char *optionName, const char *choiceName, bool customAllowed, ppd_group_t *installableGroup,
                     Element *e)
    {
        ppd_option_t *option = nullptr;
        ppd_choice_t *choice = nullptr;
        bool installable = false;
        if (customAllowed && startsNoCase(optionName, "Custom") && same(choiceName, "True")) {
            option = ppdFindOption(ppd, optionName + 6);
            choice = ppdFindChoice(option, "Custom");
            choiceName = "Custom";
        } else {
            option = ppdFindOption(ppd, optionName);
            choice = ppdFindChoice(option, choiceName);
            installable = isInstallable(installableGroup, optionName);
        }
        if (!option || (!choice && choiceName[0]))
            return false;
        e->option = intern(option->keyword, option);
        e->choice = choice;
        e->choiceIndex = choice ? choiceIndex(option, choice->choice) : -1;
        e->installable = installable;
        e->page = choice && isPageOption(option->keyword);
        return true;
    }
    static bool isInstallable(ppd_group_t *group, const char *name)
    {
        if (group)
            for (int i = 0; i < group->num_options; ++i)
                if (same(group->options[i].keyword, name))
                    return true;
        return false;
    }

    void read();
    void readOldConstraints(ppd_group_t *installableGroup);
    void readNewConstraints(ppd_group_t *installableGroup);
};

void JWPPDConflictResolver::Table::read()
{
    for (int g = 0; g < ppd->num_groups; ++g) {
        ppd_group_t &group = ppd->groups[g];
        for (int o = 0; o < group.num_options; ++o)
            intern(group.options[o].keyword, ppdFindOption(ppd, group.options[o].keyword));
        for (int s = 0; s < group.num_subgroups; ++s)
            for (int o = 0; o < group.subgroups[s].num_options; ++o)
                intern(group.subgroups[s].options[o].keyword, ppdFindOption(ppd, group.subgroups[s].options[o].keyword));
    }
    pageSize = intern("PageSize", ppdFindOption(ppd, "PageSize"));
    pageRegion = intern("PageRegion", ppdFindOption(ppd, "PageRegion"));
    media = intern("media", ppdFindOption(ppd, "media"));

    ppd_group_t *installableGroup = nullptr;
    for (int g = 0; g < ppd->num_groups && !installableGroup; ++g)
        if (same(ppd->groups[g].name, "InstallableOptions"))
            installableGroup = &ppd->groups[g];

    readOldConstraints(installableGroup);
    readNewConstraints(installableGroup);

    for (Name &n : names) {
        const size_t choices = n.option ? size_t(n.option->num_choices) : 0;
        n.setsByChoice.resize(choices);
        n.anchoredByChoice.resize(choices);
    }
    auto addOnce = [](std::vector<int> &list, int i) {
        if (list.empty() || list.back() != i)
            list.push_back(i);
    };
    for (int i = 0; i < int(sets.size()); ++i) {
        const Set &set = sets[size_t(i)];
        const Element *anchor = nullptr;
        for (const Element &e : set.elements)
            if (e.choice && (!anchor || (anchor->page && !e.page)))
                anchor = &e;
        if (!anchor)
            unanchored.push_back(i);
        else if (anchor->page)
            anchoredByPageSize[folded(anchor->choice->choice)].push_back(i);
        else
            names[size_t(anchor->option)].anchoredByChoice[size_t(anchor->choiceIndex)].push_back(i);
        if (set.installable)
            continue;
        for (const Element &e : set.elements) {
            Name &n = names[size_t(e.option)];
            if (e.page)
                addOnce(n.setsOnPageSize, i);
            else if (e.choice)
                addOnce(n.setsByChoice[size_t(e.choiceIndex)], i);
            else
                addOnce(n.setsOnAnyChoice, i);
        }
    }
    for (int i = 0; i < int(names.size()); ++i)
        for (const std::vector<int> &list : names[size_t(i)].anchoredByChoice)
            if (!list.empty()) {
                anchoredOptions.push_back(i);
                break;
            }
}

void JWPPDConflictResolver::Table::readOldConstraints(ppd_group_t *installableGroup)
{
    for (int i = 0; i < ppd->num_consts; ++i) {
        const ppd_const_t &c = ppd->consts[i];
        // Each constraint is written both ways round; the first of two neighbours that mirror
        // each other is left out.
        if (i + 1 < ppd->num_consts) {
            const ppd_const_t &n = ppd->consts[i + 1];
            if (same(c.option1, n.option2) && same(c.choice1, n.choice2) && same(c.option2, n.option1)
                && same(c.choice2, n.choice1))
                continue;
        }
        Set set;
        set.elements.resize(2);
        if (!makeElement(c.option1, c.choice1, true, installableGroup, &set.elements[0])
            || !makeElement(c.option2, c.choice2, true, installableGroup, &set.elements[1]))
            continue;
        set.installable = set.elements[0].installable || set.elements[1].installable;
        sets.push_back(std::move(set));
    }
}

void JWPPDConflictResolver::Table::readNewConstraints(ppd_group_t *installableGroup)
{
    struct Entry {
        std::string value, spec;
    };
    std::vector<Entry> entries;
    cupsArraySave(ppd->sorted_attrs);
    for (ppd_attr_t *a = ppdFindAttr(ppd, "cupsUIConstraints", nullptr); a;
         a = ppdFindNextAttr(ppd, "cupsUIConstraints", nullptr))
        if (a->value)
            entries.push_back({a->value, a->spec});
    cupsArrayRestore(ppd->sorted_attrs);

    std::unordered_map<std::string, int> resolverIndex;
    for (const Entry &entry : entries) {
        const char *value = entry.value.c_str();
        const size_t stars = size_t(std::count(entry.value.begin(), entry.value.end(), '*'));
        if (stars == 0)
            continue;
        Set set;
        bool ok = true;
        for (const char *p = std::strchr(value, '*'); p && ok; p = std::strchr(p, '*')) {
            ++p;
            std::string option = word(p);
            skipSpace(p);
            std::string choice = *p == '*' ? std::string() : word(p);
            Element e;
            ok = makeElement(option.c_str(), choice.c_str(), true, installableGroup, &e);
            // Unlike the old form, a custom option's side here is installable when its option is.
            if (ok && startsNoCase(option.c_str(), "Custom") && same(choice.c_str(), "True"))
                e.installable = isInstallable(installableGroup, option.c_str() + 6);
            set.installable = set.installable || e.installable;
            set.elements.push_back(e);
        }
        if (!ok || set.elements.size() != stars)
            continue;
        if (!entry.spec.empty()) {
            const auto [it, added] = resolverIndex.emplace(folded(entry.spec.c_str()), int(resolvers.size()));
            if (added) {
                Resolver r;
                cupsArraySave(ppd->sorted_attrs);
                ppd_attr_t *attr = ppdFindAttr(ppd, "cupsUIResolver", entry.spec.c_str());
                cupsArrayRestore(ppd->sorted_attrs);
                r.usable = attr && attr->value;
                for (const char *p = r.usable ? attr->value : ""; *p;) {
                    skipSpace(p);
                    if (*p != '*')
                        break;
                    ++p;
                    std::string option = word(p);
                    skipSpace(p);
                    std::string choice = word(p);
                    if (option.empty() || choice.empty())
                        break;
                    r.stepOptions.push_back(intern(option.c_str(), ppdFindOption(ppd, option.c_str())));
                    r.steps.emplace_back(std::move(option), std::move(choice));
                }
                resolvers.push_back(std::move(r));
            }
            set.resolver = it->second;
        }
        sets.push_back(std::move(set));
    }
}

// The settings of one resolution: the options it has set so far, sorted by name as libcups
// sorts its option lists, and the state of each name the table knows.
struct JWPPDConflictResolver::Resolution {
    struct Entry {
        std::string name, value;
        int index; // name index, -1 for a name the table does not know
    };
    struct Slot {
        const std::string *value = nullptr; // the setting, if any
        int choiceIndex = -1;               // the option's choice it names
        bool off = false;
    };
    // What a test assumes on top of the settings: one option set to one choice.
    struct Assumed {
        const char *option = nullptr;
        const char *choice = nullptr;
        int index = -1;
        int choiceIndex = -1;
        bool off = false;
        bool page = false;
    };

    const Table &t;
    std::vector<Entry> entries;
    std::vector<Slot> slots;
    // The PPD's marks, read when first needed: 0 unread, 1 marked and not a choice of none,
    // 2 none of that.
    mutable std::vector<char> markedOn;
    mutable bool sizeRead = false;
    mutable const char *markedSize = nullptr;

    explicit Resolution(const Table &table) : t(table), slots(table.names.size()), markedOn(table.names.size(), 0) {}

    Assumed assume(const char *option, const char *choice) const
    {
        Assumed a;
        if (!option || !choice)
            return a;
        a.option = option;
        a.choice = choice;
        a.index = t.find(option);
        if (a.index >= 0)
            a.choiceIndex = Table::choiceIndex(t.names[size_t(a.index)].option, choiceOf(choice));
        a.off = isOff(choice);
        a.page = isPageOption(option);
        return a;
    }

    void refreshSlot(const Entry &e)
    {
        if (e.index < 0)
            return;
        Slot &s = slots[size_t(e.index)];
        s.value = &e.value;
        s.choiceIndex = Table::choiceIndex(t.names[size_t(e.index)].option, choiceOf(e.value.c_str()));
        s.off = isOff(e.value.c_str());
    }
    void refreshAll()
    {
        for (Slot &s : slots)
            s = Slot();
        for (const Entry &e : entries)
            refreshSlot(e);
    }
    std::vector<Entry>::iterator lowerBound(const char *name)
    {
        return std::lower_bound(entries.begin(), entries.end(), name,
                                [](const Entry &e, const char *n) { return compareNoCase(e.name.c_str(), n) < 0; });
    }
    void remove(const char *name)
    {
        const auto it = lowerBound(name);
        if (it != entries.end() && same(it->name.c_str(), name)) {
            entries.erase(it);
            refreshAll();
        }
    }
    void set(const char *name, const char *value)
    {
        if (!name || !name[0] || !value)
            return;
        if (same(name, "cupsPrintQuality"))
            remove("print-quality");
        else if (same(name, "print-quality"))
            remove("cupsPrintQuality");
        auto it = lowerBound(name);
        if (it != entries.end() && same(it->name.c_str(), name)) {
            it->value = value;
            refreshSlot(*it);
            return;
        }
        // Slots point into the entries, which move.
        entries.insert(it, {name, value, t.find(name)});
        refreshAll();
    }

    const char *settingOf(int index) const
    {
        const Slot &s = slots[size_t(index)];
        return s.value ? s.value->c_str() : nullptr;
    }
    const char *sizeMarked() const
    {
        if (!sizeRead) {
            ppd_size_t *size = ppdPageSize(t.ppd, nullptr);
            markedSize = size ? size->name : nullptr;
            sizeRead = true;
        }
        return markedSize;
    }
    bool markedAndOn(int index) const
    {
        char &m = markedOn[size_t(index)];
        if (!m) {
            ppd_choice_t *c = ppdFindMarkedChoice(t.ppd, t.names[size_t(index)].keyword.c_str());
            m = (c && !isOff(c->choice)) ? 1 : 2;
        }
        return m == 1;
    }

    // The page size the settings (and what is assumed) give, as a choice name; null for none.
    const char *pageValue(const Assumed &a) const
    {
        const char *v = nullptr;
        if (a.page)
            v = a.choice;
        else if (!(v = settingOf(t.pageSize)) && !(v = settingOf(t.pageRegion)) && !(v = settingOf(t.media)))
            v = sizeMarked();
        return v ? choiceOf(v) : nullptr;
    }

    bool holds(const Table::Element &e, const Assumed &a, const char *&page, bool &pageRead) const
    {
        if (e.page) {
            if (!pageRead) {
                page = pageValue(a);
                pageRead = true;
            }
            return page && same(page, e.choice->choice);
        }
        const Slot &s = slots[size_t(e.option)];
        if (e.choice) {
            if (a.option && a.index == e.option)
                return a.choiceIndex == e.choiceIndex;
            if (s.value)
                return s.choiceIndex == e.choiceIndex;
            return e.choice->marked;
        }
        if (a.option && a.index == e.option)
            return !a.off;
        if (s.value)
            return !s.off;
        return markedAndOn(e.option);
    }

    bool isActive(const Table::Set &set, const Assumed &a) const
    {
        const char *page = nullptr;
        bool pageRead = false;
        for (const Table::Element &e : set.elements)
            if (!holds(e, a, page, pageRead))
                return false;
        return true;
    }

    // The sets that may conflict: those whose filed side holds.
    template <typename Visit>
    bool visitCandidates(const Assumed &a, Visit &&visit) const
    {
        for (int index : t.anchoredOptions) {
            const Table::Name &n = t.names[size_t(index)];
            int current = -2; // -2: each marked choice
            if (a.option && a.index == index)
                current = a.choiceIndex;
            else if (slots[size_t(index)].value)
                current = slots[size_t(index)].choiceIndex;
            for (int c = 0; c < int(n.anchoredByChoice.size()); ++c) {
                if (current == -2 ? !n.option->choices[c].marked : c != current)
                    continue;
                for (int i : n.anchoredByChoice[size_t(c)])
                    if (visit(i))
                        return true;
            }
        }
        if (!t.anchoredByPageSize.empty()) {
            if (const char *page = pageValue(a)) {
                const auto it = t.anchoredByPageSize.find(folded(page));
                if (it != t.anchoredByPageSize.end())
                    for (int i : it->second)
                        if (visit(i))
                            return true;
            }
        }
        for (int i : t.unanchored)
            if (visit(i))
                return true;
        return false;
    }

    // Every set in conflict, the installable ones included, in the table's order.
    void conflicts(const Assumed &a, std::vector<int> *out) const
    {
        out->clear();
        visitCandidates(a, [&](int i) {
            if (isActive(t.sets[size_t(i)], a))
                out->push_back(i);
            return false;
        });
        std::sort(out->begin(), out->end());
    }
    bool anyConflict(const Assumed &a) const
    {
        return visitCandidates(a, [&](int i) { return isActive(t.sets[size_t(i)], a); });
    }
    // Whether a set that names the assumed option, without installable options, is in conflict.
    bool optionConflicts(const Assumed &a) const
    {
        if (a.index < 0)
            return false;
        const Table::Name &n = t.names[size_t(a.index)];
        auto anyActive = [&](const std::vector<int> &list) {
            for (int i : list)
                if (isActive(t.sets[size_t(i)], a))
                    return true;
            return false;
        };
        if (a.choiceIndex >= 0 && a.choiceIndex < int(n.setsByChoice.size())
            && anyActive(n.setsByChoice[size_t(a.choiceIndex)]))
            return true;
        return (!a.off && anyActive(n.setsOnAnyChoice)) || anyActive(n.setsOnPageSize);
    }

    // The choice of an option as the resolution stands, "" for none.
    const char *currentChoice(int index) const
    {
        if (const char *v = settingOf(index))
            return v;
        const Table::Name &n = t.names[size_t(index)];
        if (isPageOption(n.keyword.c_str())) {
            const char *v = settingOf(t.pageSize);
            if (!v)
                v = settingOf(t.pageRegion);
            if (!v)
                v = sizeMarked();
            return v ? v : "";
        }
        ppd_choice_t *marked = ppdFindMarkedChoice(t.ppd, n.keyword.c_str());
        return marked ? marked->choice : "";
    }

    // Resolves a set without a resolver by another choice of one of its options: the default
    // first, then each choice in order.
    bool changeAnOption(const Table::Set &conflict, const char *option)
    {
        for (const Table::Element &e : conflict.elements) {
            const Table::Name &n = t.names[size_t(e.option)];
            if (e.installable || isTheChangedOption(option, n.keyword.c_str()))
                continue;
            ppd_option_t *o = n.option;
            const char *keyword = o->keyword;
            const std::string value = choiceOf(currentChoice(e.option));
            if (!same(value.c_str(), o->defchoice) && !optionConflicts(assume(keyword, o->defchoice))) {
                set(keyword, o->defchoice);
                return true;
            }
            for (int i = 0; i < o->num_choices; ++i) {
                const char *c = o->choices[i].choice;
                if (same(value.c_str(), c) || same(o->defchoice, c) || same("Custom", c))
                    continue;
                if (!optionConflicts(assume(keyword, c))) {
                    set(keyword, c);
                    return true;
                }
            }
        }
        return false;
    }

    // Applies a resolver's settings until one leaves no conflict; each is kept, so that later
    // conflicts start from them.
    bool applyResolver(const Table::Resolver &r, const char *option)
    {
        for (const auto &[o, c] : r.steps) {
            if (isTheChangedOption(option, o.c_str()))
                continue;
            const bool clears = !anyConflict(assume(o.c_str(), c.c_str()));
            set(o.c_str(), c.c_str());
            if (clears)
                return true;
        }
        return false;
    }

    bool run(const char *option)
    {
        std::vector<char> usedThisPass(t.resolvers.size(), 0), used(t.resolvers.size(), 0);
        std::vector<int> active;
        int passes = 0;
        for (; passes < kMaxPasses; ++passes) {
            conflicts(Assumed(), &active);
            if (active.empty())
                break;
            bool changed = false;
            for (int i : active) {
                const Table::Set &s = t.sets[size_t(i)];
                if (s.resolver >= 0) {
                    if (usedThisPass[size_t(s.resolver)])
                        continue;
                    // A resolver needed again in a later pass would go round in circles.
                    if (used[size_t(s.resolver)] || !t.resolvers[size_t(s.resolver)].usable)
                        return false;
                    usedThisPass[size_t(s.resolver)] = used[size_t(s.resolver)] = 1;
                    if (!changed)
                        changed = applyResolver(t.resolvers[size_t(s.resolver)], option);
                } else if (!changed) {
                    changed = changeAnOption(s, option);
                }
            }
            if (!changed)
                return false;
            std::fill(usedThisPass.begin(), usedThisPass.end(), 0);
        }
        return passes < kMaxPasses;
    }
};

JWPPDConflictResolver::JWPPDConflictResolver(ppd_file_t *ppd) : m(std::make_unique<Table>())
{
    m->ppd = ppd;
    if (ppd)
        m->read();
}

JWPPDConflictResolver::~JWPPDConflictResolver() = default;

ppd_file_t *JWPPDConflictResolver::ppd() const
{
    return m->ppd;
}

int JWPPDConflictResolver::constraintCount() const
{
    return int(m->sets.size());
}

bool JWPPDConflictResolver::resolve(const char *option, const char *choice, std::vector<Setting> *out) const
{
    if (!m->ppd || !out || (option == nullptr) != (choice == nullptr))
        return false;
    Resolution r(*m);
    const bool collate = option && same(option, "Collate");
    if (option && !collate)
        r.set(option, choice);
    if (!r.run(option))
        return false;
    if (collate)
        r.set(option, choice);
    else
        r.remove("Collate");
    out->clear();
    for (const Resolution::Entry &e : r.entries)
        out->push_back({e.name, e.value});
    return true;
}

bool JWPPDConflictResolver::resolve(const char *option, const char *choice, int *count, cups_option_t **options) const
{
    std::vector<Setting> settings;
    if (!count || !options || !resolve(option, choice, &settings))
        return false;
    int n = 0;
    cups_option_t *list = nullptr;
    for (const Setting &s : settings)
        n = cupsAddOption(s.option.c_str(), s.choice.c_str(), n, &list);
    if (*count > 0)
        cupsFreeOptions(*count, *options);
    *count = n;
    *options = list;
    return true;
}
