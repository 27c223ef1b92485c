// The PPD wrapper's two-way constraint table: whether a choice would clash with the marked
// choices, answered from the PPD's constraint entries without a libcups conflict evaluation.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"
#include "JWPPDConflictResolver.h"

#include <cups/ppd.h>

using namespace jwppd;

namespace {

// One side of a constraint entry as the table names it.
struct Side {
    QString option;
    QString choice;
};

Side sideOf(const char *option, const char *choice)
{
    // The custom page size is one choice of "PageSize" as far as the panes are concerned.
    if (equals(option, "CustomPageSize") && equals(choice, "True"))
        return {QStringLiteral("PageSize"), QStringLiteral("Custom")};
    return {QString::fromUtf8(option), (choice && *choice) ? QString::fromUtf8(choice) : kJWPrintNoChoiceChoice};
}

bool isOffChoice(const QString &choice)
{
    return choice == QLatin1String("None") || choice == QLatin1String("False");
}

} // namespace

void JW_PPDWrapper::createPPDConstraintsDict()
{
    auto table = std::make_shared<JWPPDConstraintsTable>();
    if (m_ppd) {
        for (int i = 0; i < m_ppd->num_consts; ++i) {
            const ppd_const_t &c = m_ppd->consts[i];
            if (equals(c.option1, "Collate") || equals(c.option2, "Collate"))
                continue;
            const Side a = sideOf(c.option1, c.choice1);
            const Side b = sideOf(c.option2, c.choice2);
            (*table)[a.option][a.choice][b.option].insert(b.choice);
            (*table)[b.option][b.choice][a.option].insert(a.choice);
        }
    }
    m_constraints = std::move(table);
}

QVariantMap JW_PPDWrapper::createPPDConflictDictForOption(const QString &option, const QString &choice) const
{
    QVariantMap conflicts;
    if (!m_constraints)
        return conflicts;
    const auto row = m_constraints->constFind(option);
    if (row == m_constraints->cend())
        return conflicts;

    // Options constrained by this choice; a no-choice side of the same option replaces the
    // choice's own entry for an option that both name.
    QHash<QString, QSet<QString>> gathered = row->value(choice);
    if (!isOffChoice(choice)) {
        const auto any = row->constFind(kJWPrintNoChoiceChoice);
        if (any != row->cend())
            for (auto it = any->cbegin(); it != any->cend(); ++it)
                gathered.insert(it.key(), it.value());
    }

    for (auto it = gathered.cbegin(); it != gathered.cend(); ++it) {
        const auto ascii = toAscii(it.key());
        ppd_choice_t *marked = ascii ? findMarkedChoice(ascii->constData()) : nullptr;
        if (!marked)
            continue;
        const QString markedChoice = QString::fromUtf8(marked->choice);
        const bool clashes = it->contains(markedChoice)
                             || (it->contains(kJWPrintNoChoiceChoice) && !isOffChoice(markedChoice));
        if (clashes)
            conflicts.insert(it.key(), QVariantMap{{markedChoice, QString(QLatin1String(""))}});
    }
    return conflicts;
}

bool JW_PPDWrapper::isConstrainedForOption(const QString &option, const QString &choice) const
{
    return !createPPDConflictDictForOption(option, choice).isEmpty();
}

const JWPPDConflictResolver &JW_PPDWrapper::conflictResolver()
{
    if (!m_resolver || m_resolver->ppd() != m_ppd)
        m_resolver = std::make_shared<const JWPPDConflictResolver>(m_ppd);
    return *m_resolver;
}
