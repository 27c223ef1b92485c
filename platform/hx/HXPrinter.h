// The toolkit's printer: a named printer object that carries the printing library's printer.
// Shared through std::shared_ptr; the library printer is retained for the object's life.
#pragma once

#include "printing/JWTypes.h"

#include <QString>
#include <memory>

class HXPrinter {
    struct Passkey {};

public:
    // The toolkit printer of a library printer; null for NULL.
    static std::shared_ptr<HXPrinter> _printerForPrinter(JWPrinter printer);

    HXPrinter(Passkey, JWPrinter printer);
    ~HXPrinter();
    HXPrinter(const HXPrinter &) = delete;
    HXPrinter &operator=(const HXPrinter &) = delete;

    // The library printer, borrowed (valid as long as this object).
    JWPrinter _printer() const { return m_printer; }
    // The printer's human name (the queue's description, else its identifier).
    QString name() const;

private:
    JWPrinter m_printer;
};
