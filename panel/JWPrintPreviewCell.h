// One thumbnail of the live preview: the composed page or sheet, a grey veil over a page outside
// the page ranges, and a rounded badge near the bottom with the badge text and, when range
// membership is shown, a checkmark or an empty circle. A click on the badge asks to add or skip
// the page; a right click, a control click or a press held for half a second asks for the
// thumbnail context menu. The cell changes no model itself: it posts a notification that the
// preview controller of the same window handles.
#pragma once

#include "platform/hx/HXViewController.h"

#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QTimer;
class JWPreviewCellImageView;
class JWPreviewCellVeil;
class JWPreviewCellCheckmark;

// The mouse event that asked for the context menu, as the notification carries it.
using JWThumbnailContextMenuEvent = std::shared_ptr<QMouseEvent>;
Q_DECLARE_METATYPE(JWThumbnailContextMenuEvent)

class JWPrintPreviewCell : public HXViewController {
    Q_OBJECT
public:
    // Notifications posted to the default centre, object the cell.
    static const QString kJWPrintPageRangeChangeActionNotification;     // "JWPrintPageRangeChangeActionNotification"
    static const QString kJWPrintPageShowContextMenuActionNotification; // "JWPrintPageShowContextMenuActionNotification"
    // Their user-info keys.
    static const QString kJWPreviewCellInRangeKey; // "kJWPreviewCellInRangeKey": bool, add (true) or skip
    static const QString kJWPrintPanelKey;         // "kJWPrintPanelKey": the cell view's window (QObject*)
    // The mouse event (JWThumbnailContextMenuEvent); one string, doubled as the system spells it.
    static const QString kJWThumbnailContextMenuEventKey;
    // Keys of the item description (the represented object, a QVariantMap).
    static const QString kPageBadgeKey;          // "pageBadgeKey": the badge text
    static const QString kThumbnailImageKey;     // "thumbnailImageKey": QImage, absent until composed
    static const QString kPageIndexKey;          // "pageIndexKey": number
    static const QString kShowRangeSelectionKey; // "showRangeSelectionKey": bool

    explicit JWPrintPreviewCell(QObject *parent = nullptr);
    ~JWPrintPreviewCell() override;

    void loadView() override;

    // Fills the cell from its represented object; showRangeSelection shows range membership.
    void addPageLabelAndImageView(bool showRangeSelection);
    // Stores the membership and refreshes the veil and checkmark; animated has no effect.
    void setInRange(bool inRange, bool animated);
    void updateViewInRange();
    void updatePageLabelViewConstraints();
    // Places the subviews for the view's current size; then the shadow.
    void viewDidLayout();

    // The pointer rules, sent by the cell's view.
    void mouseDown(QMouseEvent *event);
    void mouseUp(QMouseEvent *event);
    void rightMouseDown(QMouseEvent *event);
    void showPageRangeContextMenu(const QMouseEvent *event);

    int64_t pageIndex() const { return m_pageIndex; }
    bool showRangeSelection() const { return m_showRangeSelection; }
    bool isInRange() const { return m_isInRange; }

    // What the cell shows, for its controller and tests.
    QImage thumbnailImage() const;
    double dimmingAlpha() const;
    bool hasCheckmark() const { return !m_checkmarkImage.isNull(); }
    bool checkmarkVisible() const;
    QString checkmarkSymbolName() const;  // "checkmark.circle.fill" or "circle"; empty without one
    QString pageBadgeText() const;
    // Where the page's picture is drawn, above the badge.
    QRect pageFrame() const;
    QRectF pageBadgeFrame() const { return m_badgeFrame; }   // the container, in the cell view
    double pageBadgeLeadingConstant() const { return m_pageBadgeLeadingConstant; }
    bool longClickPending() const;

private:
    void postRangeChange(bool add);

    int64_t m_pageIndex = 0;
    bool m_showRangeSelection = false;
    bool m_isInRange = true;
    QPointer<QTimer> m_longClickTimer;

    QPointer<JWPreviewCellImageView> m_previewThumbnail;
    QPointer<JWPreviewCellVeil> m_dimmingView;
    QPointer<QWidget> m_pageBadgeBackgroundBlurView;
    QPointer<QWidget> m_pageBadgeBackgroundView;
    QPointer<JWPreviewCellCheckmark> m_checkmarkImage;
    QPointer<QLabel> m_pageBadge;

    // The badge's geometry, as its constraints would hold it.
    QSizeF m_textSize;          // tw, th
    double m_textTop = 0;
    double m_pageBadgeLeadingConstant = 10;
    QRectF m_badgeFrame;
};
