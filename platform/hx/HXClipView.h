// The view that shows a part of a larger document view. In an unflipped clip view a document
// shorter than the clip sits at its bottom edge (coordinates grow upwards); a flipped one keeps
// it at the top, as widgets do.
#pragma once

#include <QPointer>
#include <QWidget>

class HXClipView : public QWidget {
    Q_OBJECT
public:
    explicit HXClipView(QWidget *parent = nullptr);

    virtual bool isFlipped() const { return false; }

    QWidget *documentView() const { return m_document; }
    void setDocumentView(QWidget *view);
    // Scroll position: the document point shown at the clip's top-left corner.
    QPoint scrollOrigin() const { return m_origin; }
    void scrollToPoint(const QPoint &origin);
    // Lays the document view out for the current size and scroll position.
    void tile();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_document;
    QPoint m_origin;
};
