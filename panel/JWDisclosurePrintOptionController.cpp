/*
 * Opens and closes an option pane by moving its expanded view, wrapped in a holder widget, in and
 * out of the pane's box layout. Clicks and the initial closing go through showExpandedPrintOption,
 * which stores the state and then calls updateDisclosureViewConstraints. That method first takes
 * out what an earlier opening inserted and then builds the current state, so it can be called
 * repeatedly. Two flags are kept apart: m_disclosed is the present state, while m_wasDisclosed
 * remembers an earlier opening and limits the notification to the first one.
 */
#include "JWDisclosurePrintOptionController.h"

#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

#include <QBoxLayout>
#include <QSpacerItem>
#include <QToolButton>

namespace {
constexpr int kExpandedTopGap = 6;
constexpr int kExpandedLeadingInset = 12;
constexpr int kPaneBottomGap = 8;

// Whether layout (or a layout nested in it) holds w, directly or as an ancestor of w.
bool layoutItemHolds(QLayoutItem *item, QWidget *w)
{
    // A spacer is neither a widget nor a layout, so it falls through to false. Nested layouts are
    // searched recursively because a title row may be a bare layout.
    if (!item || !w)
        return false;
    if (QWidget *iw = item->widget())
        return iw == w || iw->isAncestorOf(w);
    if (QLayout *l = item->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (layoutItemHolds(l->itemAt(i), w))
                return true;
    }
    return false;
}
} // namespace

JWDisclosurePrintOptionController::JWDisclosurePrintOptionController(QObject *parent)
    : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("disclosureButton"), &m_disclosureButton);
    bindOutlet(QStringLiteral("expandedView"), &m_expandedView);
}

JWDisclosurePrintOptionController::JWDisclosurePrintOptionController(const QString &interfaceName, HXBundle *bundle,
                                                                     QObject *parent)
    : JWPrintOptionController(interfaceName, bundle, parent)
{
    // This constructor goes straight to the base's matching one and not through the constructor
    // above, so a new outlet has to be bound in both.
    bindOutlet(QStringLiteral("disclosureButton"), &m_disclosureButton);
    bindOutlet(QStringLiteral("expandedView"), &m_expandedView);
}

JWDisclosurePrintOptionController::~JWDisclosurePrintOptionController()
{
    // A closed pane keeps its expanded view out of the window: it is ours to free.
    if (m_expandedHolder && !m_expandedHolder->parent())
        delete m_expandedHolder.data();
    if (m_expandedView && !m_expandedView->parent())
        delete m_expandedView.data();
}

QString JWDisclosurePrintOptionController::defaultInterfaceName() const
{
    return QStringLiteral("ui/JWDisclosurePrintOption");
}

void JWDisclosurePrintOptionController::setExpandedView(QWidget *view)
{
    if (view == m_expandedView)
        return;
    m_expandedView = view;
    if (!view)
        return;
    if (m_disclosed) {
        updateDisclosureViewConstraints();
    } else {
        // Out of the pane until it opens.
        view->hide();
        // This makes the view a child of the holder but does not add it to the holder's layout;
        // the next opening does that.
        if (m_expandedHolder)
            view->setParent(m_expandedHolder);
    }
}

void JWDisclosurePrintOptionController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    // With no spacing of its own, the layout shows just the gaps set here: 6 points from the
    // spacer and 8 from the bottom margin.
    if (QBoxLayout *layout = paneLayout())
        layout->setSpacing(0);
    if (m_disclosureButton) {
        m_disclosureButton->setCheckable(true);
        // A button that names an action in hxAction gets no connection here; two routes to the
        // toggle would open and close the pane in one click.
        if (m_disclosureButton->property("hxAction").toString().isEmpty())
            connect(m_disclosureButton, &QAbstractButton::clicked, this,
                    [this] { disclosureButtonClicked(m_disclosureButton); });
    }
    // The expanded view waits out of the pane, in a holder that gives it its leading inset.
    if (m_expandedView) {
        // removeWidget does not change the parent, so until the first opening the view stays a
        // hidden child of its old parent.
        if (QWidget *v = viewIfLoaded(); v && v->layout())
            v->layout()->removeWidget(m_expandedView);
        m_expandedView->hide();
    }
    showExpandedPrintOption(false);
}

QBoxLayout *JWDisclosurePrintOptionController::paneLayout() const
{
    // The answer is null while no view is loaded or when its layout is not a box layout, so
    // callers have to test it.
    QWidget *v = viewIfLoaded();
    return v ? qobject_cast<QBoxLayout *>(v->layout()) : nullptr;
}

int JWDisclosurePrintOptionController::titleRowIndex() const
{
    QBoxLayout *layout = paneLayout();
    if (!layout)
        return -1;
    // The title field marks the row, or the disclosure button when there is no field. If neither
    // is found, the first item counts as the title row; an empty layout gives -1.
    QWidget *title = titleTextField() ? static_cast<QWidget *>(titleTextField())
                                      : static_cast<QWidget *>(m_disclosureButton.data());
    for (int i = 0; i < layout->count(); ++i)
        if (layoutItemHolds(layout->itemAt(i), title))
            return i;
    return layout->count() > 0 ? 0 : -1;
}

