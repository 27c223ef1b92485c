// The preview controller: its reloads, the layout pop-up, the thumbnails' sizes and items, and
// the page-range editing from the thumbnails.
#include "JWPrintPreviewController.h"

#include "JWPrintPreviewCell.h"
#include "JWPrintPreviewPageFetcher.h"
#include "JWPrintPreviewThumbnailCallbacks.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

#include <QAction>
#include <QEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QVBoxLayout>
#include <utility>

#include <cmath>

// Shows a document as a column of thumbnails and turns choices made on them into page ranges. A
// change in the print info reaches an observer, which resets the page fetcher and reloads the
// collection view; that view then calls back here for the count, size, pictures and cells. A
// finished picture returns through _completionHandler, which rebuilds its cell from the fetcher's
// cache. Range edits are written to the print info, and its pageRanges observer refreshes the
// column. The thumbnail callbacks must be set before setPrintInfo, which hands them to a new
// fetcher. m_usingSheetsView decides whether an item is a page or a sheet.
const QString JWPrintPreviewController::kJWPreviewReloadThumbnailNotification =
    QStringLiteral("JWPreviewReloadThumbnailNotification");
const QString JWPrintPreviewController::kPrintPreviewCellIdentifier = QStringLiteral("PrintPreviewCellIds");

namespace {

constexpr double kLayoutBoxHeight = 36;
constexpr int64_t kSheetsKeptBeyondView = 4;

// The format with each "%ld" replaced by the next number, in order.
QString formatLongs(QString format, std::initializer_list<int64_t> numbers)
{
    // "Page %ld of %ld" with {3, 12} becomes "Page 3 of 12". The search restarts at the front for
    // each number, which works because the digits just put in can't form a placeholder.
    for (int64_t n : numbers) {
        const int at = format.indexOf(QLatin1String("%ld"));
        // A translated format may hold fewer placeholders than there are numbers; the numbers left
        // over are dropped.
        if (at < 0)
            break;
        format.replace(at, 3, QString::number(n));
    }
    return format;
}

// The tag a menu action carries: its data, or a "tag" property of any other sender.
int64_t tagOf(QObject *sender)
{
    if (auto *action = qobject_cast<QAction *>(sender))
        return action->data().toLongLong();
    // A null sender, or one without the property, gives 0, which is also the index of the first
    // page.
    return sender ? sender->property("tag").toLongLong() : 0;
}

} // namespace

void JWPrintPreviewRegisterInterfaceClasses()
{
    // The static's initialiser runs once per process, so loadView can call this for each
    // controller without registering the classes again.
    static const bool once = [] {
        HXInterfaceLoader::registerWidgetClass<JWPrintPreviewCollectionView>(
            QStringLiteral("JWPrintPreviewCollectionView"));
        HXInterfaceLoader::registerControllerClass<JWPrintPreviewController>(
            QStringLiteral("JWPrintPreviewController"));
        return true;
    }();
    (void)once;
}

JWPrintPreviewController::JWPrintPreviewController(QObject *parent) : HXViewController(parent)
{
    // The outlets are bound by name before any loading, so that loadView can tell afterwards from
    // the three pointers whether the description supplied them.
    bindOutlet(QStringLiteral("thumbnailCollectionView"), &m_thumbnailCollectionView);
    bindOutlet(QStringLiteral("thumbnailLayoutView"), &m_thumbnailLayoutView);
    bindOutlet(QStringLiteral("layoutPopupButton"), &m_layoutPopupButton);
}

JWPrintPreviewController::~JWPrintPreviewController()
{
    // The observers' callbacks capture this as a plain pointer, so they go before the members they
    // use.
    removeObserversFrom();
    m_notificationObservations.clear();
    _completionHandler = nullptr;
    // The collection view holds the data source as a raw pointer and may still lay itself out
    // while it is torn down. With null there, layoutItems returns at once instead of calling a
    // controller that is half destroyed.
    if (m_thumbnailCollectionView)
        m_thumbnailCollectionView->setDataSource(nullptr);
    m_pageFetcher.reset();
    m_thumbnailCallbacks.reset();
}

