// Shared by the tests over the private scheduler's queues: printer wrappers made from a queue the
// way the printer list makes them, and the suite every such test starts from.
#pragma once

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace printer_test {

// The wrapper of the queue for the print info; nullptr when the scheduler does not know it.
inline std::shared_ptr<HXPrinterWrapper> wrap(const QString &queue, const std::shared_ptr<HXPrintInfo> &info)
{
    JWPrinter printer = JWPrinterCreateFromPrinterID(queue);
    if (!printer)
        return nullptr;
    auto wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    JWRelease(printer);
    return wrapper;
}

// The application and the private scheduler for the whole suite, a fresh print info for each test.
class PrintSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fendrel::test::ensureApp();
        ASSERT_TRUE(fendrel::test::PrintSystem::use());
    }
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
};

} // namespace printer_test
