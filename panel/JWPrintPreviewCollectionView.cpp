#include "JWPrintPreviewCollectionView.h"

#include "JWPrintPreviewCell.h"

#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

JWPrintPreviewCollectionView::JWPrintPreviewCollectionView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(20);
}

JWPrintPreviewCollectionView::~JWPrintPreviewCollectionView()
{
    m_visible.clear();
    m_pool.clear();
    m_cells.clear();
}

void JWPrintPreviewCollectionView::setDataSource(JWPrintPreviewCollectionDataSource *dataSource)
{
    m_dataSource = dataSource;
}

void JWPrintPreviewCollectionView::setBackgroundColor(const QColor &color)
{
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, color);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(color.alpha() > 0);
}

void JWPrintPreviewCollectionView::reloadData()
{
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        const int64_t item = it->first;
        ++it;
        recycle(item);
    }
    m_prefetched.clear();
    m_needsRebuild.clear();
    m_deferredPrefetch.clear();
    m_deferredPrefetchReady = false;
    m_firstScreen.clear();
    m_count = m_dataSource ? std::max<int64_t>(0, m_dataSource->collectionViewNumberOfItemsInSection(this, 0)) : 0;
    QSizeF size = (m_dataSource && m_count > 0) ? m_dataSource->collectionViewSizeForItemAtIndexPath(this, 0) : QSizeF();
    m_itemSize = QSize(int(std::ceil(std::max(0.0, size.width()))), int(std::ceil(std::max(0.0, size.height()))));
    updateScrollBars();
    layoutItems();
}

void JWPrintPreviewCollectionView::reloadDataInTurns()
{
    m_inViewInTurns = true;
    reloadData();
    m_inViewInTurns = false;
}

void JWPrintPreviewCollectionView::reloadItemsAtIndexPaths(const QList<int64_t> &items)
{
    for (int64_t item : items) {
        if (!m_visible.count(item))
            continue;
        if (m_inLayout) {
            m_needsRebuild.insert(item);
            continue;
        }
        recycle(item);
        if (m_dataSource)
            if (JWPrintPreviewCell *cell = m_dataSource->collectionViewItemForRepresentedObjectAtIndexPath(this, item))
                placeCell(cell, item);
    }
}

JWPrintPreviewCell *JWPrintPreviewCollectionView::makeItemWithIdentifier(const QString &)
{
    if (!m_pool.empty()) {
        JWPrintPreviewCell *cell = m_pool.back();
        m_pool.pop_back();
        return cell;
    }
    auto cell = std::make_unique<JWPrintPreviewCell>();
    cell->view()->setParent(viewport());
    cell->view()->hide();
    m_cells.push_back(std::move(cell));
    return m_cells.back().get();
}

JWPrintPreviewCell *JWPrintPreviewCollectionView::itemAtIndex(int64_t item) const
{
    const auto it = m_visible.find(item);
    return it == m_visible.end() ? nullptr : it->second;
}

QList<JWPrintPreviewCell *> JWPrintPreviewCollectionView::visibleItems() const
{
    QList<JWPrintPreviewCell *> cells;
    for (const auto &[item, cell] : m_visible)
        cells << cell;
    return cells;
}

QList<int64_t> JWPrintPreviewCollectionView::indexPathsForVisibleItems() const
{
    QList<int64_t> items;
    for (const auto &[item, cell] : m_visible)
        items << item;
    return items;
}

bool JWPrintPreviewCollectionView::ownsItem(const void *cell) const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [cell](const auto &c) { return c.get() == cell; });
}

QRect JWPrintPreviewCollectionView::frameForItem(int64_t item) const
{
    const int x = std::max(0, (viewport()->width() - m_itemSize.width()) / 2);
    const int64_t y = m_inset + item * (m_itemSize.height() + m_spacing) - verticalScrollBar()->value();
    return QRect(x, int(y), m_itemSize.width(), m_itemSize.height());
}

void JWPrintPreviewCollectionView::scrollToItem(int64_t item, ScrollPosition position)
{
    if (item < 0 || item >= m_count)
        return;
    const int64_t top = m_inset + item * (m_itemSize.height() + m_spacing);
    const int64_t value = position == ScrollPosition::Top ? top - m_inset
                                                          : top + m_itemSize.height() + m_inset - viewport()->height();
    verticalScrollBar()->setValue(int(std::clamp<int64_t>(value, 0, verticalScrollBar()->maximum())));
    layoutItems();
}

void JWPrintPreviewCollectionView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    layoutItems();
}

