#include "DemoWindow.h"

#include "platform/printing/JWPrinter.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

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
    layout->addWidget(m_printers);
    auto *reload = new QPushButton(QStringLiteral("Reload"), this);
    connect(reload, &QPushButton::clicked, this, [this] { reloadPrinters(); });
    layout->addWidget(reload, 0, Qt::AlignRight);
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
