// The store of the user's custom papers: $XDG_CONFIG_HOME/fendrel/custom-papers.json, written
// through JWStore (atomic, locked read-modify-write, so two applications editing at once lose
// nothing). File format:
//   {"version": 1, "papers": [{"id": .., "name": .., "ppdPaperName": .., "width": .., "height": ..,
//     "margins": {"top": .., "left": .., "bottom": .., "right": ..}}, ...]}   (lengths in points)
// A damaged file reads as no papers (logged) and is only replaced by the next add or remove.
// Entries that are not well-formed (no identifier, sizes not positive and finite) are skipped.
#pragma once

#include "JWPaper.h"
#include <QList>

// The file name of the store under the user's config folder.
extern const QString kJWCustomPapersStoreName; // "custom-papers.json"

// The user's custom papers in stored order, as an owned list of retained papers (release each
// with JWRelease). Papers belong to no printer; JWPaperIsCustom answers true for each.
JWStatus JWPaperCopyUserPrefs(QList<JWPaper> *outList);
// Appends the paper; a paper equal to a stored one in identifier, name, size and margins is not
// stored twice. Papers with the same identifier but different sizes are both kept.
JWStatus JWPaperAddToUserPrefs(JWPaper paper);
// Removes every stored paper with the paper's identifier; kJWNotFoundErr when there was none.
JWStatus JWPaperRemoveFromUserPrefs(JWPaper paper);
// Replaces all stored papers with these, in this order, in one write: either the store holds
// exactly these afterwards, or (kJWIOErr) it is as it was.
JWStatus JWPaperReplaceUserPrefs(const QList<JWPaper> &papers);
