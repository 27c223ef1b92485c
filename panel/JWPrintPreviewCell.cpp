// The preview cell's views, drawn with plain widgets placed by hand (Qt has no constraints), and
// its pointer rules.
#include "JWPrintPreviewCell.h"

#include "platform/hx/HXNotificationCenter.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

const QString JWPrintPreviewCell::kJWPrintPageRangeChangeActionNotification =
    QStringLiteral("JWPrintPageRangeChangeActionNotification");
const QString JWPrintPreviewCell::kJWPrintPageShowContextMenuActionNotification =
    QStringLiteral("JWPrintPageShowContextMenuActionNotification");
// This key and the next two name the entries of the dictionaries posted with the two notifications
// above. The four after them are read from the cell's represented object in
// addPageLabelAndImageView.
const QString JWPrintPreviewCell::kJWPreviewCellInRangeKey = QStringLiteral("kJWPreviewCellInRangeKey");
const QString JWPrintPreviewCell::kJWPrintPanelKey = QStringLiteral("kJWPrintPanelKey");
const QString JWPrintPreviewCell::kJWThumbnailContextMenuEventKey =
    QStringLiteral("kJWThumbnailContextMenuEventKeykJWThumbnailContextMenuEventKey");
const QString JWPrintPreviewCell::kPageBadgeKey = QStringLiteral("pageBadgeKey");
const QString JWPrintPreviewCell::kThumbnailImageKey = QStringLiteral("thumbnailImageKey");
const QString JWPrintPreviewCell::kPageIndexKey = QStringLiteral("pageIndexKey");
const QString JWPrintPreviewCell::kShowRangeSelectionKey = QStringLiteral("showRangeSelectionKey");

namespace {

constexpr double kBadgeHeight = 30;
constexpr double kBadgeBottomInset = 14;
constexpr double kBadgeGap = 4; // between the page and its badge
constexpr double kCheckmarkSize = 30;
// Half the badge's height, so the ends of the badge are full half circles.
constexpr double kCornerRadius = 15;
// Added on all four sides when a click is tested against the badge: a badge 90 by 30 answers
// clicks in an area of 110 by 50.
constexpr double kBadgeHitMargin = 10;
constexpr int kLongClickMilliseconds = 500;
const QColor kCheckmarkBlue(1, 122, 254);
const QColor kSystemGrey(142, 142, 147);

// Both the measuring of the badge text and the label use this font. If they differed, the badge's
// width, worked out from the measured text, would no longer fit what is drawn.
QFont badgeFont()
{
    QFont font;
    font.setPointSizeF(13);
    return font;
}

} // namespace

// The thumbnail: the image scaled proportionally up or down and centred, on white.
class JWPreviewCellImageView : public QWidget {
public:
    using QWidget::QWidget;
    // Set directly by the cell, which has to call update() afterwards for the change to be
    // painted.
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (image.isNull())
            return;
        QSizeF size = image.deviceIndependentSize();
        // The larger size that still fits both ways is taken. An image of 100 by 200 in a view of
        // 120 by 112 is scaled by 0.56 to 56 by 112, and the target then starts at x = (120 - 56)
        // / 2 = 32, y = 0.
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    }
};

// The grey veil over a page outside the ranges.
class JWPreviewCellVeil : public QWidget {
public:
    using QWidget::QWidget;
    // 0 paints nothing and leaves the page clear. It is also what dimmingAlpha() reports, so
    // mouseDown reads from it whether the page is out of range.
    double alpha = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (alpha <= 0)
            return;
        QPainter p(this);
        QColor c = kSystemGrey;
        c.setAlphaF(float(alpha));
        p.fillRect(rect(), c);
    }
};

// A rounded rectangle of one colour: the badge's light background (the nearest equivalent of a
// blurred material) and the badge container (clear).
class JWPreviewCellRoundedView : public QWidget {
public:
    JWPreviewCellRoundedView(QColor fill, QWidget *parent) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The badge container is made with a transparent fill and serves only as the parent of the
        // mark and the label.
        if (m_fill.alpha() == 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        p.fillPath(path, m_fill);
    }

private:
    QColor m_fill;
};