void JWPrintPreviewController::loadView()
{
    // The classes are registered before the description is loaded, because it names them as
    // strings.
    JWPrintPreviewRegisterInterfaceClasses();
    if (interfaceName().isEmpty())
        initWithInterfaceName(defaultInterfaceName(), FendrelBundle());
    HXViewController::loadView();
    if (m_thumbnailCollectionView && m_thumbnailLayoutView && m_layoutPopupButton)
        return;
    // Without its description the column is built here, with the same outlets.
    qCWarning(lcFendrelPreview, "%s: building the preview without its interface description", HX_METHOD);
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_thumbnailCollectionView = new JWPrintPreviewCollectionView(root);
    m_thumbnailCollectionView->setObjectName(QStringLiteral("thumbnailCollectionView"));
    // The stretch of 1 gives the thumbnails all the height that the fixed box below leaves over.
    layout->addWidget(m_thumbnailCollectionView, 1);
    auto *box = new QFrame(root);
    box->setObjectName(QStringLiteral("thumbnailLayoutView"));
    box->setFixedHeight(int(kLayoutBoxHeight));
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(8, 4, 8, 4);
    m_layoutPopupButton = new QComboBox(box);
    m_layoutPopupButton->setObjectName(QStringLiteral("layoutPopupButton"));
    // The order matters: index 0 is pages and index 1 is sheets, and selectSheetsView,
    // updateLayoutControl and layoutControlSelected use these numbers directly.
    m_layoutPopupButton->addItems({jwGetLocalizedString(QStringLiteral("Show Pages")), jwGetLocalizedString(QStringLiteral("Show Sheets"))});
    boxLayout->addStretch();
    boxLayout->addWidget(m_layoutPopupButton);
    boxLayout->addStretch();
    m_thumbnailLayoutView = box;
    layout->addWidget(box);
    setView(root);
    // The pop-up was created just above, so its signal still has to be connected.
    awakeFromInterface();
}

void JWPrintPreviewController::awakeFromInterface()
{
    if (m_layoutPopupButton) {
        // Dropping earlier connections first lets this method run twice without one choice being
        // handled twice. The activated signal comes from the user's choice and not from
        // setCurrentIndex, so selecting an entry in code doesn't start a reload here.
        disconnect(m_layoutPopupButton, nullptr, this, nullptr);
        connect(m_layoutPopupButton, &QComboBox::activated, this, [this] { layoutControlSelected(m_layoutPopupButton); });
    }
}

void JWPrintPreviewController::setThumbnailCallbacks(const std::shared_ptr<JWPrintPreviewThumbnailCallbacks> &callbacks)
{
    m_thumbnailCallbacks = callbacks;
}

void JWPrintPreviewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (printInfo == m_printInfo)
        return;
    // Asks for the view first, since the set-up below works on the outlets.
    view();
    removeObserversFrom();
    m_printInfo = printInfo;
    // This also runs for a null print info: the column then gets a fresh fetcher in place of the
    // one tied to the former document, and the method ends before anything is observed.
    setupPreivewPageFetcher();
    setupCollectionView();
    if (!m_printInfo)
        return;
    updateLayoutControl();
    // The new fetcher starts in page mode. The mode has to be switched before the size is
    // computed, because previewPageSize reads it back from the fetcher and may turn the sheet on
    // its side.
    if (m_printInfo->nUpEnabled()) {
        selectSheetsView();
        m_pageFetcher->setShowingPageLayout(true);
        m_pageFetcher->setPreviewPageSize(previewPageSize());
    }
    addObserversTo(m_printInfo);
    addNotificationObservers();
    // The panel sets the page count before it hands over the print info, and the column gets
    // its size only when the panel is laid out: the first thumbnails come from that size.
    watchColumnSize();
    columnSizeMayHaveChanged();
}

void JWPrintPreviewController::watchColumnSize()
{
    // The parent is watched, not the collection view, because previewPageSize measures the parent.
    // Showing or hiding the layout box changes the collection view's height but leaves the
    // thumbnail size alone.
    QWidget *column = m_thumbnailCollectionView ? m_thumbnailCollectionView->parentWidget() : nullptr;
    if (column == m_watchedColumn)
        return;
    if (m_watchedColumn)
        m_watchedColumn->removeEventFilter(this);
    m_watchedColumn = column;
    if (column)
        column->installEventFilter(this);
}

bool JWPrintPreviewController::eventFilter(QObject *watched, QEvent *event)
{
    // Show counts as well as Resize: a hidden column is passed over by the queued check, and it
    // may appear later without changing size.
    if (watched == m_watchedColumn && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        columnSizeMayHaveChanged();
    return HXViewController::eventFilter(watched, event);
}

// Reloads once, after the pending layout, when the thumbnail size the column gives differs from
// the one the thumbnails were drawn at (or nothing was loaded yet). A column hidden or without
// room waits for its next size.
void JWPrintPreviewController::columnSizeMayHaveChanged()
{
    // While a check is queued further calls do nothing, so a burst of resize events ends in one
    // reload.
    if (m_columnReloadQueued || !m_printInfo || !m_pageFetcher)
        return;
    m_columnReloadQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the work, so that a size change caused by the reload itself can queue
        // another check. The conditions are then tested again, since the print info or the
        // visibility may have changed in the meantime.
        m_columnReloadQueued = false;
        if (!m_printInfo || !m_pageFetcher || !m_thumbnailCollectionView || !m_thumbnailCollectionView->isVisible())
            return;
        const QSizeF size = previewPageSize();
        if (size.isEmpty())
            return;
        if (m_loadedOnce && size == m_pageFetcher->previewPageSize()) {
            // Items asked for while nothing could be drawn are asked for again; what was drawn
            // meanwhile at this size is kept.
            if (std::exchange(m_drawingPostponed, false))
                m_thumbnailCollectionView->reloadData();
            return;
        }
        // On the first load m_loadedOnce is still false, so it runs as a plain reload; later ones
        // count as a new size and keep the pictures on screen.
        _mainQueue_reloadThumbnailView(0, m_loadedOnce);
    }, Qt::QueuedConnection);
}

