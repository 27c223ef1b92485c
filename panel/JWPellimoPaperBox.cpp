/*
 * Paints a white framed box and, over it, the dashed outline of a rectangle that getter, setter
 * and painting share under a mutex.
 */
#include "JWPellimoPaperBox.h"

#include <QPainter>
#include <QPen>

JWPellimoPaperBox::JWPellimoPaperBox(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

QRectF JWPellimoPaperBox::imageableAreaRect() const
{
    QMutexLocker lock(&m_mutex);
    return m_imageableAreaRect;
}

void JWPellimoPaperBox::setImageableAreaRect(const QRectF &rect)
{
    QMutexLocker lock(&m_mutex);
    m_imageableAreaRect = rect;
}

void JWPellimoPaperBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QPen pen(QColor(142, 142, 147), 1.0);
    // Dashes are measured in pen widths: at width 1, each dash and each gap is 5 units long.
    pen.setDashPattern({5.0, 5.0});
    pen.setDashOffset(0.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(imageableAreaRect());
}