// The membership mark: a filled blue circle with a white check, or an empty grey circle.
class JWPreviewCellCheckmark : public QWidget {
public:
    using QWidget::QWidget;
    // Only "circle" selects the empty ring when painting; every other value draws the filled
    // circle with the check.
    QString symbol = QStringLiteral("checkmark.circle.fill");

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A mark of 30 by 30 leaves a circle 16 across, centred at (15, 15).
        const QRectF circle = QRectF(rect()).adjusted(7, 7, -7, -7);
        if (symbol == QLatin1String("circle")) {
            QColor secondary(0, 0, 0, 128); // the secondary label colour
            secondary.setAlphaF(secondary.alphaF() * 0.45f);
            p.setPen(QPen(secondary, 1.5));
            p.drawEllipse(circle);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kCheckmarkBlue);
        p.drawEllipse(circle);
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = circle.center();
        // With a circle 16 across, s is 4 and the check runs from (11, 15) down to about (13.7,
        // 17.8) and up to (19, 12.6). The y axis points down, so the positive middle offset gives
        // the low point of the check.
        const double s = circle.width() / 4;
        p.drawPolyline(QVector<QPointF>{c + QPointF(-s, 0), c + QPointF(-s / 3, s * 0.7), c + QPointF(s, -s * 0.6)});
    }
};

// The cell's own view: white, lays out its subviews and hands the pointer to the cell.
class JWPreviewCellView : public QWidget {
public:
    JWPreviewCellView(JWPrintPreviewCell *cell) : m_cell(cell)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    // The subviews are placed by hand, so each new size has to go back to the cell or they would
    // keep their old places.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_cell)
            m_cell->viewDidLayout();
    }
    // The base class is not called, so the press stays accepted and this view also receives the
    // matching release, which mouseUp needs to stop the long-click timer.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_cell)
            return;
        if (event->button() == Qt::RightButton)
            m_cell->rightMouseDown(event);
        else if (event->button() == Qt::LeftButton)
            m_cell->mouseDown(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_cell && event->button() == Qt::LeftButton)
            m_cell->mouseUp(event);
    }

private:
    // Becomes null when the cell is destroyed first, which is why each handler tests it before
    // use.
    QPointer<JWPrintPreviewCell> m_cell;
};

JWPrintPreviewCell::JWPrintPreviewCell(QObject *parent) : HXViewController(parent) {}

JWPrintPreviewCell::~JWPrintPreviewCell()
{
    if (m_longClickTimer)
        m_longClickTimer->stop();
}

void JWPrintPreviewCell::loadView()
{
    auto *view = new JWPreviewCellView(this);
    view->resize(120, 160);
    setView(view);
    // The shadow is painted by the collection view behind its cells: a graphics effect drew the
    // whole cell into a pixmap of its own at every paint.
}