void JWPrintPreviewController::setupPreivewPageFetcher()
{
    m_pageFetcher = std::make_shared<JWPrintPreviewPageFetcher>();
    // Together with the empty picture map this makes the next column check load from scratch, even
    // if the new document gives the same thumbnail size as the last one.
    m_loadedOnce = false;
    m_formerPictures.clear();
    m_pageFetcher->setThumbnailCallbacks(m_thumbnailCallbacks);
    m_pageFetcher->setPreviewPageSize(previewPageSize());
    m_pageFetcher->setPrintInfo(m_printInfo);
    m_pageFetcher->setShowingPageLayout(false);
    // The handler is handed to fetches that may finish after the controller is gone, so it holds a
    // weak pointer and tests it on each call.
    QPointer<JWPrintPreviewController> weakSelf(this);
    // The picture itself is used just for the null test: the rebuilt cell reads it from the
    // fetcher's cache. A failed fetch leaves the cell as it is, and an item scrolled out of view
    // is ignored by the collection view and picks its picture up when it returns.
    _completionHandler = [weakSelf](const QImage &image, int64_t item) {
        if (!image.isNull() && weakSelf && weakSelf->m_thumbnailCollectionView)
            weakSelf->m_thumbnailCollectionView->reloadItemsAtIndexPaths({item});
    };
}

void JWPrintPreviewController::setupCollectionView()
{
    if (m_thumbnailCollectionView)
        m_thumbnailCollectionView->setDataSource(this);
}

void JWPrintPreviewController::selectSheetsView()
{
    m_usingSheetsView = true;
    if (m_layoutPopupButton)
        m_layoutPopupButton->setCurrentIndex(1);
}

void JWPrintPreviewController::removeObserversFrom()
{
    m_printInfoObservations.clear();
}

void JWPrintPreviewController::addObserversTo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    auto observe = [this, &printInfo](const QString &key, std::function<void()> cb) {
        m_printInfoObservations.push_back(printInfo->observe(key, std::move(cb)));
    };
    // Range changes also refresh the marks on the cells, and the n-up group may switch to sheets.
    // The other keys just reload, with the number passed on to the fetcher as its fetch type.
    observe(QStringLiteral("pageRanges"), [this] { pageRangeDidChange(); });
    for (const char *key : {"paperSizeObject", "paperOrientation", "paperScaling", "pageCount", "bookletStyle"})
        observe(QString::fromLatin1(key), [this] { _mainQueue_reloadThumbnailView(0); });
    for (const char *key : {"nUpRowsColumns", "nUpLayoutDirection", "selectionOnly", "pagesToPrint"})
        observe(QString::fromLatin1(key), [this] { nUpSettingDidChange(); });
    for (const char *key : {"colorModel", "pageBorderType", "flipHorizontal"})
        observe(QString::fromLatin1(key), [this] { _mainQueue_reloadThumbnailView(1); });
    observe(QStringLiteral("watermarkText"), [this] { _mainQueue_reloadThumbnailView(2); });
    for (const char *key : {"watermarkLocation", "watermarkJustification"})
        observe(QString::fromLatin1(key), [this] {
            // Without a text these two settings change nothing visible, so the thumbnails stay.
            if (m_printInfo && !m_printInfo->watermarkText().isEmpty())
                _mainQueue_reloadThumbnailView(2);
        });
}

void JWPrintPreviewController::addNotificationObservers()
{
    // Cleared first, since a second setPrintInfo would otherwise leave two observers and a click
    // would be handled twice.
    m_notificationObservations.clear();
    auto &center = HXNotificationCenter::defaultCenter();
    // A null object means cells of other windows are heard too, so both cell handlers begin with
    // isFromThisWindow. The reload notification below is bound to the current print info instead,
    // which is why it must be registered again for a new one.
    m_notificationObservations.push_back(center.addObserver(
        JWPrintPreviewCell::kJWPrintPageRangeChangeActionNotification, nullptr,
        [this](const HXNotification &n) { pageInRangeChangeAction(n); }));
    m_notificationObservations.push_back(center.addObserver(
        JWPrintPreviewCell::kJWPrintPageShowContextMenuActionNotification, nullptr,
        [this](const HXNotification &n) { pageShowContextMenuAction(n); }));
    m_notificationObservations.push_back(center.addObserver(
        kJWPreviewReloadThumbnailNotification, m_printInfo.get(), [this](const HXNotification &) { reloadThumbnails(); }));
}

