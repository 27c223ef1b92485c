#include "DemoWindow.h"

#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace {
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

DemoWindow::DemoWindow(const QString &systemDescription, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Fendrel demo"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b>Printers</b> — %1").arg(systemDescription.toHtmlEscaped()));
    layout->addWidget(title);
    m_printers = new QTableWidget(0, 5, this);
    m_printers->setHorizontalHeaderLabels({QStringLiteral("Queue"), QStringLiteral("Location"),
                                           QStringLiteral("Make and model"), QStringLiteral("Kind"),
                                           QStringLiteral("State")});
    m_printers->horizontalHeader()->setStretchLastSection(true);
    m_printers->verticalHeader()->hide();
    m_printers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_printers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_printers->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_printers);
    auto *buttons = new QHBoxLayout;
    auto *reload = new QPushButton(QStringLiteral("Reload"), this);
    connect(reload, &QPushButton::clicked, this, [this] { reloadPrinters(); });
    auto *print = new QPushButton(QStringLiteral("Print the document"), this);
    connect(print, &QPushButton::clicked, this, [this] {
        const QString queue = selectedQueue();
        if (queue.isEmpty()) {
            m_status->setText(QStringLiteral("Choose a printer first."));
            return;
        }
        printDocument(queue, [this, queue](int jobID, const QString &error) {
            m_status->setText(error.isEmpty() ? QStringLiteral("Job %1 sent to %2.").arg(jobID).arg(queue)
                                              : QStringLiteral("Printing to %1 failed: %2").arg(queue, error));
        });
    });
    buttons->addStretch();
    buttons->addWidget(reload);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    resize(820, 360);
}

int DemoWindow::reloadPrinters()
{
    QList<JWPrinter> list;
    const JWStatus status = JWServerCreatePrinterList(nullptr, &list);
    m_printers->setRowCount(0);
    if (status != kJWNoErr) {
        m_status->setText(QStringLiteral("The scheduler could not be asked (status %1).").arg(status));
        return 0;
    }
    for (JWPrinter p : list) {
        const int row = m_printers->rowCount();
        m_printers->insertRow(row);
        const QStringList cells{JWPrinterGetID(p), JWPrinterGetLocation(p), JWPrinterGetMakeAndModelName(p),
                                kindsOf(p), stateOf(p)};
        for (int c = 0; c < cells.size(); ++c)
            m_printers->setItem(row, c, new QTableWidgetItem(cells[c]));
        JWRelease(p);
    }
    m_printers->resizeColumnsToContents();
    m_status->setText(QStringLiteral("%1 queue(s).").arg(list.size()));
    return list.size();
}

QString DemoWindow::report() const
{
    QStringList lines;
    for (int r = 0; r < m_printers->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_printers->columnCount(); ++c)
            cells << (m_printers->item(r, c) ? m_printers->item(r, c)->text() : QString());
        lines << cells.join(QStringLiteral(" | "));
    }
    lines << m_status->text();
    return lines.join(QLatin1Char('\n'));
}

QString DemoWindow::selectedQueue() const
{
    const auto rows = m_printers->selectionModel()->selectedRows();
    if (rows.isEmpty() || !m_printers->item(rows.first().row(), 0))
        return QString();
    return m_printers->item(rows.first().row(), 0)->text();
}

namespace {
// The application's document: three pages that say which page they are.
QString writeDemoDocument()
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("fendrel-demo-document.pdf"));
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Fendrel demo document"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            writer.newPage();
        const QRect area = painter.viewport();
        painter.setPen(QPen(Qt::black, 20));
        painter.drawRect(area.adjusted(200, 200, -200, -200));
        QFont font = painter.font();
        font.setPointSize(96);
        painter.setFont(font);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
    }
    painter.end();
    return path;
}
} // namespace

void DemoWindow::printDocument(const QString &queue, std::function<void(int, const QString &)> done)
{
    if (m_documentPath.isEmpty())
        m_documentPath = writeDemoDocument();
    QVariantMap settings;
    settings.insert(kJWPrintSettingsCopiesKey, 1);
    JWJobAttributeContext context;
    context.jobName = QStringLiteral("Fendrel demo document");
    JWJobSubmitAsync(queue, m_documentPath, QStringLiteral("application/pdf"), settings, this,
                     [done](const JWJobSubmitResult &r) {
                         done(r.jobID, r.status == kJWNoErr ? QString() : (r.message.isEmpty() ? QStringLiteral("status %1").arg(r.status) : r.message));
                     },
                     context);
}
