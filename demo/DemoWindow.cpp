/*
 * Lists the scheduler's queues in a table and lets the user run the page-setup sheet and the print
 * panel, then delivers the resulting job. Both sheets work on the one print info the window holds,
 * so the paper chosen in Page Setup is there when a job is laid out. Calls that may wait on the
 * scheduler run on worker threads and bring plain values back to the main thread, where the
 * widgets are touched. A print run goes from openPrintPanel through the sheet's callback to
 * deliverJob, whose closing text reaches the caller's `ended`.
 */
#include "DemoWindow.h"

#include "DemoAccessory.h"
#include "DemoDocument.h"

#include "model/HXPrinterWrapper.h"
#include "panel/JWPageSetupController.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelEntryPoints.h"
#include "platform/hx/HXHandover.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWJobOutcome.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWTicket.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
// The options a document application offers: copies, page range, paper, orientation and scale.
constexpr uint32_t kDemoPanelFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x80;

// The tests are independent, so one queue can carry several words, such as "driverless, default";
// a queue that matches none gets an empty cell.
QString kindsOf(JWPrinter p)
{
    QStringList kinds;
    if (JWPrinterIsWiskel(p))
        kinds << QStringLiteral("driverless");
    if (JWPrinterIsClass(p))
        kinds << QStringLiteral("class");
    if (JWPrinterIsFax(p))
        kinds << QStringLiteral("fax");
    if (JWPrinterIsRemote(p))
        kinds << QStringLiteral("remote");
    if (JWPrinterIsDefault(p))
        kinds << QStringLiteral("default");
    return kinds.join(QStringLiteral(", "));
}

// A missing printer-state converts to 0 and so reads "unknown", the same as a failed query.
QString stateOf(JWPrinter p)
{
    QVariantMap state;
    if (JWPrinterCopyState(p, &state) != kJWNoErr)
        return QStringLiteral("unknown");
    switch (state.value(QStringLiteral("printer-state")).toInt()) {
    case 3: return QStringLiteral("idle");
    case 4: return QStringLiteral("printing");
    case 5: return QStringLiteral("stopped");
    default: return QStringLiteral("unknown");
    }
}
} // namespace

// The table starts empty: the constructor asks the scheduler nothing, and the rows appear after
// the owner calls reloadPrinters().
DemoWindow::DemoWindow(const QString &systemDescription, QWidget *parent)
    : QWidget(parent), m_printInfo(HXPrintInfo::create())
{
    setWindowTitle(QStringLiteral("Fendrel demo"));
    auto *layout = new QVBoxLayout(this);
    // The label is rich text because of its bold tag, so the description is escaped to keep a "<"
    // or "&" in it from being read as markup.
    layout->addWidget(new QLabel(QStringLiteral("<b>Printers</b> — %1").arg(systemDescription.toHtmlEscaped())));
    m_printers = new QTableWidget(0, 5, this);
    m_printers->setHorizontalHeaderLabels({QStringLiteral("Queue"), QStringLiteral("Location"),
                                           QStringLiteral("Make and model"), QStringLiteral("Kind"),
                                           QStringLiteral("State")});
    m_printers->horizontalHeader()->setStretchLastSection(true);
    m_printers->verticalHeader()->hide();
    m_printers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_printers);

    auto *buttons = new QHBoxLayout;
    auto *reload = new QPushButton(QStringLiteral("Reload"), this);
    connect(reload, &QPushButton::clicked, this, [this] { reloadPrinters(); });
    auto *pageSetup = new QPushButton(QStringLiteral("Page Setup..."), this);
    connect(pageSetup, &QPushButton::clicked, this, [this] { openPageSetup(); });
    auto *print = new QPushButton(QStringLiteral("Print..."), this);
    // The code is ignored because the result text already covers both a cancelled and a delivered
    // job. m_status is created further down, which is fine since the lambda runs on a click, after
    // the constructor.
    connect(print, &QPushButton::clicked, this, [this] {
        openPrintPanel([this](int, const QString &result) { m_status->setText(result); });
    });
    buttons->addWidget(reload);
    buttons->addStretch();
    buttons->addWidget(pageSetup);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    resize(900, 640);
}

// Defined here because the header merely forward-declares the types its unique_ptr members hold,
// and deleting them needs the full types.
DemoWindow::~DemoWindow() = default;