void JWPrintPreviewController::nUpSettingDidChange()
{
    updateLayoutControl();
    // This can't undo updateLayoutControl, which goes back to pages only with n-up off and
    // pagesToPrint at 0. The mode has to be settled before the reload, which copies it to the
    // fetcher.
    if (m_printInfo && (m_printInfo->nUpEnabled() || m_printInfo->pagesToPrint() != 0))
        selectSheetsView();
    _mainQueue_reloadThumbnailView(1);
}

void JWPrintPreviewController::updateLayoutControl()
{
    if (!m_printInfo || !m_thumbnailLayoutView)
        return;
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    // In a document of 10 pages one range of length 10 counts as whole, while a range of 4, two
    // ranges or an empty list do not and leave the box visible.
    const bool wholeDocument = ranges.size() == 1 && ranges.first().length == m_printInfo->pageCount();
    bool hidden = false;
    // A selection forces sheets, and the pop-up is disabled further down, but the box itself stays
    // in view.
    if (m_printInfo->isSelectionOnly()) {
        selectSheetsView();
    } else if (!m_printInfo->nUpEnabled() && wholeDocument) {
        if (m_printInfo->pagesToPrint() == 0) {
            m_usingSheetsView = false;
            if (m_layoutPopupButton)
                m_layoutPopupButton->setCurrentIndex(0);
            // With the whole document, n-up off and pagesToPrint at 0 the view returns to pages,
            // and the choice between pages and sheets is taken away.
            hidden = true;
        }
    }
    // The box sits below the scroll view in the column's layout, which keeps the thumbnails
    // clear of it (the bottom inset of 36 points while it is shown).
    if (m_thumbnailLayoutView->isHidden() != hidden)
        m_thumbnailLayoutView->setHidden(hidden);
    if (m_layoutPopupButton)
        m_layoutPopupButton->setEnabled(!m_printInfo->isSelectionOnly());
}

QSizeF JWPrintPreviewController::previewPageSize() const
{
    if (!m_printInfo)
        return {0, 0};
    QWidget *superview = m_thumbnailCollectionView ? m_thumbnailCollectionView->parentWidget() : nullptr;
    const QRectF frame = superview ? QRectF(superview->rect()) : QRectF();
    // Room is left around the thumbnail. A column narrower than 40 or lower than 80 makes these
    // negative; the clamp at the end turns that into an empty size, on which the column check
    // waits.
    const double W = frame.width() - 40, H = frame.height() - 80;
    const QSizeF paper = m_printInfo->paperSize();
    const double r = paper.width() / paper.height();
    // A paper without a usable size gives no thumbnail rather than an infinite one.
    if (!std::isfinite(r) || !(r > 0))
        return {0, 0};
    // The width is filled first. In a column of 240 by 600 with paper of 600 by 800, W is 200, H
    // is 520 and r is 0.75, giving 200 by 267 after rounding up.
    double width = W, height = W / r;
    // Too tall for the column, so the height decides instead: with H at 200 the same paper gives
    // 150 by 200.
    if (height > H) {
        height = H;
        width = r * H;
    }
    const uint16_t orientation = m_printInfo->paperOrientation();
    // A sheet with unequal rows and columns is shown turned: a width of 200 and r of 0.75 give a
    // height of 150. The mode comes from the fetcher, so callers must set it there before they ask
    // for the size.
    if (m_printInfo->numNUpRows() != m_printInfo->numNUpColumns() && m_pageFetcher
        && m_pageFetcher->showingPageLayout() && orientation >= 1 && orientation <= 4)
        height = width * r;
    return {std::ceil(std::max(0.0, width)), std::ceil(std::max(0.0, height))};
}

void JWPrintPreviewController::reloadThumbnails()
{
    // The panel asks for one right after it sizes its window, inside the window's activation: a
    // reload for the column's new size keeps what is on screen and draws in turns of its own.
    const bool forNewSize = m_loadedOnce && m_pageFetcher && previewPageSize() != m_pageFetcher->previewPageSize();
    _mainQueue_reloadThumbnailView(0, forNewSize);
}