QWidget *JWDisclosurePrintOptionController::titleRowWidget() const
{
    QBoxLayout *layout = paneLayout();
    const int i = titleRowIndex();
    if (!layout || i < 0)
        return nullptr;
    // A row that is a nested layout has no widget of its own, so the title field stands for it.
    if (QWidget *w = layout->itemAt(i)->widget())
        return w;
    return titleTextField();
}

void JWDisclosurePrintOptionController::updateDisclosureViewConstraints()
{
    QBoxLayout *layout = paneLayout();
    if (!layout)
        return;
    QMargins margins = layout->contentsMargins();
    margins.setBottom(kPaneBottomGap);
    layout->setContentsMargins(margins);

    // Take the open state's items out first; they are put back below when open.
    if (m_openSpacer) {
        // removeItem gives the spacer back to the caller, so it must be deleted here.
        layout->removeItem(m_openSpacer);
        delete m_openSpacer;
        m_openSpacer = nullptr;
    }
    if (m_expandedHolder) {
        layout->removeWidget(m_expandedHolder);
        m_expandedHolder->hide();
        // Without a parent the holder no longer belongs to the pane; the next insertWidget adopts
        // it again, or the destructor frees it.
        m_expandedHolder->setParent(nullptr);
    }

    if (m_disclosed) {
        m_closedAnchor = nullptr;
        if (m_expandedView) {
            if (!m_expandedHolder) {
                m_expandedHolder = new QWidget;
                auto *holderLayout = new QHBoxLayout(m_expandedHolder);
                holderLayout->setContentsMargins(kExpandedLeadingInset, 0, 0, 0);
                holderLayout->setSpacing(0);
            }
            // Both tests are needed: a view set while the pane was closed can have the right
            // parent and still be absent from the layout.
            if (m_expandedView->parentWidget() != m_expandedHolder || m_expandedHolder->layout()->indexOf(m_expandedView) < 0) {
                m_expandedView->setParent(m_expandedHolder);
                m_expandedHolder->layout()->addWidget(m_expandedView);
            }
            m_expandedView->show();
            // With the title row at 0, the spacer goes to 1 and the holder to 2, which moves a
            // summary from 1 to 3.
            const int at = titleRowIndex() + 1;
            m_openSpacer = new QSpacerItem(0, kExpandedTopGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
            layout->insertItem(at, m_openSpacer);
            layout->insertWidget(at + 1, m_expandedHolder);
            // The holder was hidden explicitly on removal, and a layout does not show such a
            // widget by itself.
            m_expandedHolder->show();
        }
    } else {
        QLabel *summary = summaryTextField();
        const bool hasSummary = summary && !summary->text().isEmpty();
        // A hidden label takes no room in the layout, so an empty summary leaves no gap under the
        // title.
        if (summary)
            summary->setVisible(hasSummary);
        m_closedAnchor = hasSummary ? static_cast<QWidget *>(summary) : titleRowWidget();
    }
    // Cached sizes are dropped here, and updateGeometry tells the layout around the pane that its
    // height may have changed.
    layout->invalidate();
    if (QWidget *v = viewIfLoaded())
        v->updateGeometry();
}

void JWDisclosurePrintOptionController::showExpandedPrintOption(bool flag)
{
    // The state is stored first because the layout method below reads it.
    m_disclosed = flag;
    if (QLabel *summary = summaryTextField())
        summary->setVisible(!flag);
    if (flag)
        m_wasDisclosed = true;
    else if (m_expandedView)
        m_expandedView->hide();
    updateDisclosureViewConstraints();
    if (m_disclosureButton) {
        // A click has already flipped the checkable button; this ties it to the pane's state.
        // setChecked does not emit clicked, so the toggle is not entered again.
        m_disclosureButton->setChecked(flag);
        if (auto *arrow = qobject_cast<QToolButton *>(m_disclosureButton.data()); arrow && arrow->arrowType() != Qt::NoArrow)
            arrow->setArrowType(flag ? Qt::DownArrow : Qt::RightArrow);
    }
}

void JWDisclosurePrintOptionController::disclosureButtonClicked(QObject *)
{
    // showExpandedPrintOption sets m_wasDisclosed, so the old value must be read before the call.
    const bool wasOpenBefore = m_wasDisclosed;
    showExpandedPrintOption(!m_disclosed);
    if (!m_disclosed)
        return;
    if (!wasOpenBefore) {
        QWidget *v = viewIfLoaded();
        HXNotificationCenter::defaultCenter().postNotification(
            kJWPrintOptionDisclosedNotification, v ? v->window() : nullptr,
            {{kJWPrintOptionDisclosedKey, QVariant::fromValue<QObject *>(this)}});
    }
    if (auto info = printInfo())
        info->setDisclosedPrinterOptions(titleText());
}

void JWDisclosurePrintOptionController::setSummaryText(const QString &text)
{
    if (QLabel *summary = summaryTextField()) {
        summary->setText(text);
        // Text that becomes empty or stops being empty changes the summary's visibility and the
        // closed anchor. While the pane is open the summary is hidden, and the new text waits for
        // the next closing.
        if (!m_disclosed)
            updateDisclosureViewConstraints();
    }
}
