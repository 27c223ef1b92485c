// The page-setup sheet's Format For pop-up: "Any Printer" (the generic printer) and the printers
// that have a local queue, then "Devicery Settings...". It edits the print info's
// pageFormatPrinter, the printer the document is formatted for, and never the current printer;
// choosing a printer marks no PPD.
#pragma once

#include "JWPrinterSelectionController.h"

class JWFormatForSelectionController : public JWPrinterSelectionController {
    Q_OBJECT
public:
    explicit JWFormatForSelectionController(QObject *parent = nullptr);
    ~JWFormatForSelectionController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWFormatForSelection"); }

    // The base's list model and observations, then the page-format printer's observation.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void updatePrinterPopupMenu() override;
    // "Any Printer" for no or the generic printer, else the item of the page-format printer
    // object itself.
    void updateSelectedPrinter() override;
    void selectPrinter(QAction *item) override;
    // The printer's icon as it is: the sheet shows no state badges.
    QImage badgedPrinterImage(const std::shared_ptr<HXPrinterWrapper> &printer) override;
    std::shared_ptr<HXPrinterWrapper> currentPrinter();

private:
    QAction *addFormatPrinterItem(const std::shared_ptr<HXPrinterWrapper> &printer, const QString &title);

    HXObservationToken m_pageFormatPrinterToken;
};
