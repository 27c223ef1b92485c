// What the private scheduler reports of a job.
#pragma once

#include <QByteArray>
#include <QMap>

namespace fendrel::test {

// The job's attributes (job group) as the scheduler answers Get-Job-Attributes, each value in
// IPP's text form; empty when the scheduler does not know the job.
QMap<QByteArray, QByteArray> jobAttributes(int jobID);

} // namespace fendrel::test