void DemoWindow::reloadPrinters(std::function<void(int count)> shown)
{
    // The scheduler may be across a network, or hung: it is asked on the printing library's
    // workers, as the panel asks it, and the window shows the queues when the answer comes.
    QPointer<DemoWindow> self(this);
    JWRunNetworkWork([self, shown] {
        QList<JWPrinter> list;
        const JWStatus status = JWServerCreatePrinterList(nullptr, &list);
        QList<QStringList> rows;
        // Each printer is reduced to strings and released on the worker, so no printer object
        // crosses to the main thread. The order of the cells must match the column headers set in
        // the constructor.
        for (JWPrinter p : std::as_const(list)) {
            rows << QStringList{JWPrinterGetID(p), JWPrinterGetLocation(p), JWPrinterGetMakeAndModelName(p),
                                kindsOf(p), stateOf(p)};
            JWRelease(p);
        }
        // Posted to the application object, not the window, because the window may be destroyed
        // while the worker runs. The QPointer is tested on the main thread, where the window also
        // lives, so it cannot vanish between the test and the use.
        QMetaObject::invokeMethod(qApp, hxHandedOver([self, shown, status, rows] {
            if (!self)
                return;
            self->showPrinters(status, rows);
            // Runs after a failed query too, with the count of whatever was listed; the failure
            // itself shows in the status line.
            if (shown)
                shown(int(rows.size()));
        }), Qt::QueuedConnection);
    });
}