void JWPrintPreviewCollectionView::scrollContentsBy(int, int)
{
    layoutItems();
}

void JWPrintPreviewCollectionView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    layoutItems();
}

void JWPrintPreviewCollectionView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_paintedSinceShown = false;
}

bool JWPrintPreviewCollectionView::viewportEvent(QEvent *event)
{
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    if (event->type() != QEvent::Paint)
        return handled;
    m_paintedSinceShown = true;
    // The cells in view paint in the same pass, after the viewport: the work ahead follows it,
    // once the items in view have their pictures.
    if (m_firstScreen.isEmpty() && !m_deferredPrefetch.isEmpty())
        queueDeferredPrefetch();
    return handled;
}

namespace {
// How long one turn may go on asking for items; the next one goes in a turn of its own, so that
// each turn stays short whatever the application draws. Enough for the two or three sheets of a
// first screen at once on an idle machine, so that they come with the window's first frame.
constexpr qint64 kPrefetchTurnMs = 12;
} // namespace

// The items ahead and behind, once the items in view have been painted.
void JWPrintPreviewCollectionView::queueDeferredPrefetch()
{
    m_deferredPrefetchReady = true;
    queuePrefetchTurn();
}

// A timer's turn, unlike a posted call, lets the application's own timers run between two of
// them, and the window's show, activation and paint come first when they are due.
void JWPrintPreviewCollectionView::queuePrefetchTurn()
{
    if (!m_prefetchTimer) {
        m_prefetchTimer = new QTimer(this);
        m_prefetchTimer->setSingleShot(true);
        m_prefetchTimer->setInterval(0);
        connect(m_prefetchTimer, &QTimer::timeout, this, &JWPrintPreviewCollectionView::prefetchInTurns);
    }
    if (!m_prefetchTimer->isActive())
        m_prefetchTimer->start();
}

// The items in view of a view just shown first, then those ahead and behind once the items in
// view have been painted: each only while still near the view, in order, at least one a turn.
void JWPrintPreviewCollectionView::prefetchInTurns()
{
    QElapsedTimer turn;
    turn.start();
    while (m_dataSource) {
        QList<int64_t> &queue = !m_firstScreen.isEmpty() ? m_firstScreen : m_deferredPrefetch;
        if (queue.isEmpty() || (&queue == &m_deferredPrefetch && !m_deferredPrefetchReady))
            break;
        const int64_t item = queue.takeFirst();
        if (!m_prefetched.count(item))
            continue;
        m_dataSource->collectionViewPrefetchItemsAtIndexPaths(this, {item});
        if (turn.elapsed() >= kPrefetchTurnMs)
            break;
    }
    if (m_deferredPrefetch.isEmpty())
        m_deferredPrefetchReady = false;
    if (!m_firstScreen.isEmpty() || m_deferredPrefetchReady)
        queuePrefetchTurn();
    else if (!m_deferredPrefetch.isEmpty())
        viewport()->update(); // the items ahead follow the paint of those just drawn
}

namespace {
// Each cell's shadow: black at opacity 0.1 along its edges, fading out over 4 points, 2 points up.
constexpr int kShadowReach = 4;
constexpr int kShadowRise = 2;
constexpr int kShadowAlpha = 26;
} // namespace

void JWPrintPreviewCollectionView::paintEvent(QPaintEvent *event)
{
    QAbstractScrollArea::paintEvent(event);
    if (m_visible.empty())
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Rings one point apart, each adding a share of the opacity, as a blur of that radius falls
    // off: half of it at the edge, an eighth at the outermost ring.
    p.setBrush(QColor(0, 0, 0, kShadowAlpha / (2 * kShadowReach)));
    for (const auto &[item, cell] : m_visible) {
        const QRectF frame = QRectF(cell->view()->geometry()).translated(0, -kShadowRise);
        if (!event->rect().intersects(frame.adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach).toAlignedRect()))
            continue;
        for (int ring = kShadowReach; ring >= 1; --ring)
            p.drawRoundedRect(frame.adjusted(-ring, -ring, ring, ring), ring, ring);
    }
}

void JWPrintPreviewCollectionView::updateShadow(const QRect &frame)
{
    viewport()->update(frame.adjusted(-kShadowReach, -kShadowReach - kShadowRise, kShadowReach, kShadowReach));
}

void JWPrintPreviewCollectionView::moveCell(QWidget *view, const QRect &frame)
{
    if (view->geometry() == frame && view->isVisible())
        return;
    updateShadow(view->geometry());
    view->setGeometry(frame);
    updateShadow(frame);
}

