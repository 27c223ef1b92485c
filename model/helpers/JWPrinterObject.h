// A holder of one printing-library printer, retained while held.
#pragma once

#include "platform/printing/JWBase.h"

class JWPrinterObject {
public:
    explicit JWPrinterObject(JWTypeRef printer = nullptr);
    ~JWPrinterObject();
    JWPrinterObject(const JWPrinterObject &) = delete;
    JWPrinterObject &operator=(const JWPrinterObject &) = delete;

    JWTypeRef jwPrinter() const { return m_printer; }
    // Retains the new printer before releasing the old one; nothing when they are the same.
    void setJWPrinter(JWTypeRef printer);

private:
    JWTypeRef m_printer = nullptr;
};
