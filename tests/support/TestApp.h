// The QApplication every widget test needs, made on first use (tests link gtest_main).
#pragma once

#include <QApplication>
#include <functional>

namespace fendrel::test {

// The process's QApplication, made on the first call.
QApplication *ensureApp();

// Processes events until pred() holds or timeoutMs passes; answers pred().
bool processEventsUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// Processes the events already queued (and those they queue) for about ms milliseconds.
void processEventsFor(int ms);

} // namespace fendrel::test
