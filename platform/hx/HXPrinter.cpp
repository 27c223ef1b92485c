/*
 * Wraps a library printer in a shared object that retains it on construction and releases it on
 * destruction, rejecting null up front.
 */
#include "HXPrinter.h"

#include "printing/JWPrinter.h"

std::shared_ptr<HXPrinter> HXPrinter::_printerForPrinter(JWPrinter printer)
{
    if (!printer)
        return nullptr;
    return std::make_shared<HXPrinter>(Passkey{}, printer);
}

HXPrinter::HXPrinter(Passkey, JWPrinter printer) : m_printer(printer)
{
    JWRetain(m_printer);
}

HXPrinter::~HXPrinter()
{
    JWRelease(m_printer);
}

QString HXPrinter::name() const
{
    return JWPrinterGetName(m_printer);
}
