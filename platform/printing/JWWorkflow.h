// PDF workflow items: the entries of the PDF menu that take the finished document somewhere
// else than a printer. They live in "PDF Services" folders: the user's own
// ($XDG_DATA_HOME/fendrel/PDF Services) and the system's (<dir>/fendrel/PDF Services for every
// folder of $XDG_DATA_DIRS). An item is an executable program or a link to one (run with the
// PDF's path), a folder of further items (a submenu), or a link to a folder (a destination: the
// PDF is copied into it). Other files are not items.
#pragma once

#include "JWTypes.h"
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

// Keys of one entry of the workflow item tree.
extern const QString kJWWorkflowItemURLKey;        // "itemURL": file URL (QUrl)
extern const QString kJWWorkflowDisplayNameKey;    // "displayName"
extern const QString kJWWorkflowItemsKey;          // "items": the entries of a folder
extern const QString kJWWorkflowModifiedInlineKey; // "wasModifiedInline": "YES" after a rename

// The user's folder, and the system's folders (those the user cannot edit), in search order.
QString JWWorkflowUserFolder();
QStringList JWWorkflowSystemFolders();

// The user's and then the system's workflow items as a tree; entries of one folder sorted by
// display name. kJWNoErr with an empty list when there are none.
JWStatus JWWorkflowCopyItems(QVariantList *outItems);

// Makes the user's folder hold exactly the given top-level entries (the editor's list):
// entries already in the user's folder stay (renamed when "wasModifiedInline" says so), entries
// elsewhere are linked in under their display name, and the user's entries missing from the
// list are moved to the trash (links are removed; nothing outside the folder is touched).
// Every "itemURL" must be a local file URL; kJWParamErr refuses the whole list otherwise, and
// kJWIOErr reports a change that could not be made (the others are still made).
JWStatus JWWorkflowSaveUserItems(const QVariantList &items, QString *outError = nullptr);

// Runs the workflow item on a written PDF: a program gets the PDF's absolute path as its one
// argument (no shell; the item's folder as working folder), a destination folder gets a copy.
// Returns once the program has started or the copy is made; kJWParamErr for a URL that is not a
// local item, kJWIOErr when it cannot be run. outProgramPid: the started program's process id,
// 0 when the item has made its own copy (the PDF is no longer needed).
JWStatus JWWorkflowRunItem(const QUrl &itemURL, const QString &pdfPath, QString *outError = nullptr,
                           qint64 *outProgramPid = nullptr);
