// The live preview column of the print panel: a vertical collection of thumbnails, one per
// document page (the pages view) or one per printed sheet (the sheets view). It edits the print
// info's page ranges from the thumbnails (a click on a badge, the context menu) and redraws
// whenever a setting that changes the printed result changes. Main thread only.
#pragma once

#include "JWPrintPreviewCollectionView.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXRange.h"
#include "platform/hx/HXViewController.h"

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class HXPrintInfo;
struct HXNotification;
class JWPrintPreviewCell;
class JWPrintPreviewPageFetcher;
class JWPrintPreviewThumbnailCallbacks;

// Registers the preview's widget and controller classes with the interface loader (once).
void JWPrintPreviewRegisterInterfaceClasses();

class JWPrintPreviewController : public HXViewController, public JWPrintPreviewCollectionDataSource {
    Q_OBJECT
public:
    static const QString kJWPreviewReloadThumbnailNotification; // "JWPreviewReloadThumbnailNotification"
    static const QString kPrintPreviewCellIdentifier;           // "PrintPreviewCellIds"

    explicit JWPrintPreviewController(QObject *parent = nullptr);
    ~JWPrintPreviewController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPrintPreview"); }
    void loadView() override;
    void awakeFromInterface() override;
    // Follows the column's size: thumbnails are sized from it, so a new size redraws them.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Called by the panel.
    void setThumbnailCallbacks(const std::shared_ptr<JWPrintPreviewThumbnailCallbacks> &callbacks);
    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> thumbnailCallbacks() const { return m_thumbnailCallbacks; }
    void setThumbnailSplitViewItem(QObject *item) { m_thumbnailSplitViewItem = item; }
    QObject *thumbnailSplitViewItem() const { return m_thumbnailSplitViewItem; }
    // Starts the preview of the print info (nothing for the one already held).
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    // A full reload of kind 0.
    Q_INVOKABLE void reloadThumbnails();

    // The layout pop-up's action: index 0 pages, 1 sheets.
    Q_INVOKABLE void layoutControlSelected(QObject *sender = nullptr);
    void updateLayoutControl();
    // The size of every thumbnail, in points.
    QSizeF previewPageSize() const;

    // Page ranges (0-based page indexes).
    bool pageIndexIsInRange(int64_t pageIndex);
    void addPage(QObject *sender, int64_t pageIndex);
    void removePage(QObject *sender, int64_t pageIndex);
    bool canSetStartPageForPageIndex(int64_t pageIndex);
    bool canSetEndPageForPageIndex(int64_t pageIndex);
    bool canAddPageForPageIndex(int64_t pageIndex) { return !pageIndexIsInRange(pageIndex); }
    bool canRemovePageForPageIndex(int64_t pageIndex) { return pageIndexIsInRange(pageIndex); }
    bool canAddAllPages();
    // Menu actions: the page index is the sender's tag (a QAction's data, or a "tag" property).
    Q_INVOKABLE void setStartPage(QObject *sender);
    Q_INVOKABLE void setEndPage(QObject *sender);
    Q_INVOKABLE void addPage(QObject *sender);
    Q_INVOKABLE void removePage(QObject *sender);
    Q_INVOKABLE void addAllPages(QObject *sender = nullptr);
    Q_INVOKABLE void jumpToFirstPage();
    Q_INVOKABLE void jumpToLastPage();
    // The thumbnail context menu of a page in the pages view (or of any item in the sheets view).
    QMenu *printPageContextMenu(int64_t pageIndex);

    bool usingSheetsView() const { return m_usingSheetsView; }
    JWPrintPreviewPageFetcher *pageFetcher() const { return m_pageFetcher.get(); }
    JWPrintPreviewCollectionView *thumbnailCollectionView() const { return m_thumbnailCollectionView; }
    QWidget *thumbnailLayoutView() const { return m_thumbnailLayoutView; }
    QComboBox *layoutPopupButton() const { return m_layoutPopupButton; }
    // The last context menu popped up (null once it is gone).
    QMenu *contextMenu() const { return m_contextMenu; }

    // The collection view's data source.
    int64_t numberOfSectionsInCollectionView(JWPrintPreviewCollectionView *) { return 1; }
    int64_t collectionViewNumberOfItemsInSection(JWPrintPreviewCollectionView *view, int64_t section) override;
    QSizeF collectionViewSizeForItemAtIndexPath(JWPrintPreviewCollectionView *view, int64_t item) override;
    JWPrintPreviewCell *collectionViewItemForRepresentedObjectAtIndexPath(JWPrintPreviewCollectionView *view,
                                                                          int64_t item) override;
    void collectionViewPrefetchItemsAtIndexPaths(JWPrintPreviewCollectionView *view,
                                                 const QList<int64_t> &items) override;

private:
    void removeObserversFrom();
    void addObserversTo(const std::shared_ptr<HXPrintInfo> &printInfo);
    void addNotificationObservers();
    void setupPreivewPageFetcher();
    void setupCollectionView();
    void selectSheetsView();
    void pageRangeDidChange();
    void nUpSettingDidChange();
    void _mainQueue_reloadThumbnailView(int64_t kind, bool forNewSize = false);
    void watchColumnSize();
    void columnSizeMayHaveChanged();
    void pageInRangeChangeAction(const HXNotification &notification);
    void pageShowContextMenuAction(const HXNotification &notification);
    bool isFromThisWindow(const HXNotification &notification) const;
    void setPageRanges(const QList<HXRange> &ranges);
    int64_t totalForRemoval() const;

    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> m_thumbnailCallbacks;
    std::shared_ptr<JWPrintPreviewPageFetcher> m_pageFetcher;
    std::function<void(const QImage &, int64_t)> _completionHandler;
    bool m_usingSheetsView = false;
    bool m_columnReloadQueued = false;
    bool m_loadedOnce = false; // the collection view was loaded from the current fetcher
    bool m_drawingPostponed = false; // items were asked for while nothing could be drawn for them
    QPointer<QWidget> m_watchedColumn;

    QPointer<JWPrintPreviewCollectionView> m_thumbnailCollectionView;
    QPointer<QWidget> m_thumbnailLayoutView;
    QPointer<QComboBox> m_layoutPopupButton;
    QPointer<QObject> m_thumbnailSplitViewItem;
    QPointer<QMenu> m_contextMenu;

    std::vector<HXObservationToken> m_printInfoObservations;
    std::vector<HXObservationToken> m_notificationObservations;
    // The pictures on screen when the column changed size, shown scaled until each item's
    // picture at the new size arrives (what a new size would otherwise show is a blank sheet).
    std::map<int64_t, QImage> m_formerPictures;
};