// Fills the cell from its represented object and can be called again when the cell is reused. The
// thumbnail, the veil and the two badge backgrounds are made once and kept, while the mark and the
// label are made anew each time. The layout comes last, because it needs the text size and the
// selection flag set here.
void JWPrintPreviewCell::addPageLabelAndImageView(bool showRangeSelection)
{
    QWidget *cellView = view();
    const QVariantMap description = representedObject().toMap();
    m_showRangeSelection = showRangeSelection;

    if (!m_previewThumbnail) {
        m_previewThumbnail = new JWPreviewCellImageView(cellView);
        // The subviews let the pointer through, so presses reach the cell's own view and their
        // positions are in its coordinates, the same ones m_badgeFrame uses.
        m_previewThumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A reused cell whose item has no image yet is a blank sheet, never the last item's picture.
    const QVariant image = description.value(kThumbnailImageKey);
    const QImage thumbnail = image.canConvert<QImage>() ? image.value<QImage>() : QImage();
    // Copies of one image share a cache key, so filling the cell again with the same picture
    // causes no repaint. Two null images compare equal as well.
    if (thumbnail.cacheKey() != m_previewThumbnail->image.cacheKey()) {
        m_previewThumbnail->image = thumbnail;
        m_previewThumbnail->update();
    }
    if (!m_dimmingView) {
        m_dimmingView = new JWPreviewCellVeil(cellView);
        m_dimmingView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!m_pageBadgeBackgroundBlurView) {
        m_pageBadgeBackgroundBlurView = new JWPreviewCellRoundedView(QColor(246, 246, 246, 220), cellView);
        m_pageBadgeBackgroundBlurView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pageBadgeBackgroundBlurView->resize(115, 30);
    }
    if (!m_pageBadgeBackgroundView) {
        m_pageBadgeBackgroundView = new JWPreviewCellRoundedView(Qt::transparent, cellView);
        m_pageBadgeBackgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pageBadgeBackgroundView->resize(115, 30);
    }
    // The order of the two calls matters: the light background goes above the page and the veil,
    // then the container with the mark and the text goes above that background.
    m_pageBadgeBackgroundBlurView->raise();
    m_pageBadgeBackgroundView->raise();

    if (m_checkmarkImage) {
        m_checkmarkImage->hide();
        delete m_checkmarkImage;
    }
    if (showRangeSelection) {
        // A child of the container, not of the cell view, so its geometry is relative to the badge
        // and it moves along with it.
        m_checkmarkImage = new JWPreviewCellCheckmark(m_pageBadgeBackgroundView);
        m_checkmarkImage->setGeometry(0, 0, int(kCheckmarkSize), int(kCheckmarkSize));
        m_checkmarkImage->show();
    }

    const QString text = description.value(kPageBadgeKey).toString();
    const QFontMetricsF metrics(badgeFont());
    m_textSize = QSizeF(metrics.horizontalAdvance(text), metrics.height());
    // Centres the text in the badge, rounded down the page to a whole point: a text 17 high gives
    // 6.5 and so 7. A text taller than the badge starts at 0 instead of above it.
    m_textTop = std::max(0.0, std::ceil((kBadgeHeight - m_textSize.height()) / 2));

    delete m_pageBadge;
    m_pageBadge = new QLabel(m_pageBadgeBackgroundView);
    m_pageBadge->setFont(badgeFont());
    m_pageBadge->setAlignment(Qt::AlignCenter);
    m_pageBadge->setAttribute(Qt::WA_TranslucentBackground);
    m_pageBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pageBadge->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_pageBadge->setText(text);
    // A child added to a parent that is already on screen stays hidden until it is shown, and a
    // reused cell may be on screen.
    m_pageBadge->show();

    // From here on the item's own value replaces the argument, which only decided whether a mark
    // was made. A mark made for an item that says false is hidden by
    // updatePageLabelViewConstraints, so this has to be set before the two calls below.
    m_showRangeSelection = description.value(kShowRangeSelectionKey).toBool();
    m_pageIndex = description.value(kPageIndexKey).toLongLong();
    updateViewInRange();
    updatePageLabelViewConstraints();
}

// Takes effect at once; the second argument is ignored.
void JWPrintPreviewCell::setInRange(bool inRange, bool)
{
    m_isInRange = inRange;
    updateViewInRange();
}

void JWPrintPreviewCell::updateViewInRange()
{
    if (m_dimmingView) {
        // A page is dimmed only when ranges are being chosen and it lies outside them. Without
        // range selection it stays clear whatever m_isInRange says.
        m_dimmingView->alpha = m_isInRange ? 0.0 : (m_showRangeSelection ? 0.5 : 0.0);
        m_dimmingView->update();
    }
    if (m_showRangeSelection && m_checkmarkImage) {
        m_checkmarkImage->symbol = m_isInRange ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        m_checkmarkImage->update();
    }
}

void JWPrintPreviewCell::updatePageLabelViewConstraints()
{
    if (m_checkmarkImage)
        m_checkmarkImage->setVisible(m_showRangeSelection);
    // Where the label starts inside the badge. viewDidLayout works out its inset from the same
    // flag with the same two numbers, so a change to one needs the other.
    m_pageBadgeLeadingConstant = m_showRangeSelection ? 20 : 10;
    viewDidLayout();
}

QRect JWPrintPreviewCell::pageFrame() const
{
    return m_previewThumbnail ? m_previewThumbnail->geometry() : QRect();
}

// Places everything from the view's current size. It can run before addPageLabelAndImageView has
// made the subviews, or when only some of them exist, so each is tested on its own.
void JWPrintPreviewCell::viewDidLayout()
{
    QWidget *cellView = viewIfLoaded();
    if (!cellView)
        return;
    // In a cell of 120 by 160 the badge, its inset and the gap take 30 + 14 + 4 = 48 points,
    // leaving a page 112 high. A cell lower than 48 gets a page of height 0, not a negative one.
    const QRect whole(QPoint(0, 0), cellView->size());
    // The page stands above its badge, so the badge never hides the bottom of the document
    // (its footer, its page numbers).
    const QRect page(0, 0, whole.width(), std::max(0, int(whole.height() - kBadgeBottomInset - kBadgeHeight - kBadgeGap)));
    if (m_previewThumbnail)
        m_previewThumbnail->setGeometry(page);
    if (m_dimmingView)
        m_dimmingView->setGeometry(page);
    // The badge: tw + 40 wide without membership, tw + 50 with it, centred, 14 points above the
    // bottom edge.
    const double inset = m_showRangeSelection ? 20 : 10;
    const double width = inset + m_textSize.width() + 30;
    // For a text 40 wide in a cell of 120 by 160 with membership shown, the width is 20 + 40 + 30
    // = 90 and the frame starts at x = 15, y = 116, four points below the page.
    m_badgeFrame = QRectF((whole.width() - width) / 2, whole.height() - kBadgeBottomInset - kBadgeHeight, width, kBadgeHeight);
    // Rounds outwards to whole pixels, so the badge is never narrower than computed: x from 19.5
    // to 100.5 becomes 19 to 101. The exact frame is kept for the hit test.
    const QRect badge = m_badgeFrame.toAlignedRect();
    if (m_pageBadgeBackgroundBlurView)
        m_pageBadgeBackgroundBlurView->setGeometry(badge);
    if (m_pageBadgeBackgroundView)
        m_pageBadgeBackgroundView->setGeometry(badge);
    if (m_checkmarkImage)
        m_checkmarkImage->setGeometry(0, int(kBadgeHeight - kCheckmarkSize), int(kCheckmarkSize), int(kCheckmarkSize));
    // The label is 20 wider than its text, which is centred in it. With membership it starts at
    // 20, so the text itself begins at 30, just where the mark ends.
    if (m_pageBadge)
        m_pageBadge->setGeometry(QRectF(m_pageBadgeLeadingConstant, m_textTop, m_textSize.width() + 20,
                                        m_textSize.height()).toAlignedRect());
}

// Sorts a left press into one of three: a click on the badge while ranges are chosen, a
// Control-click that opens the menu at once, or the start of a possible long click.
void JWPrintPreviewCell::mouseDown(QMouseEvent *event)
{
    if (m_showRangeSelection) {
        const QPointF location = event->position();
        if (m_badgeFrame.adjusted(-kBadgeHitMargin, -kBadgeHitMargin, kBadgeHitMargin, kBadgeHitMargin).contains(location)) {
            // A veiled page is out of range: the click adds it; otherwise it skips it.
            postRangeChange(std::ceil(dimmingAlpha()) > 0);
            // Leaving here keeps a press on the badge from also starting the long-click timer, so
            // holding it down opens no menu.
            return;
        }
    }
    // A timer left from an earlier press is stopped first, so that one press cannot open the menu
    // on behalf of another.
    if (m_longClickTimer) {
        m_longClickTimer->stop();
        m_longClickTimer->deleteLater();
    }
    if (event->modifiers() & Qt::ControlModifier) {
        showPageRangeContextMenu(event);
        return;
    }
    // Qt's event lives only as long as its handler, while the timer fires 500 milliseconds later,
    // so the menu is given a clone that the lambda holds.
    const JWThumbnailContextMenuEvent copy(static_cast<QMouseEvent *>(event->clone()));
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kLongClickMilliseconds);
    QPointer<JWPrintPreviewCell> weakSelf(this);
    connect(timer, &QTimer::timeout, this, [weakSelf, copy, timer] {
        // The timer is still emitting its signal here, so it is left for the event loop to delete.
        timer->deleteLater();
        if (weakSelf)
            weakSelf->showPageRangeContextMenu(copy.get());
    });
    m_longClickTimer = timer;
    timer->start();
}

