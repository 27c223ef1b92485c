// The constraints of one PPD (*UIConstraints, *NonUIConstraints, *cupsUIConstraints and the
// *cupsUIResolver entries they name) read once into a table of our own, and the conflicts of one
// option change resolved from it.
//
// The answers are libcups' own: the resolution cupsResolveConflicts gives for the same PPD, the
// same marks and the same change (with no other options given), option for option and in the same
// order, since the panel's alerts and what it marks follow them. libcups works its answer out
// from the PPD's text on every call, which costs milliseconds on a large PPD; the table answers the
// same in a few microseconds. A *cupsUIConstraints entry libcups cannot read whole (fewer
// "*Option" words than its '*' count) is left out: libcups itself would read past its end.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <memory>
#include <string>
#include <vector>

class JWPPDConflictResolver {
public:
    struct Setting {
        std::string option;
        std::string choice;
    };

    // Reads the PPD's constraints. The PPD must outlive the resolver; its marks are read at each
    // resolution, so the table stays valid as choices are marked and unmarked.
    explicit JWPPDConflictResolver(ppd_file_t *ppd);
    ~JWPPDConflictResolver();
    JWPPDConflictResolver(const JWPPDConflictResolver &) = delete;
    JWPPDConflictResolver &operator=(const JWPPDConflictResolver &) = delete;

    ppd_file_t *ppd() const;
    // The number of constraint sets read.
    int constraintCount() const;

    // The options to set so that option=choice conflicts with nothing else marked, the changed
    // option included (except "Collate", which is never part of a resolution but as the option
    // changed); false when the conflicts cannot be resolved. option and choice are both given or
    // both null (null: resolve the conflicts among the marked choices themselves).
    bool resolve(const char *option, const char *choice, std::vector<Setting> *out) const;
    // The same as a libcups option list (*count and *options are replaced; free them with
    // cupsFreeOptions). Untouched when false is answered.
    bool resolve(const char *option, const char *choice, int *count, cups_option_t **options) const;

private:
    struct Table;
    struct Resolution;
    std::unique_ptr<Table> m;
};
