// The panel's window sizing (once when it first shows, again after the screens change) and
// its touch strip.
#include "JWPrintPanelController.h"

#include "JWPrintOptionsViewController.h"
#include "JWPrintPanelScreenProvider.h"
#include "JWPrintPreviewController.h"

#include "model/helpers/JWStripdeckUtilities.h"
#include "platform/hx/HXGeometry.h"
#include "platform/hx/HXStripdeck.h"
#include "platform/hx/HXUserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <cmath>

const QString kJWStripdeckCancelPrintButtonGroup = QStringLiteral("com.zelto.print.stripdeck.cancelPrintButtonGroup");
const QString kJWStripdeckPrintButton = QStringLiteral("com.zelto.print.stripdeck.printButtonItem");
const QString kJWStripdeckCancelButton = QStringLiteral("com.zelto.print.stripdeck.canelButtonItem");

namespace {
namespace Frame = JWPrintPanelWindowFrame;

// The room the sizing keeps below the standard options and the first application pane.
constexpr int kInitialSizeBottomRoom = 36;
// The share of the parent's content height (of the visible screen height for a modal panel)
// the panel is at least.
constexpr double kMinimumShareOfParent = 0.6667;

// Tells the panel each time its window shows and becomes key. Only the first time sizes it,
// unless the screens changed while it was hidden.
class WindowKeyWatcher : public QObject {
public:
    WindowKeyWatcher(JWPrintPanelController *panel, QObject *parent) : QObject(parent), m_panel(panel) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!m_panel)
            return false;
        if (event->type() == QEvent::Show)
            m_panel->windowWillOrderOnScreen();
        else if (event->type() == QEvent::WindowActivate)
            m_panel->windowDidOrderOnScreen();
        return false;
    }

private:
    QPointer<JWPrintPanelController> m_panel;
};
} // namespace

JWPrintOptionsViewController *JWPrintPanelController::printOptionsViewController() const
{
    return qobject_cast<JWPrintOptionsViewController *>(m_printOptionsViewController.data());
}

// Hands the column the views it is fitted to, starts watching the window and the screens, and
// makes the touch strip.
void JWPrintPanelController::prepareSizing()
{
    if (JWPrintOptionsViewController *column = printOptionsViewController()) {
        column->setStandardOptionsView(m_standardOptionsView);
        column->setFirstApplicationOptionView(m_firstApplicationOptionView);
    }

    if (QWidget *w = window()) {
        QPointer<QWidget> watchedWindow(w);
        auto *watcher = new WindowKeyWatcher(this, this);
        w->installEventFilter(watcher);
        QPointer<WindowKeyWatcher> guard(watcher);
        m_observations.push_back(HXObservationToken([guard, watchedWindow] {
            if (guard && watchedWindow)
                watchedWindow->removeEventFilter(guard);
            delete guard.data();
        }));
    }

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        auto connections = std::make_shared<QList<QMetaObject::Connection>>();
        QPointer<JWPrintPanelController> self(this);
        const auto watchScreen = [self, connections](QScreen *screen) {
            if (!screen)
                return;
            connections->append(QObject::connect(screen, &QScreen::availableGeometryChanged, self, [self] {
                if (self)
                    self->screensChangedNotification();
            }));
        };
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
        connections->append(QObject::connect(app, &QGuiApplication::screenAdded, this, [self, watchScreen](QScreen *s) {
            watchScreen(s);
            if (self)
                self->screensChangedNotification();
        }));
        connections->append(QObject::connect(app, &QGuiApplication::screenRemoved, this, [self](QScreen *) {
            if (self)
                self->screensChangedNotification();
        }));
        m_observations.push_back(HXObservationToken([connections] {
            for (const QMetaObject::Connection &c : std::as_const(*connections))
                QObject::disconnect(c);
        }));
    }

    delete m_stripdeck.data();
    m_stripdeck = makeStripdeck();
}

// The window is sized as it shows, before the system maps it: its first frame is painted at
// its size, and becoming key has nothing left to lay out or paint again.
void JWPrintPanelController::windowWillOrderOnScreen()
{
    setInitialPrintPanelSize();
}

