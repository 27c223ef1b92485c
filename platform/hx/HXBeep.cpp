/*
 * Counts every beep, and sounds it only when the application object is a QApplication.
 */
#include "HXBeep.h"

#include <QApplication>
#include <atomic>

namespace {
std::atomic<int> beeps{0};
}

void HXBeep()
{
    ++beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

int HXBeepCount()
{
    return beeps;
}

void HXResetBeepCount()
{
    beeps = 0;
}
