// The ink checker: supply levels (ink, toner, waste) of one printer as the scheduler knows them
// (its marker-* attributes) or, when the scheduler has none for a driverless printer, as the
// printer itself reports them (marker-* or printer-supply), fetched in the background. When a check ends with levels, the
// checker posts kInkCheckerNotification on the default notification centre, on the main
// thread, with itself as the object and the levels as the user info:
//   "printer-name"        the queue
//   "marker-names", "marker-levels", "marker-colors", "marker-types", "marker-low-levels",
//   "marker-high-levels"  the scheduler's lists, index for index (levels 0-100, -1 unknown,
//                         -2 unknown but present, -3 unknown and not empty)
//   "marker-message"      the printer's supply message, when it has one
//   "supplies"            the same as one map per supply: "name", "level", "color" (a
//                         "#RRGGBB" text, several joined by "#", or "none"), "type",
//                         "low-level", "high-level"
// A printer without supply information, a vanished printer or a scheduler that does not answer
// within the time-out posts nothing (the caller's own time-out then says the levels are not
// available); checkFailed() is emitted instead, for callers that want to know early.
#pragma once

#include "JWTypes.h"

#include <QObject>
#include <QVariantMap>
#include <memory>

extern const QString kInkCheckerNotification; // "kInkCheckerNotification"

class JWInkChecker : public QObject, public std::enable_shared_from_this<JWInkChecker> {
    Q_OBJECT
public:
    static std::shared_ptr<JWInkChecker> inkCheckerWithPrinter(JWPrinter printer);
    ~JWInkChecker() override;

    // The library printer this checker reports on (borrowed; held while the checker lives).
    JWPrinter printer() const { return m_printer.get(); }

    // Starts a check; 0 when it started, kJWParamErr without a printer (or for the generic
    // printer). `notify` false runs the check without posting the notification (signals only).
    JWStatus checkInk(bool notify);

    // The levels of the last check that found any (empty before).
    QVariantMap supplies() const { return m_supplies; }

signals:
    void checkFinished(const QVariantMap &supplies);
    void checkFailed();

private:
    explicit JWInkChecker(JWPrinter printer);
    void deliver(const QVariantMap &supplies, bool notify);

    JWRef<JWOpaquePrinter> m_printer;
    QVariantMap m_supplies;
};
