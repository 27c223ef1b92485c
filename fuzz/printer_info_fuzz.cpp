// What a printer sends about itself: its strings file, and an IPP message whose attributes are
// read into property-list values. The first byte chooses which.
#include "platform/printing/JWPrinterPrivate.h"

#include <cups/ipp.h>

#include <cstring>

namespace {
struct Source {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

ssize_t readFrom(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    auto *s = static_cast<Source *>(context);
    const size_t n = std::min(bytes, s->size - s->at);
    std::memcpy(buffer, s->data + s->at, n);
    s->at += n;
    return ssize_t(n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        (void)JWParseStringsFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        return 0;
    }
    Source source{data + 1, size - 1};
    ipp_t *ipp = ippNew();
    if (ippReadIO(&source, readFrom, 1, nullptr, ipp) == IPP_STATE_DATA) {
        for (ipp_attribute_t *a = ippFirstAttribute(ipp); a; a = ippNextAttribute(ipp))
            (void)jwprinter::ippAttributeList(a);
    }
    ippDelete(ipp);
    return 0;
}
