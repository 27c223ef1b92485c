// The private folders ("fendrel-view-XXXXXX" in the temporary folder) that hold a PDF copy handed
// to another program: the PDF viewer, or a workflow item. The program reads the file after the
// job has returned, so the folder cannot go with the job; it goes once that program has the file,
// and whatever an earlier run left behind goes at the next start.
#pragma once

#include <QString>

// Removes folder once the program it was handed to has its file:
// - readerPid > 0 (a workflow program): when that program has ended;
// - readerPid == 0 (the viewer): a while after the file was last opened, time enough for the
//   viewer the desktop starts to have it open itself (a viewer keeps a file it shows open, so
//   the folder may go under it).
// Folders not removed by the end of this process go at the next start.
void JWRemoveHandOffFolderWhenRead(const QString &folder, const QString &file, qint64 readerPid);

// Removes the hand-off folders of this user that an earlier run left behind (unchanged for an
// hour and more).
void JWRemoveOldHandOffFolders();

// How long after the last opening of a viewer's file its folder goes, in milliseconds (tests).
void JWSetHandOffViewerGracePeriod(int milliseconds);

// The prefix of the folders' names in the temporary folder.
inline constexpr char kJWHandOffFolderPrefix[] = "fendrel-view-";