void JWPrintPreviewController::_mainQueue_reloadThumbnailView(int64_t kind, bool forNewSize)
{
    // Returning here leaves m_loadedOnce false, so a later change of the column's size tries the
    // first load again.
    if (!m_thumbnailCallbacks || !m_pageFetcher)
        return;
    // A new size (the window's layout, or the user resizing it) keeps the pictures on screen,
    // scaled, while those at the new size are drawn in turns of their own; any other reload
    // changes what the pictures show, so none of them stays.
    m_formerPictures.clear();
    // The pictures must be gathered before the reset and the reload below, which empty the cache
    // and recycle the cells they are read from.
    if (forNewSize && m_thumbnailCollectionView)
        for (int64_t item : m_thumbnailCollectionView->indexPathsForVisibleItems())
            if (JWPrintPreviewCell *cell = m_thumbnailCollectionView->itemAtIndex(item))
                if (!cell->thumbnailImage().isNull())
                    m_formerPictures[item] = cell->thumbnailImage();
    m_pageFetcher->setShowingPageLayout(m_usingSheetsView);
    m_pageFetcher->setPreviewPageSize(previewPageSize());
    m_pageFetcher->setFetchType(kind);
    // The cache goes before the view reloads; otherwise the new cells would be filled with
    // pictures of the old size or content.
    m_pageFetcher->resetAllPageImages();
    m_loadedOnce = true;
    // Both flags are set before the reload, not after it: the reload can reach the prefetch
    // method, which sets m_drawingPostponed again when the column is hidden, and that must
    // survive.
    m_drawingPostponed = false;
    if (m_thumbnailCollectionView) {
        if (forNewSize)
            m_thumbnailCollectionView->reloadDataInTurns();
        else
            m_thumbnailCollectionView->reloadData();
    }
}

void JWPrintPreviewController::layoutControlSelected(QObject *)
{
    m_usingSheetsView = m_layoutPopupButton && m_layoutPopupButton->currentIndex() == 1;
    // Item numbers mean pages in one mode and sheets in the other, so a kept picture could land on
    // the wrong item.
    m_formerPictures.clear();
    if (!m_pageFetcher)
        return;
    m_pageFetcher->setShowingPageLayout(m_usingSheetsView);
    m_pageFetcher->setPreviewPageSize(previewPageSize());
    m_pageFetcher->resetAllPageImages();
    if (m_thumbnailCollectionView)
        m_thumbnailCollectionView->reloadData();
}

void JWPrintPreviewController::pageRangeDidChange()
{
    updateLayoutControl();
    // The marks on the cells in view change at once, ahead of the reload. Sheets show no range
    // membership, so they are skipped.
    if (!m_usingSheetsView && m_thumbnailCollectionView)
        for (JWPrintPreviewCell *cell : m_thumbnailCollectionView->visibleItems())
            cell->setInRange(pageIndexIsInRange(cell->pageIndex()), true);
    _mainQueue_reloadThumbnailView(0);
}

// ---- Items --------------------------------------------------------------------------------------

int64_t JWPrintPreviewController::collectionViewNumberOfItemsInSection(JWPrintPreviewCollectionView *, int64_t)
{
    return m_pageFetcher ? m_pageFetcher->fetchNumberOfItems() : 0;
}

QSizeF JWPrintPreviewController::collectionViewSizeForItemAtIndexPath(JWPrintPreviewCollectionView *, int64_t)
{
    return previewPageSize();
}

JWPrintPreviewCell *JWPrintPreviewController::collectionViewItemForRepresentedObjectAtIndexPath(
    JWPrintPreviewCollectionView *view, int64_t item)
{
    // With a null result the collection view leaves the item without a cell.
    if (!m_pageFetcher || !m_printInfo)
        return nullptr;
    JWPrintPreviewCell *cell = view->makeItemWithIdentifier(kPrintPreviewCellIdentifier);
    QImage image = m_pageFetcher->cachedSheetImageForItemAt(item);
    // A picture kept from before a size change stands in until the fetcher has the new one; then
    // it is erased and its memory released.
    if (const auto former = m_formerPictures.find(item); former != m_formerPictures.end()) {
        if (image.isNull())
            image = former->second;
        else
            m_formerPictures.erase(former);
    }
    const int64_t sheet = m_pageFetcher->sheetIndexToPrintForItemAt(item);
    const int64_t total = m_pageFetcher->catchedTotalSheetCount();
    // Range marks need pages, not sheets, and at least two of them, since a single page leaves
    // nothing to choose.
    const bool showRange = !m_usingSheetsView && m_printInfo->pageCount() >= 2;
    const QString format = m_usingSheetsView ? QStringLiteral("Sheet %ld of %ld") : QStringLiteral("Page %ld of %ld");
    // Indexes count from 0 and the badge from 1: sheet 0 of 12 reads "Page 1 of 12".
    QVariantMap description{
        {JWPrintPreviewCell::kPageBadgeKey, formatLongs(jwGetLocalizedString(format), {sheet + 1, total})},
        {JWPrintPreviewCell::kPageIndexKey, qlonglong(sheet)},
        {JWPrintPreviewCell::kShowRangeSelectionKey, showRange},
    };
    if (!image.isNull())
        description.insert(JWPrintPreviewCell::kThumbnailImageKey, image);
    cell->setRepresentedObject(description);
    cell->addPageLabelAndImageView(showRange);
    if (showRange)
        cell->setInRange(pageIndexIsInRange(item), true);
    return cell;
}

