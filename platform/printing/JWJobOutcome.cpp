/*
 * Asks the scheduler over one connection for a job's state, about every 200 ms, until the job is
 * settled, the deadline passes or the first request fails. The last answer can then be put into
 * one status line. The state keyword ties the steps together: it is read as text, ends the polling
 * and picks the sentence.
 */
#include "JWJobOutcome.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cups/cups.h>

// A held job counts as settled because it can stay held indefinitely. "processing-stopped" does
// not count, so the wait goes on through a stopped printer.
bool JWJobOutcome::settled() const
{
    return state == u"pending-held" || state == u"canceled" || state == u"aborted" || state == u"completed";
}

namespace {

QString attributeText(ipp_t *response, const char *name)
{
    // IPP_TAG_ZERO matches an attribute of whatever type, so the job-state enum is found too and
    // comes out as its keyword: 9 becomes "completed".
    ipp_attribute_t *a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!a)
        return {};
    char buffer[2048];
    ippAttributeString(a, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

} // namespace

JWStatus JWJobWaitForOutcome(int jobID, int timeoutMs, JWJobOutcome *outOutcome)
{
    if (jobID <= 0 || !outOutcome)
        return kJWParamErr;
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http)
        return kJWServerErr;
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobID);
    const QDeadlineTimer deadline(timeoutMs);
    JWStatus status = kJWServerErr;
    JWJobOutcome outcome;
    for (;;) {
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        static const char *const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
        ipp_t *response = cupsDoRequest(http, request, "/jobs/");
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
            outcome.state = attributeText(response, "job-state");
            outcome.reasons = attributeText(response, "job-state-reasons");
            outcome.message = attributeText(response, "job-printer-state-message");
            status = kJWNoErr;
        }
        ippDelete(response);
        // Checked after the request, so a timeout of 0 still asks once. Once an answer has come,
        // status stays kJWNoErr: a later failed request keeps the previous outcome and polling
        // goes on.
        if (status != kJWNoErr || outcome.settled() || deadline.hasExpired())
            break;
        QThread::msleep(200);
    }
    httpClose(http);
    *outOutcome = outcome;
    return status;
}

QString JWJobOutcomeDescription(const QString &queue, int jobID, const JWJobOutcome &outcome)
{
    const QString why = outcome.message.isEmpty() ? outcome.reasons : outcome.message;
    if (outcome.state == u"completed")
        return QStringLiteral("Printed the document to %1 as job %2").arg(queue).arg(jobID);
    // The two-string arg() fills both places in one pass, so a "%1" inside the inserted text is
    // not taken for a placeholder.
    if (outcome.state == u"pending-held")
        return QStringLiteral("Job %1 on %2 is held (%3)").arg(jobID).arg(queue, outcome.reasons);
    if (outcome.state == u"canceled")
        return QStringLiteral("Job %1 on %2 was cancelled: %3").arg(jobID).arg(queue, why);
    if (outcome.state == u"aborted")
        return QStringLiteral("Job %1 on %2 was aborted: %3").arg(jobID).arg(queue, why);
    return QStringLiteral("Sent the document to %1 as job %2 (%3)")
        .arg(queue)
        .arg(jobID)
        .arg(outcome.state.isEmpty() ? QStringLiteral("its state is unknown") : outcome.state);
}
