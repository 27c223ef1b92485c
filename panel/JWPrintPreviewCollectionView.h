// The preview's collection view: one column of equally sized thumbnails in a scroll area. Only
// the items in view exist as cells (reused as they scroll out); items are prefetched from the
// visible range, a little ahead of it, just before they are shown, since Qt has no prefetching
// of its own. The items in view come first; those ahead and behind wait until the items in view
// have been painted, so that what the user sees never waits for what he does not. Until a view
// just shown has painted, the items in view are asked for in timer turns of their own, never
// inside the show, the layout or the paint that asked: a cell not drawn yet is a blank sheet.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QSizeF>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QTimer;
class JWPrintPreviewCell;
class JWPrintPreviewCollectionView;

// What the collection view asks of its owner (one section).
class JWPrintPreviewCollectionDataSource {
public:
    virtual ~JWPrintPreviewCollectionDataSource() = default;
    virtual int64_t collectionViewNumberOfItemsInSection(JWPrintPreviewCollectionView *view, int64_t section) = 0;
    virtual QSizeF collectionViewSizeForItemAtIndexPath(JWPrintPreviewCollectionView *view, int64_t item) = 0;
    // A filled cell, made with makeItemWithIdentifier.
    virtual JWPrintPreviewCell *collectionViewItemForRepresentedObjectAtIndexPath(JWPrintPreviewCollectionView *view,
                                                                                  int64_t item) = 0;
    // The items about to be shown, in order.
    virtual void collectionViewPrefetchItemsAtIndexPaths(JWPrintPreviewCollectionView *view,
                                                         const QList<int64_t> &items) = 0;
};

class JWPrintPreviewCollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollPosition { Top, Bottom };

    explicit JWPrintPreviewCollectionView(QWidget *parent = nullptr);
    ~JWPrintPreviewCollectionView() override;

    void setDataSource(JWPrintPreviewCollectionDataSource *dataSource);
    JWPrintPreviewCollectionDataSource *dataSource() const { return m_dataSource; }

    // Asks the data source for the count and the item size again and rebuilds the cells in view.
    void reloadData();
    // The same, with the items in view asked for in turns of their own, as for a view just
    // shown: for a reload the view's own layout brings (a new size), not the user.
    void reloadDataInTurns();
    // Rebuilds the cells of these items when they are in view.
    void reloadItemsAtIndexPaths(const QList<int64_t> &items);

    // A cell to fill: one out of view is reused, else a new one. The identifier names the kind
    // of cell; this view has one kind.
    JWPrintPreviewCell *makeItemWithIdentifier(const QString &identifier);
    int64_t numberOfItems() const { return m_count; }
    JWPrintPreviewCell *itemAtIndex(int64_t item) const;
    QList<JWPrintPreviewCell *> visibleItems() const;
    QList<int64_t> indexPathsForVisibleItems() const;
    // Whether the pointer is one of this view's cells (in view or not).
    bool ownsItem(const void *cell) const;
    // The item's frame in the viewport's coordinates.
    QRect frameForItem(int64_t item) const;
    void scrollToItem(int64_t item, ScrollPosition position);

    // How many items beyond each end of the visible range are prefetched.
    int prefetchMargin() const { return m_prefetchMargin; }
    void setPrefetchMargin(int items) { m_prefetchMargin = std::max(0, items); }
    // How many items the view holds in view and prefetched around it, at its current height.
    int64_t nearViewItemCount() const;
    void setBackgroundColor(const QColor &color);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // The cells' shadows, behind them.
    void paintEvent(QPaintEvent *event) override;

private:
    void queueDeferredPrefetch();
    void queuePrefetchTurn();
    void prefetchInTurns();
    void updateScrollBars();
    void layoutItems();
    std::pair<int64_t, int64_t> visibleRange() const; // [first, last], empty when first > last
    void recycle(int64_t item);
    void placeCell(JWPrintPreviewCell *cell, int64_t item);
    void moveCell(QWidget *view, const QRect &frame);
    void updateShadow(const QRect &frame);

    JWPrintPreviewCollectionDataSource *m_dataSource = nullptr;
    int64_t m_count = 0;
    QSize m_itemSize;
    int m_spacing = 16;
    int m_inset = 20;
    int m_prefetchMargin = 2;
    bool m_inLayout = false;
    std::vector<std::unique_ptr<JWPrintPreviewCell>> m_cells; // every cell made
    std::vector<JWPrintPreviewCell *> m_pool;                 // out of view, free to reuse
    std::map<int64_t, JWPrintPreviewCell *> m_visible;
    std::set<int64_t> m_prefetched;
    std::set<int64_t> m_needsRebuild;
    QList<int64_t> m_deferredPrefetch; // ahead of and behind the view, after its next paint
    bool m_deferredPrefetchReady = false; // the items in view were painted
    bool m_paintedSinceShown = false;
    bool m_inViewInTurns = false; // a reload whose items in view wait for turns of their own
    QList<int64_t> m_firstScreen; // in view before the first paint, asked for in turns of their own
    QTimer *m_prefetchTimer = nullptr;
};