void JWPrintPreviewController::collectionViewPrefetchItemsAtIndexPaths(JWPrintPreviewCollectionView *,
                                                                       const QList<int64_t> &items)
{
    // Nothing is drawn for a column not on screen, nor at a size the column no longer has (the
    // window is still being laid out): the reload at the size it then has draws the items in
    // view. Drawing at every provisional size made the first screen wait for thumbnails nobody saw.
    if (!m_thumbnailCollectionView || !m_thumbnailCollectionView->isVisible() || !m_pageFetcher
        || previewPageSize() != m_pageFetcher->previewPageSize()) {
        // The collection view has already noted these items as prefetched and won't ask for them
        // again by itself. The flag makes the next column check reload, which clears that note,
        // even when the size turns out unchanged.
        m_drawingPostponed = true;
        columnSizeMayHaveChanged();
        return;
    }
    // The sheets around the view are all that is kept, and a few more for a scroll back: each
    // one is a bitmap of the thumbnail's size, and the cells in view hold their own reference.
    m_pageFetcher->setSheetImageCacheLimit(m_thumbnailCollectionView->nearViewItemCount() + kSheetsKeptBeyondView);
    for (int64_t item : items) {
        if (!m_pageFetcher)
            return;
        m_pageFetcher->fetchImageInBackground(item, _completionHandler);
    }
}

// ---- Page ranges --------------------------------------------------------------------------------

void JWPrintPreviewController::setPageRanges(const QList<HXRange> &ranges)
{
    if (m_printInfo)
        m_printInfo->setPageRanges(ranges);
}

bool JWPrintPreviewController::pageIndexIsInRange(int64_t p)
{
    if (!m_printInfo)
        return false;
    // A range includes its location and excludes its end: {3, 2} holds pages 3 and 4 but not 5.
    for (const HXRange &r : m_printInfo->pageRanges())
        if (r.location <= p && p < r.location + r.length)
            return true;
    return false;
}

void JWPrintPreviewController::addPage(QObject *, int64_t p)
{
    if (!m_printInfo || p < 0)
        return;
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    if (ranges.isEmpty()) {
        setPageRanges({HXRange{p, 1}});
        return;
    }
    for (const HXRange &r : ranges)
        if (p >= r.location && p < r.end())
            return; // already printed
    // p touches R from outside when their union is exactly one longer than R.
    auto touches = [p](const HXRange &r) {
        // For {2, 3}, pages 2 to 4, p = 5 gives a union of 2 to 6, length 4, and touches; p = 1
        // does too. For p = 6 the union has length 5, so there is a gap.
        const int64_t start = std::min(r.location, p), end = std::max(r.end(), p + 1);
        return end - start == r.length + 1;
    };
    QList<HXRange> result;
    bool placed = false;
    for (int i = 0; i < ranges.size(); ++i) {
        const HXRange &r = ranges[i];
        if (!placed && touches(r)) {
            // p closes the gap between two ranges, which become one: {0, 3} and {4, 2} with p = 3
            // give {0, 6}. The extra step of i skips the second range, which is already merged.
            if (i + 1 < ranges.size() && touches(ranges[i + 1])) {
                const HXRange &next = ranges[i + 1];
                const int64_t start = std::min(r.location, next.location);
                result << HXRange{start, std::max(r.end(), next.end()) - start};
                ++i;
            } else {
                const int64_t start = std::min(r.location, p);
                result << HXRange{start, std::max(r.end(), p + 1) - start};
            }
            // From here on the remaining ranges are copied unchanged.
            placed = true;
        } else if (!placed && p < r.location) {
            // p stands alone before r, which keeps a sorted list sorted: {0, 2} and {8, 2} with p
            // = 5 become {0, 2}, {5, 1}, {8, 2}.
            result << HXRange{p, 1} << r;
            placed = true;
        } else {
            result << r;
        }
    }
    // p lies beyond all ranges without touching one, so it becomes a range at the end.
    if (!placed)
        result << HXRange{p, 1};
    setPageRanges(result);
}

int64_t JWPrintPreviewController::totalForRemoval() const
{
    if (m_pageFetcher && m_pageFetcher->catchedTotalSheetCount() > 0)
        return m_pageFetcher->catchedTotalSheetCount();
    return m_printInfo ? m_printInfo->pageCount() : 0;
}

