// Sizes as text, in the toolkit's brace form "{width, height}" (user defaults keep window sizes
// this way).
#pragma once

#include <QSizeF>
#include <QString>

// "{800, 500}": shortest exact form of each number, C locale.
QString HXStringFromSize(const QSizeF &size);
// The size written by HXStringFromSize (spaces and a missing brace tolerated); a text without
// two numbers gives the zero size.
QSizeF HXSizeFromString(const QString &text);
