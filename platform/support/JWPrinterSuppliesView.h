// The supply-level view: one row per supply (ink, toner, waste) of a printer, its name and a
// level bar in the supply's colour, from the ink checker's levels dictionary (JWInkChecker.h).
#pragma once

#include "hx/HXAttributedString.h"
#include "printing/JWBase.h"
#include "printing/JWTypes.h"

#include <QVariantMap>
#include <QWidget>

class QGridLayout;

class JWPrinterSuppliesView : public QWidget {
    Q_OBJECT
public:
    explicit JWPrinterSuppliesView(QWidget *parent = nullptr);
    ~JWPrinterSuppliesView() override;

    // The printer the levels belong to (retained).
    void setPrinter(JWPrinter printer);
    JWPrinter printer() const { return m_printer.get(); }
    // The levels dictionary; the rows are rebuilt from its "supplies" entries.
    void setSuppliesInfo(const QVariantMap &info);
    QVariantMap suppliesInfo() const { return m_info; }

    // What the levels mean, for the text under the view.
    HXAttributedString disclaimerSuppliesString() const;

    // One shown row, for readers that check what the view says.
    struct Row {
        QString name;
        int level;      // 0-100; -1 and below: unknown
        QString color;  // "#RRGGBB", or "none"
        QString type;
        bool low;       // at or under its low level
    };
    QList<Row> rows() const { return m_rows; }

private:
    void rebuild();

    JWRef<JWOpaquePrinter> m_printer;
    QVariantMap m_info;
    QList<Row> m_rows;
    QGridLayout *m_grid;
};

// A new supply-level view (owned by the caller until it is placed in a parent).
JWPrinterSuppliesView *JWCreatePrinterSupplyViewPrivate();
