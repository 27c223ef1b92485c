/*
 * Keeps one document widget placed inside the clip. A new document, a scroll, a resize of the clip
 * and a layout request from the document each lead to tile, which works out the geometry afresh
 * from the document's size and m_origin.
 */
#include "HXClipView.h"

#include <QEvent>
#include <QResizeEvent>

HXClipView::HXClipView(QWidget *parent) : QWidget(parent) {}

void HXClipView::setDocumentView(QWidget *view)
{
    if (m_document == view)
        return;
    if (m_document)
        m_document->removeEventFilter(this);
    m_document = view;
    if (view) {
        view->setParent(this);
        view->installEventFilter(this);
        // setParent hides the widget, so it has to be shown again afterwards.
        view->show();
    }
    m_origin = QPoint();
    tile();
}

void HXClipView::scrollToPoint(const QPoint &origin)
{
    m_origin = origin;
    tile();
}

void HXClipView::tile()
{
    if (!m_document)
        return;
    QSize size = m_document->size();
    if (size.isEmpty())
        size = m_document->sizeHint().expandedTo(QSize(width(), 0));
    // The document's top edge in the clip: at the top when flipped; an unflipped clip keeps a
    // short document against its bottom edge.
    int top = -m_origin.y();
    // In an unflipped clip 100 high, a document 40 high starts at 60 with origin y 0 and at 70
    // with 10; one 200 high starts at -10.
    if (!isFlipped() && size.height() < height())
        top = height() - size.height() + m_origin.y();
    m_document->setGeometry(-m_origin.x(), top, size.width(), size.height());
}

void HXClipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    tile();
}

bool HXClipView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_document && event->type() == QEvent::LayoutRequest)
        tile();
    return QWidget::eventFilter(watched, event);
}
