// Filling the panes' localized "%@" formats ("%@: %@", "Media & Quality: %@") with texts: each
// "%@" in turn takes the next text, and nothing in the texts is read as a format.
#pragma once

#include <QString>
#include <QStringList>

QString JWFillFormat(const QString &format, const QStringList &objects);
// The text of an English wording of these panes: the table "MediaFinishingPanes", then the
// default table, then the wording itself.
QString JWPaneString(const QString &english);
// JWPaneString of the English format, then filled.
QString JWLocalizedFormat(const QString &englishFormat, const QStringList &objects);