void JWPrintPreviewCollectionView::updateScrollBars()
{
    const int64_t content = m_count > 0 ? 2 * m_inset + m_count * m_itemSize.height() + (m_count - 1) * m_spacing : 0;
    const int64_t range = std::max<int64_t>(0, content - viewport()->height());
    verticalScrollBar()->setRange(0, int(std::min<int64_t>(range, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(viewport()->height());
}

std::pair<int64_t, int64_t> JWPrintPreviewCollectionView::visibleRange() const
{
    const int64_t stride = m_itemSize.height() + m_spacing;
    if (m_count == 0 || stride <= 0 || m_itemSize.isEmpty())
        return {0, -1};
    const int64_t top = verticalScrollBar()->value();
    const int64_t bottom = top + viewport()->height();
    const int64_t first = std::max<int64_t>(0, (top - m_inset - m_itemSize.height()) / stride);
    int64_t last = std::min<int64_t>(m_count - 1, std::max<int64_t>(0, (bottom - m_inset) / stride));
    int64_t f = first;
    while (f <= last && m_inset + f * stride + m_itemSize.height() <= top)
        ++f;
    return {f, last};
}

int64_t JWPrintPreviewCollectionView::nearViewItemCount() const
{
    const int64_t stride = m_itemSize.height() + m_spacing;
    const int64_t inView = stride > 0 ? viewport()->height() / stride + 2 : 1;
    return std::min<int64_t>(m_count, inView + 2 * m_prefetchMargin);
}

void JWPrintPreviewCollectionView::recycle(int64_t item)
{
    const auto it = m_visible.find(item);
    if (it == m_visible.end())
        return;
    it->second->view()->hide();
    updateShadow(it->second->view()->geometry());
    m_pool.push_back(it->second);
    m_visible.erase(it);
}

void JWPrintPreviewCollectionView::placeCell(JWPrintPreviewCell *cell, int64_t item)
{
    m_visible[item] = cell;
    QWidget *v = cell->view();
    v->setParent(viewport());
    moveCell(v, frameForItem(item));
    cell->viewDidLayout();
    v->show();
}

// Prefetches the items about to be shown, then makes sure each item in view has its cell.
void JWPrintPreviewCollectionView::layoutItems()
{
    if (m_inLayout || !m_dataSource)
        return;
    m_inLayout = true;
    const auto [first, last] = visibleRange();
    const bool any = first <= last;
    const int64_t from = any ? std::max<int64_t>(0, first - m_prefetchMargin) : 0;
    const int64_t to = any ? std::min<int64_t>(m_count - 1, last + m_prefetchMargin) : -1;

    for (auto it = m_prefetched.begin(); it != m_prefetched.end();)
        it = (*it < from || *it > to) ? m_prefetched.erase(it) : std::next(it);
    QList<int64_t> toPrefetch;
    // The visible items now; those just ahead and behind once the visible ones are painted (at
    // once when nothing is painted).
    const bool painting = viewport()->isVisible();
    // Before the first paint of a view just shown, or in a reload for a new size, the items in
    // view wait for a turn of their own.
    QList<int64_t> &inView = (painting && (!m_paintedSinceShown || m_inViewInTurns)) ? m_firstScreen : toPrefetch;
    for (int64_t i = first; any && i <= last; ++i)
        if (m_prefetched.insert(i).second || m_deferredPrefetch.removeOne(i))
            if (!inView.contains(i))
                inView << i;
    for (int64_t i = from; i <= to; ++i)
        if (m_prefetched.insert(i).second)
            (painting ? m_deferredPrefetch : toPrefetch) << i;
    if (!m_firstScreen.isEmpty())
        queuePrefetchTurn();
    if (!toPrefetch.isEmpty())
        m_dataSource->collectionViewPrefetchItemsAtIndexPaths(this, toPrefetch);

    for (auto it = m_visible.begin(); it != m_visible.end();) {
        const int64_t item = it->first;
        ++it;
        if (!any || item < first || item > last)
            recycle(item);
    }
    for (int64_t i = first; any && i <= last; ++i) {
        if (m_visible.count(i) && !m_needsRebuild.count(i)) {
            moveCell(m_visible[i]->view(), frameForItem(i));
            continue;
        }
        recycle(i);
        if (JWPrintPreviewCell *cell = m_dataSource->collectionViewItemForRepresentedObjectAtIndexPath(this, i))
            placeCell(cell, i);
    }
    m_needsRebuild.clear();
    m_inLayout = false;
}