void JWPrintPreviewController::removePage(QObject *, int64_t p)
{
    if (!m_printInfo)
        return;
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    if (ranges.isEmpty())
        return;
    QList<HXRange> result;
    bool removed = false;
    for (const HXRange &r : ranges) {
        if (removed || !(r.location <= p && p < r.end())) {
            result << r;
            continue;
        }
        removed = true;
        const int64_t L = r.location, N = r.length;
        // A range of one page simply isn't copied, so removing the last page in print leaves an
        // empty list.
        if (N == 1)
            continue;
        // With pages 2 to 6, which is {2, 5}, removing 2 gives {3, 4}, removing 6 gives {2, 4},
        // and removing 4 splits it into {2, 2} and {5, 2}.
        if (p == L) {
            result << HXRange{p + 1, N - 1};
        } else if (p == L + N - 1) {
            result << HXRange{L, N - 1};
        } else {
            result << HXRange{L, p - L};
            // The part after p, within the range and the document.
            const int64_t T = totalForRemoval();
            // For {2, 5} and p = 4 the start is 5. A total of 10 gives an end of 7 and so {5, 2};
            // a total of 6 cuts it to {5, 1}. With a total of 5 or less the inner max holds the
            // end at 5 and no second part is added.
            const int64_t start = p + 1, end = std::min(L + N, std::max(start, T));
            if (end > start)
                result << HXRange{start, end - start};
        }
    }
    setPageRanges(result);
}

bool JWPrintPreviewController::canSetStartPageForPageIndex(int64_t p)
{
    if (!m_printInfo)
        return false;
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    if (ranges.isEmpty())
        return true;
    if (ranges.size() >= 2)
        return false;
    const HXRange r = ranges.first();
    // A page before the range extends it and one inside shortens it. For {3, 4} pages 0 to 2 and 4
    // to 6 qualify; 3 is the start already, and from 7 on the length would no longer be positive.
    return p != r.location && p < r.end();
}

bool JWPrintPreviewController::canSetEndPageForPageIndex(int64_t p)
{
    if (!m_printInfo)
        return false;
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    if (ranges.isEmpty())
        return true;
    if (ranges.size() >= 2)
        return false;
    const HXRange r = ranges.first();
    // For {3, 4} in a document of 10 pages, 3 to 5, 7 and 8 qualify: 6 is the end already, and the
    // last page, 9, is not offered.
    return p >= r.location && p != r.end() - 1 && p < m_printInfo->pageCount() - 1;
}

bool JWPrintPreviewController::canAddAllPages()
{
    if (!m_printInfo || m_printInfo->pageCount() < 1)
        return false;
    // Some page outside every range: walk the sorted ranges instead of every page.
    QList<HXRange> ranges = m_printInfo->pageRanges();
    std::sort(ranges.begin(), ranges.end(), [](const HXRange &a, const HXRange &b) { return a.location < b.location; });
    // Pages below this number are known to be in a range, so a range that starts beyond it reveals
    // a gap. With {0, 3} and {5, 2}, covered is 3 when 5 is met, and the answer is yes.
    int64_t covered = 0;
    for (const HXRange &r : ranges) {
        if (r.length <= 0)
            continue;
        if (r.location > covered)
            return true;
        // The max keeps a range lying inside an earlier one from moving the mark back.
        covered = std::max(covered, r.end());
    }
    return covered < m_printInfo->pageCount();
}

void JWPrintPreviewController::setStartPage(QObject *sender)
{
    if (!m_printInfo)
        return;
    const int64_t p = tagOf(sender);
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    if (ranges.size() >= 2)
        return;
    // The end stays where it was: {3, 4} with p = 5 becomes {5, 2}. Without a range printing runs
    // to the end of the document, so 10 pages give {5, 5}. The length stays positive because the
    // menu offers this just for pages that canSetStartPageForPageIndex accepts.
    if (ranges.size() == 1)
        setPageRanges({HXRange{p, ranges.first().end() - p}});
    else
        setPageRanges({HXRange{p, m_printInfo->pageCount() - p}});
}

void JWPrintPreviewController::setEndPage(QObject *sender)
{
    if (!m_printInfo)
        return;
    const int64_t p = tagOf(sender);
    const QList<HXRange> ranges = m_printInfo->pageRanges();
    if (ranges.size() >= 2)
        return;
    // The page itself is still printed, hence the 1: {3, 4} with p = 4 becomes {3, 2}.
    if (ranges.size() == 1)
        setPageRanges({HXRange{ranges.first().location, p - ranges.first().location + 1}});
    else
        setPageRanges({HXRange{0, p + 1}});
}

void JWPrintPreviewController::addPage(QObject *sender)
{
    addPage(sender, tagOf(sender));
}

void JWPrintPreviewController::removePage(QObject *sender)
{
    removePage(sender, tagOf(sender));
}

void JWPrintPreviewController::addAllPages(QObject *)
{
    if (m_printInfo)
        setPageRanges({HXRange{0, m_printInfo->pageCount()}});
}

void JWPrintPreviewController::jumpToFirstPage()
{
    if (m_thumbnailCollectionView)
        m_thumbnailCollectionView->scrollToItem(0, JWPrintPreviewCollectionView::ScrollPosition::Top);
}

void JWPrintPreviewController::jumpToLastPage()
{
    // An empty view gives item -1 here, which scrollToItem ignores.
    if (m_thumbnailCollectionView)
        m_thumbnailCollectionView->scrollToItem(m_thumbnailCollectionView->numberOfItems() - 1,
                                                JWPrintPreviewCollectionView::ScrollPosition::Bottom);
}

