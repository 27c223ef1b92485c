// Comparing printer choice keywords as IPP printers and their PPDs spell them. The scheduler writes
// a PPD for a driverless printer with every IPP keyword rewritten ("by-pass-tray" becomes
// "ByPassTray", "photographic-glossy" "PhotographicGlossy", "auto" "Auto"), and PPDs of other
// printers use any case they like, so the rules of the media and finishing panes compare keywords
// in both spellings and in any case.
#pragma once

#include <QString>

namespace JWChoiceKeywords {

// The keyword without hyphens and underscores, in lower case: the form both spellings share.
QString folded(const QString &keyword);
// Whether two keywords name the same choice: equal ignoring case, or equal once folded.
bool matches(const QString &a, const QString &b);
// Whether keyword starts with the IPP word prefix ("photographic-") in either spelling: the
// folded keyword starts with the folded prefix and goes on after it.
bool hasWordPrefix(const QString &keyword, const QString &prefix);
// The same for a word suffix ("-photo").
bool hasWordSuffix(const QString &keyword, const QString &suffix);
// The name the keyword registry gives a choice, made of its words in either spelling
// ("face-down" and "FaceDown" read "Face Down", "stacker-1" and "Stacker1" "Stacker 1"): what a
// person reads where the printer has no text of its own for the choice.
QString registryName(const QString &keyword);

} // namespace JWChoiceKeywords
