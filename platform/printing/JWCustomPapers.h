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
#include <functional>

// The file name of the store under the user's config folder.
extern const QString kJWCustomPapersStoreName; // "custom-papers.json"

// The user's custom papers in stored order, as an owned list of retained papers (release each
// with JWRelease). Papers belong to no printer; JWPaperIsCustom answers true for each.
JWStatus JWPaperCopyUserPrefs(QList<JWPaper> *outList);
// What the store tells of a change: see JWStore::update (told on the store's writer thread: true
// once the change is in the file, false when a write of it was refused; it stays pending).
using JWCustomPapersDone = std::function<void(bool written)>;

// Appends the paper; a paper equal to a stored one in identifier, name, size and margins is not
// stored twice. Papers with the same identifier but different sizes are both kept.
JWStatus JWPaperAddToUserPrefs(JWPaper paper, JWCustomPapersDone done = {});
// Removes every stored paper with the paper's identifier; kJWNotFoundErr when there was none.
JWStatus JWPaperRemoveFromUserPrefs(JWPaper paper, JWCustomPapersDone done = {});
// Applies what an editing session changed, from the papers it started with to those it ends
// with, to the store as it is when written, so papers another process stored meanwhile stay: a
// paper of `before` not in `after` goes, a paper of `after` not in `before` replaces the stored
// papers of its identifier (in the place of the first) or is appended. kJWParamErr for a null
// paper, kJWIOErr when the store cannot be written at all.
JWStatus JWPaperUpdateUserPrefs(const QList<JWPaper> &before, const QList<JWPaper> &after, JWCustomPapersDone done = {});
