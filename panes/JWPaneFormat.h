// Filling the panes' localized "%@" formats ("%@: %@", "Media & Quality: %@") with texts: each
// "%@" in turn takes the next text, and nothing in the texts is read as a format.
#pragma once

#include <QString>
#include <QStringList>

QString JWFillFormat(const QString &format, const QStringList &objects);
// jwGetLocalizedString of the English format (default table), then filled.
QString JWLocalizedFormat(const QString &englishFormat, const QStringList &objects);
