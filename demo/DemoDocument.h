// The demo application's document: a few pages that say which page they are, drawn for the
// panel's preview through the application's drawing block and written as a PDF for printing.
#pragma once

#include "panel/JWPrintPreviewThumbnailCallbacks.h"

#include <QString>
#include <QVariantMap>

class QPainter;

namespace DemoDocument {
constexpr int kPageCount = 4;
// Draws page `index` (0-based) into a painter whose coordinates are the page in points, y down.
void drawPage(QPainter &painter, int index, const QSizeF &pageSize);
// Whether pages carry their frame (the document's own print option, offered in the panel).
void setPrintsFrame(bool on);
// The two blocks the print panel asks for.
JWThumbnailCallbackPair thumbnailCallbacks();
// Writes the document as a PDF at the given paper size (points) and orientation, with the
// watermark the print settings ask for drawn on every page; the path.
QString writePDF(const QSizeF &paperPoints, bool landscape, const QVariantMap &printSettings = {});
}
