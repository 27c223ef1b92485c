// The rich-text reader on any bytes, and its round trip: what it reads, written and read again,
// is the same text.
#include "platform/hx/HXAttributedString.h"
#include "platform/hx/HXRTF.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const HXAttributedString once = HXRTF::read(bytes);
    const HXAttributedString twice = HXRTF::read(HXRTF::write(once));
    if (twice.string() != once.string())
        std::abort();
    return 0;
}
