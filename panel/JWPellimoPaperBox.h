// The paper of the page-setup sheet's illustration: a box sized to the paper's proportions that
// also outlines the printable area, dashed, one point wide, in gray.
#pragma once

#include <QFrame>
#include <QMutex>
#include <QRectF>
#include <mutex>

class JWPellimoPaperBox : public QFrame {
    Q_OBJECT
public:
    explicit JWPellimoPaperBox(QWidget *parent = nullptr);

    // The printable area in the box's own coordinates (y down from the box's top edge).
    QRectF imageableAreaRect() const;
    void setImageableAreaRect(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable std::mutex m_mutex;
    QRectF m_imageableAreaRect;
};
