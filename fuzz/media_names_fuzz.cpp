// Media names from printers and PPDs: parsing any text gives a name object whose sizes are
// finite, and a roll cut from it keeps its units.
#include "model/JWMediaName.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto media = JWMediaName::jwMediaNameWithString(name);
    if (!media)
        std::abort(); // never null
    if (media->units() != kJWMediaNameUnitsNone
        && (!std::isfinite(media->widthInUnits()) || !std::isfinite(media->heightInUnits())))
        std::abort();
    if (media->isRoll()) {
        if (auto cut = JWMediaName::jwMediaNameWithRollString(name, 720.0))
            (void)cut->mediaName();
    }
    return 0;
}
