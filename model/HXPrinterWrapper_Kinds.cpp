// The printer wrapper's kind tests and the printer pop-up section they decide.
#include "HXPrinterWrapper.h"

#include "platform/discovery/KQPrinter.h"
#include "platform/printing/JWPrinter.h"

bool HXPrinterWrapper::isGeneric() const
{
    return m_jwPrinter && JWPrinterGetID(m_jwPrinter) == kJWGenericPrinterID;
}

// Driverless is decided by the printing library from what the scheduler records for the queue
// (an IPP device and the make and model CUPS gives IPP Everywhere queues). A printer without a
// queue is one found by discovery, hence driverless; so is a queue whose record the scheduler could
// not give (a printer that is neither a class nor the generic printer and has no device URI):
// treated as driverless, it gets no PPD marks and approves every option.
bool HXPrinterWrapper::isWiskel() const
{
    if (!m_jwPrinter)
        return true;
    if (isGeneric() || isPrinterPool())
        return JWPrinterIsWiskel(m_jwPrinter);
    QString uri;
    if (JWPrinterCopyDeviceURI(m_jwPrinter, &uri) != kJWNoErr || uri.isEmpty())
        return true;
    return JWPrinterIsWiskel(m_jwPrinter);
}

bool HXPrinterWrapper::isFax() const
{
    return m_jwPrinter && JWPrinterIsFax(m_jwPrinter);
}

bool HXPrinterWrapper::isDefault() const
{
    return m_jwPrinter && JWPrinterIsDefault(m_jwPrinter);
}

bool HXPrinterWrapper::isAllowed() const
{
    return m_jwPrinter && JWPrinterIsAllowed(m_jwPrinter);
}

bool HXPrinterWrapper::isFavorite() const
{
    return m_jwPrinter && JWPrinterIsFavorite(m_jwPrinter);
}

bool HXPrinterWrapper::isPrinterPool() const
{
    return m_jwPrinter && JWPrinterIsClass(m_jwPrinter);
}

bool HXPrinterWrapper::isNimboltPrinter() const
{
    if (m_kqNimboltPrinter)
        return true;
    const auto kq = kqPrinter();
    return kq && kq->isNimboltPrinter();
}

bool HXPrinterWrapper::isDirectConnect() const
{
    return m_jwPrinter && JWPrinterIsDirectConnect(m_jwPrinter);
}

bool HXPrinterWrapper::isRemote() const
{
    return m_jwPrinter && JWPrinterIsRemote(m_jwPrinter);
}

bool HXPrinterWrapper::isLocked() const
{
    return m_jwPrinter && JWPrinterIsLocked(m_jwPrinter);
}

int64_t HXPrinterWrapper::displayType()
{
    if (isOffline())
        return kJWPrinterDisplayOffline;
    if (isFax())
        return kJWPrinterDisplayFax;
    if (isDirectConnect() || isPrinterPool() || isRemote())
        return kJWPrinterDisplayOtherQueues;
    if (isNimboltPrinter())
        return kJWPrinterDisplayNimboltAndWiskel;
    if (hasLocalQueue())
        return isWiskel() ? kJWPrinterDisplayNimboltAndWiskel : kJWPrinterDisplayOtherQueues;
    return kJWPrinterDisplayNearby;
}
