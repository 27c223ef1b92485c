/*
 * Holds one reference at a time: the constructor goes through the setter, which finds m_printer
 * already null and so releases nothing.
 */
#include "JWPrinterObject.h"

JWPrinterObject::JWPrinterObject(JWTypeRef printer)
{
    setJWPrinter(printer);
}

JWPrinterObject::~JWPrinterObject()
{
    if (m_printer)
        JWRelease(m_printer);
}

void JWPrinterObject::setJWPrinter(JWTypeRef printer)
{
    if (printer == m_printer)
        return;
    if (printer)
        JWRetain(printer);
    if (m_printer)
        JWRelease(m_printer);
    m_printer = printer;
}
