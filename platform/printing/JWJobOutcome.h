// What became of a job the scheduler took: held, cancelled, aborted or completed, with the
// printer's reason, as an application's status line tells it.
#pragma once

#include "JWTypes.h"
#include <QString>

struct JWJobOutcome {
    QString state;   // the IPP job-state keyword ("pending-held", "completed", ...); empty when unknown
    QString reasons; // job-state-reasons, comma separated
    QString message; // job-printer-state-message, the printer's own words
    bool settled() const;
};

// Waits (at most timeoutMs) until the job on the scheduler that CUPS_SERVER names is held or
// has ended, and answers its state then. Blocks on the network: call it from a worker thread.
JWStatus JWJobWaitForOutcome(int jobID, int timeoutMs, JWJobOutcome *outOutcome);

// One line for a status bar: "Printed ... as job 10", "Job 10 is held ...", "Job 10 was
// cancelled: <the printer's reason>", ...
QString JWJobOutcomeDescription(const QString &queue, int jobID, const JWJobOutcome &outcome);
