#include "DemoDocument.h"

#include "platform/printing/JWWatermark.h"

#include "platform/graphics/DVContext.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

namespace DemoDocument {

namespace {
bool printsFrame = true;
}

void setPrintsFrame(bool on)
{
    printsFrame = on;
}

void drawPage(QPainter &painter, int index, const QSizeF &pageSize)
{
    static const QColor colours[] = {QColor(0x2e, 0x86, 0xc1), QColor(0x28, 0xb4, 0x63),
                                     QColor(0xe6, 0x7e, 0x22), QColor(0x8e, 0x44, 0xad)};
    const QRectF page(QPointF(0, 0), pageSize);
    painter.fillRect(page, Qt::white);
    const QRectF band(page.left(), page.top(), page.width(), page.height() * 0.18);
    painter.fillRect(band, colours[index % 4]);
    painter.setPen(QPen(Qt::black, 2));
    // An outline only: a preview context's painter comes with the context's fill as its brush.
    painter.setBrush(Qt::NoBrush);
    if (printsFrame)
        painter.drawRect(page.adjusted(24, 24, -24, -24));
    QFont font = painter.font();
    font.setPixelSize(int(pageSize.height() * 0.18));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(page, Qt::AlignCenter, QString::number(index + 1));
    // The footer's size follows the page's height, but it must fit the page's width too (a
    // landscape or narrow page): it shrinks until it does.
    const QRectF footerBox = page.adjusted(36, 0, -36, -36);
    const QString footer = QStringLiteral("Fendrel demo document — page %1 of %2").arg(index + 1).arg(kPageCount);
    font.setBold(false);
    int pixels = std::max(1, int(pageSize.height() * 0.035));
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetricsF(font, painter.device()).horizontalAdvance(footer) > footerBox.width()) {
        font.setPixelSize(--pixels);
    }
    painter.setFont(font);
    painter.drawText(footerBox, Qt::AlignBottom | Qt::AlignLeft, footer);
}

JWThumbnailCallbackPair thumbnailCallbacks()
{
    JWThumbnailCallbackPair pair;
    pair.numberOfPages = [] { return int64_t(kPageCount); };
    pair.thumbnail = [](int64_t pageIndex, DVContextRef context, int32_t, const DVRect &pageRect) {
        QPainter *painter = DVContextGetPainter(context);
        if (!painter)
            return;
        painter->save();
        // The context's user space grows upwards; the document draws downwards.
        painter->translate(0, pageRect.height());
        painter->scale(1, -1);
        drawPage(*painter, int(pageIndex), pageRect.size());
        painter->restore();
    };
    return pair;
}

QString writePDF(const QSizeF &paperPoints, bool landscape, const QVariantMap &printSettings)
{
    // A file of its own in a folder of the demo's own (only the user can enter it; removed at
    // exit): a fixed name in the shared temporary folder could be another's file, or a link.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fendrel-demo-documents-XXXXXX"));
    QTemporaryFile file(folder.filePath(QStringLiteral("document-XXXXXX.pdf")));
    file.setAutoRemove(false);
    if (!folder.isValid() || !file.open())
        return QString();
    const QString path = file.fileName();
    file.close();
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Fendrel demo document"));
    writer.setResolution(72);
    const QSizeF size = paperPoints.isEmpty() ? QSizeF(595, 842) : paperPoints;
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const QSizeF drawn = landscape ? size.transposed() : size;
    // The same watermark drawing as the panel's preview, over the page inside its margins.
    const JWWatermarkInfo watermark = JWWatermarkInfoFromSettings(printSettings);
    const QRectF imageable = QRectF(QPointF(0, 0), drawn).adjusted(18, 18, -18, -18);
    for (int page = 0; page < kPageCount; ++page) {
        if (page > 0)
            writer.newPage();
        drawPage(painter, page, drawn);
        if (watermark.location != kJWWatermarkLocationNone)
            JWWatermarkDraw(&painter, imageable, watermark);
    }
    painter.end();
    return path;
}

} // namespace DemoDocument