void JWPrintPanelController::windowDidOrderOnScreen()
{
    // A window manager frames the window only once it is mapped: a frame that came since the
    // window was sized is fitted again.
    if (QWidget *w = window(); w && m_initialPrintPanelSizeSet && m_sizedDecoration
        && *m_sizedDecoration != Frame::decorationSize(w))
        m_initialPrintPanelSizeSet = false;
    m_sizedDecoration.reset();
    setInitialPrintPanelSize();
}

void JWPrintPanelController::screensChangedNotification()
{
    m_initialPrintPanelSizeSet = false;
    // Before the window has shown nothing is laid out yet: it is sized when it next shows.
    if (QWidget *w = window(); w && w->isVisible())
        setInitialPrintPanelSize();
}

void JWPrintPanelController::setInitialPrintPanelSize()
{
    if (m_initialPrintPanelSizeSet)
        return;
    m_initialPrintPanelSizeSet = true;
    QWidget *w = window();
    if (!w)
        return;
    Frame::flushPendingLayouts();
    if (!w->isActiveWindow())
        m_sizedDecoration = Frame::decorationSize(w);

    const QRect frame = Frame::frame(w);
    QWidget *parent = m_sheetParent ? m_sheetParent->window() : nullptr;
    const QRect visible = JWPrintPanelScreenProvider::visibleFrame(w);
    const int visibleHeight = visible.height();
    // The parent's title bar stays in view above a sheet.
    const int available = visibleHeight - Frame::titleBarHeight(parent);

    int width = frame.width();
    const int height = frame.height();
    if (!showingThumbnailPreview()) {
        // The column's width; the window's own layout may not go narrower than its contents.
        width = m_printOptionsView ? m_printOptionsView->width() : width;
        width = qMax(width, w->minimumSizeHint().width() + Frame::decorationSize(w).width());
        Frame::setFrame(w, QRect(frame.topLeft(), QSize(width, height)));
    }

    const auto heightOf = [](QWidget *v) { return v ? v->height() : 0; };
    const int needed = height + heightOf(m_standardOptionsView) + heightOf(m_firstApplicationOptionView) +
                       kInitialSizeBottomRoom - heightOf(m_printOptionsScrollView);
    int target = qMin(needed, available);

    if (visibleHeight > target)
        Frame::setMinimumFrameSize(w, QSize(width, target));
    Frame::setMaximumFrameSize(w, QSize(width, visibleHeight));

    const double lowerBound = kMinimumShareOfParent * (parent ? parent->geometry().height() : visibleHeight);
    target = qMax(int(std::ceil(lowerBound)), target);

    const QVariant saved = HXUserDefaults::standardUserDefaults().objectForKey(kJWPrintingPanelSizeKey);
    if (saved.isValid()) {
        // Only the height the user chose counts; the width stays the panel's.
        const double savedHeight = HXSizeFromString(saved.toString()).height();
        target = qMax(Frame::minimumFrameSize(w).height(), int(std::lround(savedHeight)));
    }
    target = qMin(target, available);

    if (visibleHeight <= target)
        return;
    const QRect current = Frame::frame(w);
    // A modal panel is centred in the visible area; a sheet stays where it hangs.
    const int y = parent ? current.y() : visible.y() + (visibleHeight - target) / 2;
    Frame::setFrame(w, QRect(current.x(), y, width, target));
    if (auto *preview = qobject_cast<JWPrintPreviewController *>(m_printPreviewController.data()))
        preview->reloadThumbnails();
}

HXStripdeck *JWPrintPanelController::makeStripdeck()
{
    auto *bar = new HXStripdeck(this);
    QPointer<JWPrintPanelController> self(this);
    bar->setDelegate(this, [self](HXStripdeck *b, const QString &identifier) -> HXStripdeckItem * {
        return self ? self->stripdeck(b, identifier) : nullptr;
    });
    bar->setDefaultItemIdentifiers({kJWStripdeckCancelPrintButtonGroup, HXStripdeckItemIdentifierOtherItemsProxy});
    bar->setPrincipalItemIdentifier(kJWStripdeckCancelPrintButtonGroup);
    return bar;
}

HXStripdeckItem *JWPrintPanelController::stripdeck(HXStripdeck *, const QString &identifier)
{
    if (identifier != kJWStripdeckCancelPrintButtonGroup)
        return nullptr;
    return JWStripdeckUtilities::cancelAndDefaultButtonGroup(kJWStripdeckCancelPrintButtonGroup, m_cancelButton, kJWStripdeckCancelButton, m_printButton, kJWStripdeckPrintButton);
}
