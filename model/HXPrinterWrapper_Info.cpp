// The information a driverless printer gives about itself (localized strings, job presets,
// loaded media, finishing templates), fetched once in the background.
#include "HXPrinterWrapper.h"

#include "platform/hx/HXDispatch.h"
#include "platform/printing/JWPrinter.h"

void HXPrinterWrapper::fetchPrinterInfoQuery()
{
    if (!m_jwPrinter || !isWiskel())
        return;
    m_queryCancelled->store(false);
    // The worker holds its own reference to the queue and to the cancellation flag, never to the
    // wrapper: only the main thread decides, through a weak reference, whether the wrapper is
    // still there to receive the answer.
    JWRef<JWOpaquePrinter> printer = JWRef<JWOpaquePrinter>::retained(m_jwPrinter);
    const std::shared_ptr<std::atomic<bool>> cancelled = m_queryCancelled;
    const std::weak_ptr<HXPrinterWrapper> weak = weak_from_this();
    JWRunNetworkWork([printer, cancelled, weak] {
        const QVariant info = RXBPrinterCopyPrinterInfoDictionary(printer.get(), cancelled);
        if (!info.isValid() || cancelled->load())
            return;
        const QVariantMap map = info.toMap();
        hxDispatchMain([map, weak] {
            if (auto self = weak.lock())
                self->printerInfoQueuryDone(map);
        });
    });
}

void HXPrinterWrapper::printerInfoQueuryDone(const QVariantMap &info)
{
    if (m_queryCancelled->load())
        return;
    const auto list = [&](const QString &key) -> std::optional<QVariantList> {
        if (!info.contains(key))
            return std::nullopt;
        return info.value(key).toList();
    };
    setLocalizableStringsDict(info.value(kJWPrinterInfoLocalizedStringsKey).toMap());
    setIppPresets(info.value(kJWPrinterInfoIPPPresetsKey).toList());
    setReadyMedia(info.value(kJWPrinterInfoMediaReadyKey).toStringList());
    setFinishingTemplates(list(kJWPrinterInfoFinishingTemplatesKey));
}

void HXPrinterWrapper::cancelPrinterQueuries()
{
    m_queryCancelled->store(true);
}

void HXPrinterWrapper::setLocalizableStringsDict(const QVariantMap &strings)
{
    m_localizableStringsDict = strings;
    didChangeValueForKey(QStringLiteral("localizableStringsDict"));
}

void HXPrinterWrapper::setIppPresets(const QVariantList &presets)
{
    m_ippPresets = presets;
    didChangeValueForKey(QStringLiteral("ippPresets"));
}

void HXPrinterWrapper::setReadyMedia(const QStringList &media)
{
    m_readyMedia = media;
    didChangeValueForKey(QStringLiteral("readyMedia"));
}

void HXPrinterWrapper::setFinishingTemplates(const std::optional<QVariantList> &templates)
{
    m_finishingTemplates = templates;
    didChangeValueForKey(QStringLiteral("finishingTemplates"));
}