// The table is cleared before the status is looked at, so a failed query leaves it empty instead
// of showing stale queues.
void DemoWindow::showPrinters(JWStatus status, const QList<QStringList> &rows)
{
    m_printers->setRowCount(0);
    if (status != kJWNoErr) {
        m_status->setText(QStringLiteral("The scheduler could not be asked (status %1).").arg(status));
        return;
    }
    for (const QStringList &cells : rows) {
        const int row = m_printers->rowCount();
        m_printers->insertRow(row);
        // The table takes ownership of the items; clearing the rows on the next reload deletes
        // them.
        for (int c = 0; c < cells.size(); ++c)
            m_printers->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    m_printers->resizeColumnsToContents();
    m_status->setText(QStringLiteral("%1 queue(s).").arg(rows.size()));
}

// `done` means that the attempt is over, not that the default changed: it also runs when the queue
// name gives no printer, so a caller waiting for it is not held up. It is skipped if the window is
// gone by then.
void DemoWindow::makeDefaultPrinter(const QString &queue, std::function<void()> done)
{
    QPointer<DemoWindow> self(this);
    JWRunNetworkWork([self, queue, done] {
        if (JWPrinter p = JWPrinterCreateFromPrinterID(queue)) {
            JWPrinterSetDefault(p);
            JWRelease(p);
        }
        QMetaObject::invokeMethod(qApp, hxHandedOver([self, done] {
            if (self && done)
                done();
        }), Qt::QueuedConnection);
    });
}

QString DemoWindow::report() const
{
    QStringList lines;
    for (int r = 0; r < m_printers->rowCount(); ++r) {
        QStringList cells;
        // A cell without an item becomes an empty string, which keeps the later columns in their
        // places.
        for (int c = 0; c < m_printers->columnCount(); ++c)
            cells << (m_printers->item(r, c) ? m_printers->item(r, c)->text() : QString());
        lines << cells.join(QStringLiteral(" | "));
    }
    lines << m_status->text();
    return lines.join(QLatin1Char('\n'));
}

// Also answers null while an earlier panel is still held, in which case `ended` is not called.
JWPrintPanelController *DemoWindow::openPrintPanel(std::function<void(int, const QString &)> ended)
{
    if (m_panel)
        return nullptr; // one panel at a time, as in any application
    m_panel.reset(JWPrepareTrellisPrintPanelPrivate(m_printInfo.get(), kDemoPanelFlags,
                                                    DemoDocument::thumbnailCallbacks()));
    if (!m_panel) {
        m_status->setText(QStringLiteral("The print panel could not be opened."));
        return nullptr;
    }
    JWPrintPanelController *panel = m_panel.get();
    // The document's own options go in as an accessory before the panel's window loads.
    if (!m_accessory)
        m_accessory = std::make_unique<DemoAccessory>();
    // The panel gets a plain pointer while the window keeps ownership. The same accessory is
    // handed to each later panel, so it must outlive them.
    panel->setAccessoryControllers({m_accessory.get()});
    // The panel may still be running its own code when it calls this, so its deletion is queued,
    // not done on the spot. Until the event loop gets to it m_panel stays set and another
    // openPrintPanel() answers null.
    panel->beginSheet(this, [this, ended](int code) {
        // The panel has written everything into the print info; it can go now.
        QMetaObject::invokeMethod(this, [this] { m_panel.reset(); }, Qt::QueuedConnection);
        if (code != 1) {
            if (ended)
                ended(code, QStringLiteral("Printing was cancelled."));
            return;
        }
        // For a print, `ended` waits until delivery has finished, which can be long after the
        // sheet has closed.
        deliverJob([ended, code](const QString &result) {
            if (ended)
                ended(code, result);
        });
    });
    return panel;
}

HXWindowController *DemoWindow::openPageSetup(std::function<void(int)> ended)
{
    if (m_pageSetup)
        return nullptr;
    m_pageSetup.reset(JWPrivatePrepareTrellisPageSetupDialog(m_printInfo.get(), 0));
    // The cast gives null both for a failed creation and for a controller of another type, so one
    // test covers the two; the reset then lets a later attempt through the guard above.
    auto *sheet = qobject_cast<JWPageSetupController *>(m_pageSetup.get());
    if (!sheet) {
        m_pageSetup.reset();
        m_status->setText(QStringLiteral("The page-setup sheet could not be opened."));
        return nullptr;
    }
    sheet->beginSheet(this, [this, ended](int code) {
        QMetaObject::invokeMethod(this, [this] { m_pageSetup.reset(); }, Qt::QueuedConnection);
        const QSizeF paper = m_printInfo->paperSize();
        // The scaling factor is a fraction: 0.5 shows as "scale 50 %". The last percent sign has
        // no digit after it, so arg() leaves it alone.
        m_status->setText(code == 1 ? QStringLiteral("Page setup: %1 x %2 points, scale %3 %.")
                                          .arg(paper.width()).arg(paper.height()).arg(m_printInfo->scalingFactor() * 100)
                                    : QStringLiteral("Page setup cancelled."));
        if (ended)
            ended(code);
    });
    return m_pageSetup.get();
}

// The request is filled on the main thread from the print info, then copied into the worker, which
// therefore does not touch the print info while the user may open another sheet.
void DemoWindow::deliverJob(std::function<void(const QString &)> done)
{
    // Everything the panel chose is in the print info: the printer, the settings, the paper and
    // the destination. The application lays its document out on that paper and hands it on.
    JWDestinationRequest request;
    // Given a value up front because the status of the next call is not checked.
    uint16_t type = 1;
    JWSessionGetDestinationType(m_printInfo->JWPrintSession(), m_printInfo->JWPrintSettings(), &type);
    request.destinationType = type;
    JWSessionCopyDestinationFormat(m_printInfo->JWPrintSession(), m_printInfo->JWPrintSettings(), &request.destinationFormat);
    JWSessionCopyDestinationLocation(m_printInfo->JWPrintSession(), m_printInfo->JWPrintSettings(), &request.destinationURL);
    // The panel has let go of its printer object by now; the session keeps the printer.
    JWPrinter printer = nullptr;
    if (JWSessionGetCurrentPrinter(m_printInfo->JWPrintSession(), &printer) == kJWNoErr && printer)
        request.queueName = JWPrinterGetID(printer);
    // Must come before writePDF below, which is passed these settings.
    JWTicketCreateDict(JWPrintSettingsGetTicket(m_printInfo->JWPrintSettings()), &request.printSettings);
    request.jobContext.jobName = QStringLiteral("Fendrel demo document");
    const QSizeF paper = m_printInfo->paperSize();
    request.openInViewer = type == 4; // the desktop's own PDF application shows it
    // The writer gets the paper upright plus a landscape flag: 842 x 595 is passed as 595 x 842
    // with true, while 595 x 842 goes unchanged with false.
    request.documentPath = DemoDocument::writePDF(paper.width() > paper.height() ? paper.transposed() : paper,
                                                  paper.width() > paper.height(), request.printSettings);
    QPointer<DemoWindow> self(this);
    using Delivered = std::pair<JWDestinationResult, JWJobOutcome>;
    // Saving the document and waiting for the job's outcome can both block, hence the worker. The
    // outcome is asked for only with a positive job number; otherwise it keeps its default value.
    auto future = QtConcurrent::run([request] {
        Delivered delivered;
        JWSaveDocumentForDestination(request, &delivered.first);
        // A job the scheduler took may still be held, cancelled or aborted by its printer: the
        // status line tells what became of it, as the scheduler has it.
        if (delivered.first.status == kJWNoErr && delivered.first.jobID > 0)
            JWJobWaitForOutcome(delivered.first.jobID, 60000, &delivered.second);
        return delivered;
    });
    // A child of the window: if the window goes first, the watcher goes with it and `done` is not
    // called.
    auto *watcher = new QFutureWatcher<Delivered>(this);
    connect(watcher, &QFutureWatcher<Delivered>::finished, this, [watcher, request, done] {
        const JWDestinationResult r = watcher->result().first;
        const JWJobOutcome outcome = watcher->result().second;
        // Deleted later because this runs inside the watcher's own signal.
        watcher->deleteLater();
        // Failure is tested first, since the output path matters only after success. Types 2 and 4
        // report a saved file, 5 a workflow item, and the rest describe the job by its queue and
        // number.
        QString text;
        if (r.status != kJWNoErr)
            text = QStringLiteral("The job could not be delivered (status %1): %2").arg(r.status).arg(r.message);
        else if (request.destinationType == 2 || request.destinationType == 4)
            text = QStringLiteral("Saved the document to %1").arg(r.outputPath);
        else if (request.destinationType == 5)
            text = QStringLiteral("Handed %1 to the workflow item %2").arg(r.outputPath, request.destinationURL.toLocalFile());
        else
            text = JWJobOutcomeDescription(request.queueName, r.jobID, outcome);
        // Called without a test for empty, so callers must pass a real function; openPrintPanel()
        // wraps its optional one for this.
        done(text);
    });
    // Set after the connection is made, so that a quickly finished future is not missed.
    watcher->setFuture(future);
}
