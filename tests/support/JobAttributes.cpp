/*
 * Asks the scheduler over IPP for one job's attributes and returns them by name as text.
 */
#include "JobAttributes.h"

#include <cups/cups.h>

namespace fendrel::test {

QMap<QByteArray, QByteArray> jobAttributes(int jobID)
{
    QMap<QByteArray, QByteArray> out;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobID);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request itself, so only the response is deleted below.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Nameless attributes only separate groups, and the operation group describes the answer,
        // not the job.
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char text[1024];
        ippAttributeString(a, text, sizeof text);
        out.insert(ippGetName(a), text);
    }
    ippDelete(response);
    return out;
}

} // namespace fendrel::test