// A release before the 500 milliseconds are over cancels the long click, and the press then posts
// nothing.
void JWPrintPreviewCell::mouseUp(QMouseEvent *)
{
    if (m_longClickTimer) {
        m_longClickTimer->stop();
        m_longClickTimer->deleteLater();
        m_longClickTimer = nullptr;
    }
}

void JWPrintPreviewCell::rightMouseDown(QMouseEvent *event)
{
    showPageRangeContextMenu(event);
}

// Only posts the request; showing the menu is left to whoever observes the notification. Without
// an event its key is left out, but the window's key is always there, with a null object when no
// view is loaded. The event is cloned again so that the dictionary does not depend on the caller's
// event.
void JWPrintPreviewCell::showPageRangeContextMenu(const QMouseEvent *event)
{
    QWidget *cellView = viewIfLoaded();
    QVariantMap info;
    if (event)
        info.insert(kJWThumbnailContextMenuEventKey,
                    QVariant::fromValue(JWThumbnailContextMenuEvent(static_cast<QMouseEvent *>(event->clone()))));
    info.insert(kJWPrintPanelKey, QVariant::fromValue<QObject *>(cellView ? cellView->window() : nullptr));
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintPageShowContextMenuActionNotification, this, info);
}

// Asks for the change without making it: the cell's own state, veil and mark stay as they are
// until setInRange is called. From mouseDown, a veil of 0.5 rounds up to 1 and gives true, and one
// of 0 gives false.
void JWPrintPreviewCell::postRangeChange(bool add)
{
    QWidget *cellView = viewIfLoaded();
    const QVariantMap info{
        {kJWPreviewCellInRangeKey, add},
        {kJWPrintPanelKey, QVariant::fromValue<QObject *>(cellView ? cellView->window() : nullptr)},
    };
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintPageRangeChangeActionNotification, this, info);
}

QImage JWPrintPreviewCell::thumbnailImage() const
{
    return m_previewThumbnail ? m_previewThumbnail->image : QImage();
}

double JWPrintPreviewCell::dimmingAlpha() const
{
    return m_dimmingView ? m_dimmingView->alpha : 0.0;
}

bool JWPrintPreviewCell::checkmarkVisible() const
{
    // Tests the mark's own hidden flag and not isVisible(), which would also be false while the
    // window around it is not shown.
    return m_checkmarkImage && !m_checkmarkImage->isHidden();
}

QString JWPrintPreviewCell::checkmarkSymbolName() const
{
    // A null string means there is no mark at all, as opposed to "circle" for a page out of range.
    return m_checkmarkImage ? m_checkmarkImage->symbol : QString();
}

QString JWPrintPreviewCell::pageBadgeText() const
{
    return m_pageBadge ? m_pageBadge->text() : QString();
}

bool JWPrintPreviewCell::longClickPending() const
{
    // Turns false once the timer has fired or a release has stopped it.
    return m_longClickTimer && m_longClickTimer->isActive();
}
