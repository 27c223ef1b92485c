/*
 * Holds what the option panes share: the print info, the title and summary labels, and the link
 * from row views back to their pane. Both constructors bind the labels' outlets. Waking claims the
 * rows, whose clicks then arrive at doClickAction, and setPrintInfo makes update notices call
 * doUpdate. The base versions of those two do nothing, so a pane overrides what it needs.
 */
#include "JWPrintOptionController.h"

#include "JWPrintOptionItemViewController.h"
#include "JWPrintOptionView.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

const QString kJWPrintOptionsNeedsUpdateNotification = QStringLiteral("JWPrintOptionsNeedsUpdateNotification");
const QString kJWPrintOptionDisclosedNotification = QStringLiteral("JWPrintOptionDisclosedNotification");
const QString kJWPrintOptionDisclosedKey = QStringLiteral("JWPrintOptionDisclosedKey");

JWPrintOptionController::JWPrintOptionController(QObject *parent) : HXViewController(parent)
{
    bindBaseOutlets();
}

JWPrintOptionController::JWPrintOptionController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : HXViewController(interfaceName, bundle, parent)
{
    bindBaseOutlets();
}

// The notification registrations end with their tokens: the pane is off the default centre here.
JWPrintOptionController::~JWPrintOptionController() = default;

void JWPrintOptionController::bindBaseOutlets()
{
    bindOutlet(QStringLiteral("titleTextField"), &m_titleTextField);
    bindOutlet(QStringLiteral("summaryTextField"), &m_summaryTextField);
}

bool JWPrintOptionController::shouldBeShown()
{
    return true;
}

bool JWPrintOptionController::shouldAllowPrint()
{
    return true;
}

void JWPrintOptionController::addOptionSummaryInfo(JWPrintOptionItemViewController *row, QString &summary)
{
    if (!row)
        return;
    JWAppendToSummaryString(row->summary(), summary);
}

void JWPrintOptionController::doClickAction(JWPrintOptionView *)
{
}

void JWPrintOptionController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Stored before the null test, so a null argument clears the pane's print info and subscribes
    // nothing.
    m_printInfo = printInfo;
    if (!printInfo)
        return;
    QPointer<JWPrintOptionController> self(this);
    // Only notices posted with this print info as object arrive, and the virtual call runs the
    // subclass's doUpdate.
    m_notifications.push_back(HXNotificationCenter::defaultCenter().addObserver(
        kJWPrintOptionsNeedsUpdateNotification, printInfo.get(), [self](const HXNotification &) {
            if (self)
                self->doUpdate();
        }));
}

void JWPrintOptionController::doUpdate()
{
}

QString JWPrintOptionController::titleText() const
{
    return m_titleTextField ? m_titleTextField->text() : QString();
}

void JWPrintOptionController::awakeFromInterface()
{
    // Inner controllers woke first and claimed their own rows; the rest belong to this pane.
    if (QWidget *v = viewIfLoaded()) {
        QList<JWPrintOptionView *> rows = v->findChildren<JWPrintOptionView *>();
        // findChildren returns descendants only, so a pane whose own view is a row has to add it
        // here.
        if (auto *self = qobject_cast<JWPrintOptionView *>(v))
            rows.prepend(self);
        // Replacing a controller already set would send an inner row's clicks to the outer pane.
        for (JWPrintOptionView *row : rows)
            if (!row->printOptionController())
                row->setPrintOptionController(this);
    }
}

void JWPrintOptionController::showOutOfRangeAlert(const QString &message, std::function<void()> correction)
{
    // A call made while an alert is up is dropped together with its correction.
    if (m_showingOutOfRangeAlert)
        return;
    m_showingOutOfRangeAlert = true;
    QPointer<JWPrintOptionController> self(this);
    ShowAlert(view() ? view()->window() : nullptr, jwGetLocalizedString(message),
              jwGetLocalizedString(QStringLiteral("Resetting to valid value.")),
              [self, correction = std::move(correction)](int) {
                  if (!self)
                      return;
                  // Cleared before correction runs, so a check that correction sets off can show a
                  // new alert.
                  self->m_showingOutOfRangeAlert = false;
                  if (correction)
                      correction();
              });
}
