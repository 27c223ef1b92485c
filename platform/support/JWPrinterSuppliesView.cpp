/*
 * Shows supply levels as a grid built from a dictionary. setSuppliesInfo stores the dictionary and
 * calls rebuild, which turns each "supplies" entry into a Row record, a name label, a painted bar
 * and, for a low supply, a warning label. Everything is discarded and made anew each time, so the
 * records and the widgets stay in step. The disclaimer text reads the same stored dictionary,
 * while the printer is only kept and does not affect the rows.
 */
#include "JWPrinterSuppliesView.h"

#include "VarrowBundle.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPaintEvent>

namespace {

// A horizontal level bar: the filled part in the supply's colour, the rest empty; unknown levels
// show a hatched bar.
class LevelBar : public QWidget {
public:
    LevelBar(int level, const QString &color, QWidget *parent) : QWidget(parent), m_level(level)
    {
        // "#RRGGBB#RRGGBB" names several colorants of one supply: the first is drawn.
        const QString first = color.section(u'#', 1, 1);
        // The text before the first # is section 0, so "#00FFFF#FF00FF" gives "00FFFF". "none" has
        // no section 1 and comes out gray, as does text that is no valid colour.
        m_color = first.isEmpty() ? QColor(Qt::gray) : QColor(QStringLiteral("#") + first);
        if (!m_color.isValid())
            m_color = Qt::gray;
        setMinimumSize(120, 10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, 10}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel outline sharp and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(r, 3, 3);
        if (m_level < 0) {
            p.setBrush(QBrush(palette().color(QPalette::Mid), Qt::BDiagPattern));
            p.drawRoundedRect(r, 3, 3);
            return;
        }
        QRectF fill = r;
        // In a widget 160 wide the inset leaves 159, so level 50 fills 79.5; a level of 130 is
        // held to 100 and fills the bar.
        fill.setWidth(r.width() * qBound(0, m_level, 100) / 100.0);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(fill, 3, 3);
    }

private:
    int m_level;
    QColor m_color;
};

} // namespace

JWPrinterSuppliesView::JWPrinterSuppliesView(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("JWPrinterSuppliesView"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(4);
}

JWPrinterSuppliesView::~JWPrinterSuppliesView() = default;

void JWPrinterSuppliesView::setPrinter(JWPrinter printer)
{
    m_printer = JWRef<JWOpaquePrinter>::retained(printer);
}

void JWPrinterSuppliesView::setSuppliesInfo(const QVariantMap &info)
{
    m_info = info;
    rebuild();
}

void JWPrinterSuppliesView::rebuild()
{
    // takeAt hands over the layout item but leaves its widget alive under this view, so both are
    // deleted, until no item is left.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    const QVariantList supplies = m_info.value(QStringLiteral("supplies")).toList();
    int row = 0;
    for (const QVariant &v : supplies) {
        const QVariantMap s = v.toMap();
        Row r;
        r.name = s.value(QStringLiteral("name")).toString();
        // A missing level becomes -1, which the bar and the tooltip treat as unknown.
        r.level = s.value(QStringLiteral("level"), -1).toInt();
        r.color = s.value(QStringLiteral("color"), QStringLiteral("none")).toString();
        r.type = s.value(QStringLiteral("type")).toString();
        const int low = s.value(QStringLiteral("low-level"), -1).toInt();
        // Level 8 with a low level of 10 is low, and so is 10 itself. When either number is
        // unknown, no warning is given.
        r.low = r.level >= 0 && low >= 0 && r.level <= low;
        m_rows.append(r);
        auto *name = new QLabel(r.name, this);
        // The row number ties the object names together: supplyName0, supplyLevel0 and, only on a
        // low row, supplyLow0.
        name->setObjectName(QStringLiteral("supplyName%1").arg(row));
        auto *bar = new LevelBar(r.level, r.color, this);
        bar->setObjectName(QStringLiteral("supplyLevel%1").arg(row));
        bar->setToolTip(r.level >= 0 ? QStringLiteral("%1 %").arg(r.level)
                                     : VarrowLocalizedString(QStringLiteral("Level unknown")));
        m_grid->addWidget(name, row, 0);
        m_grid->addWidget(bar, row, 1);
        if (r.low) {
            auto *warn = new QLabel(VarrowLocalizedString(QStringLiteral("Low")), this);
            warn->setObjectName(QStringLiteral("supplyLow%1").arg(row));
            m_grid->addWidget(warn, row, 2);
        }
        ++row;
    }
    // The bar column takes the spare width, so names and warnings keep their natural size.
    m_grid->setColumnStretch(1, 1);
}

HXAttributedString JWPrinterSuppliesView::disclaimerSuppliesString() const
{
    QString text = VarrowLocalizedString(
        QStringLiteral("Supply levels are approximate and as the printer reports them."));
    // The printer's own message, when there is one, follows the fixed sentence after a space.
    const QString message = m_info.value(QStringLiteral("marker-message")).toString();
    if (!message.isEmpty())
        text += QStringLiteral(" ") + message;
    return HXAttributedString(text);
}

JWPrinterSuppliesView *JWCreatePrinterSupplyViewPrivate()
{
    return new JWPrinterSuppliesView;
}