// ---- Thumbnail notifications and the context menu -----------------------------------------------

bool JWPrintPreviewController::isFromThisWindow(const HXNotification &notification) const
{
    // Asks without loading: a controller whose view doesn't exist yet can't own the cell.
    QWidget *own = viewIfLoaded();
    QObject *window = qvariant_cast<QObject *>(notification.userInfo.value(JWPrintPreviewCell::kJWPrintPanelKey));
    // ownsItem compares addresses without touching the object, and both handlers rely on it before
    // they cast the notification's object to a cell.
    return own && window && window == own->window()
           && m_thumbnailCollectionView && m_thumbnailCollectionView->ownsItem(notification.object);
}

void JWPrintPreviewController::pageInRangeChangeAction(const HXNotification &notification)
{
    if (!isFromThisWindow(notification))
        return;
    const auto *cell = static_cast<const JWPrintPreviewCell *>(notification.object);
    // Read before the edit, because changing the ranges can reload the view and reuse this cell
    // for another page.
    const int64_t p = cell->pageIndex();
    const bool add = notification.userInfo.value(JWPrintPreviewCell::kJWPreviewCellInRangeKey).toBool();
    if (add)
        addPage(nullptr, p);
    else
        removePage(nullptr, p);
    // Looked up again by number for the same reason: after the edit the page may be shown by a
    // different cell, or by none.
    if (JWPrintPreviewCell *item = m_thumbnailCollectionView ? m_thumbnailCollectionView->itemAtIndex(p) : nullptr)
        item->setInRange(add, true);
}

void JWPrintPreviewController::pageShowContextMenuAction(const HXNotification &notification)
{
    if (!isFromThisWindow(notification))
        return;
    const auto *cell = static_cast<const JWPrintPreviewCell *>(notification.object);
    const auto event = notification.userInfo.value(JWPrintPreviewCell::kJWThumbnailContextMenuEventKey)
                           .value<JWThumbnailContextMenuEvent>();
    QMenu *menu = printPageContextMenu(cell->pageIndex());
    // popup returns at once, so the menu has to outlive this call; it belongs to the view and
    // deletes itself on closing. Without an event it opens at the pointer.
    menu->popup(event ? event->globalPosition().toPoint() : QCursor::pos());
}

QMenu *JWPrintPreviewController::printPageContextMenu(int64_t p)
{
    // One menu exists at a time. The former one is deleted from the event loop, not here, as it
    // may still be handling an event.
    if (m_contextMenu)
        m_contextMenu->deleteLater();
    auto *menu = new QMenu(jwGetLocalizedString(QStringLiteral("Thumbnail Context Menu")), view());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [this, menu](const QString &title, int64_t tag, void (JWPrintPreviewController::*action)(QObject *)) {
        QAction *a = menu->addAction(title);
        a->setData(qlonglong(tag));
        // The action passes itself as the sender, so that tagOf reads back the page stored in its
        // data.
        connect(a, &QAction::triggered, this, [this, a, action] { (this->*action)(a); });
        return a;
    };
    // The range commands take page indexes, which sheets don't have, so the sheets view offers
    // just the two jumps.
    if (!m_usingSheetsView) {
        auto title = [p](const char *format) { return formatLongs(jwGetLocalizedString(QString::fromLatin1(format)), {p + 1}); };
        if (canSetStartPageForPageIndex(p))
            add(title("Start at Page %ld"), p, &JWPrintPreviewController::setStartPage);
        if (canSetEndPageForPageIndex(p))
            add(title("Stop after Page %ld"), p, &JWPrintPreviewController::setEndPage);
        if (canAddPageForPageIndex(p))
            add(title("Add Page %ld"), p, qOverload<QObject *>(&JWPrintPreviewController::addPage));
        if (canRemovePageForPageIndex(p))
            add(title("Skip Page %ld"), p, qOverload<QObject *>(&JWPrintPreviewController::removePage));
        if (canAddAllPages())
            add(jwGetLocalizedString(QStringLiteral("Print All Pages")), p, &JWPrintPreviewController::addAllPages);
        menu->addSeparator();
    }
    QAction *first = menu->addAction(QIcon::fromTheme(QStringLiteral("go-first")),
                                     jwGetLocalizedString(QStringLiteral("Go to First Page")));
    connect(first, &QAction::triggered, this, &JWPrintPreviewController::jumpToFirstPage);
    QAction *last = menu->addAction(QIcon::fromTheme(QStringLiteral("go-last")),
                                    jwGetLocalizedString(QStringLiteral("Go to Last Page")));
    connect(last, &QAction::triggered, this, &JWPrintPreviewController::jumpToLastPage);
    m_contextMenu = menu;
    return menu;
}
