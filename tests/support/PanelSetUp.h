// The print panel opened as an application opens it, on a queue of the private printing system.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class HXPrintInfo;
class JWPrintPanelController;

namespace fendrel::test {

// What every suite that opens panels on the private printing system needs first: that system in
// use, the application, the library's bundle, and no last-used printer taking over window load.
bool usePrivatePrintingForPanels();

// Makes the queue the application's printer in the print info's session, so that window load
// keeps it. False when the scheduler has no such queue.
bool setApplicationPrinter(const std::shared_ptr<HXPrintInfo> &info, const QString &queue);

// Loads the panel's window and waits for the printer that window load finds and opens off the
// main thread to become current. False when the window does not load or the printer takes longer
// than 15 seconds.
bool loadPanelWindow(JWPrintPanelController &panel);

// A panel prepared for the print info with the panel option flags, the queue the application's
// printer, its window loaded and that printer current; null when either step fails.
std::unique_ptr<JWPrintPanelController> openPanelOn(const std::shared_ptr<HXPrintInfo> &info, const QString &queue,
                                                    uint32_t flags = 0);

} // namespace fendrel::test
