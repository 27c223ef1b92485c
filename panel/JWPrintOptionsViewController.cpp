#include "JWPrintOptionsViewController.h"

#include "JWDisclosurePrintOptionController.h"
#include "JWPrintOptionController.h"
#include "JWPrintPanelScreenProvider.h"

#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXUserDefaults.h"

const QString kJWPrintingPanelSizeKey = QStringLiteral("JWPrintingPanelSize");

namespace {
// What the window grows by beyond the part of the pane that is hidden.
constexpr int kDisclosureGrowthMargin = 26;
} // namespace

JWPrintOptionsViewController::JWPrintOptionsViewController(QObject *parent) : HXViewController(parent)
{
    bindOutlet(QStringLiteral("printOptionsScrollView"), &m_scrollView);
    bindOutlet(QStringLiteral("printOptionsStackView"), &m_stackView);
}

// Observations end with their token.
JWPrintOptionsViewController::~JWPrintOptionsViewController() = default;

void JWPrintOptionsViewController::awakeFromInterface()
{
    // The column moves into the panel's window after waking, so the window is compared when a
    // notice arrives rather than fixed now.
    QPointer<JWPrintOptionsViewController> self(this);
    m_disclosedObservation = HXNotificationCenter::defaultCenter().addObserver(
        kJWPrintOptionDisclosedNotification, nullptr, [self](const HXNotification &n) {
            if (!self)
                return;
            QWidget *v = self->viewIfLoaded();
            if (!v || !n.object || n.object != static_cast<const void *>(v->window()))
                return;
            self->printOptionDisclosedNotification(n.userInfo.value(kJWPrintOptionDisclosedKey).value<QObject *>());
        });
}

void JWPrintOptionsViewController::printOptionDisclosedNotification(QObject *pane)
{
    QPointer<JWDisclosurePrintOptionController> opened = qobject_cast<JWDisclosurePrintOptionController *>(pane);
    if (!opened)
        return;
    QPointer<JWPrintOptionsViewController> self(this);
    // After the pane's own layout change: never in the middle of the click that opened it.
    hxDispatchMain(this, [self, opened] {
        if (self && opened)
            self->printOptionDisclosed(opened);
    });
}

void JWPrintOptionsViewController::printOptionDisclosed(JWDisclosurePrintOptionController *pane)
{
    namespace Frame = JWPrintPanelWindowFrame;
    // A size the user saved stays in force.
    if (HXUserDefaults::standardUserDefaults().objectForKey(kJWPrintingPanelSizeKey).isValid())
        return;
    QWidget *clip = printOptionsClipView();
    QWidget *paneView = pane ? pane->viewIfLoaded() : nullptr;
    if (!m_stackView || !clip || !paneView)
        return;
    Frame::flushPendingLayouts();
    // The column shows everything already.
    if (m_stackView->height() <= Frame::visibleHeight(clip))
        return;
    const int growth = paneView->height() - Frame::visibleHeight(paneView) + kDisclosureGrowthMargin;
    if (growth <= 0)
        return;
    QWidget *view = viewIfLoaded();
    QWidget *window = view ? view->window() : nullptr;
    if (!window || window == view)
        return;

    const QRect frame = Frame::frame(window);
    // The content grows by the growth; the frame by what that makes of it.
    const int delta = (window->geometry().height() + growth + Frame::decorationSize(window).height()) - frame.height();
    if (delta == 0)
        return;
    // The top edge stays; the bottom edge moves down, but not past the screen's visible area.
    QRect grown = frame;
    grown.setHeight(frame.height() + delta);
    const QRect visible = JWPrintPanelScreenProvider::visibleFrame(window);
    const int visibleBottom = visible.y() + visible.height();
    if (!visible.isEmpty() && grown.y() + grown.height() > visibleBottom)
        grown.setHeight(qMax(0, visibleBottom - grown.y()));
    Frame::setFrame(window, grown);
}
