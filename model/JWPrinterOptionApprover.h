// What the print info asks of its current printer: approval of a changed printer option, and the
// printer's own defaults where the print settings hold nothing. The printer wrapper implements it
// (it derives from HXObject and from this) and stores itself in the print info under
// "JWCurrentPrinterKey"; HXPrintInfo::currentPrinterApprover() finds it there.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class HXPrintInfo;

class JWPrinterOptionApprover {
public:
    virtual ~JWPrinterOptionApprover() = default;

    // Whether the PPD option may take the choice (option and choice keywords). A PPD printer checks
    // its constraints and may run a conflict alert and write resolved options into printInfo's
    // print settings before it answers; a driverless printer approves at once.
    virtual bool willChangeOption(const QString &option, const QString &choice,
                                  const std::shared_ptr<HXPrintInfo> &printInfo) = 0;

    // The default choice of the PPD option "ColorModel"; a null string when there is none.
    virtual QString defaultColorOption() = 0;

    // The two-sided mode (JWDuplexMode) a fresh job starts with on this printer; writing the
    // matching duplex values into the print settings is part of the answer.
    virtual uint32_t defaultDuplexMode() = 0;

    // Whether the printer is a driverless network printer.
    virtual bool isWiskel() const = 0;
};
