// The stores' readers on any file: the property-list reader of the user defaults and the JSON
// mapping of the printing stores; what they read is written and read back unchanged.
#include "platform/hx/HXPropertyList.h"
#include "platform/printing/JWStorePrivate.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = false;
    const QVariantMap defaults = HXPropertyList::deserialize(bytes, &ok);
    if (ok) {
        bool again = false;
        if (HXPropertyList::deserialize(HXPropertyList::serialize(defaults), &again) != defaults || !again)
            std::abort();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QVariant value = jwstore::fromJson(doc.object());
        if (jwstore::fromJson(jwstore::toJson(value)) != value)
            std::abort();
    }
    return 0;
}
