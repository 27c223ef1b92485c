// The printer wrapper's creation, identity and description, and the lookups that attach the
// discovery library's objects and the PPD engine.
#include "HXPrinterWrapper.h"

#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/discovery/KQNimboltPrinter.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXPrinter.h"
#include "platform/printing/JWPrinter.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>
#include <cups/ppd.h>
#include <mutex>

const QString JWFinishingOptionTypeKey = QStringLiteral("JWFinishingOptionTypeKey");
const QString JWFinishingOptionTitleKey = QStringLiteral("JWFinishingOptionTitleKey");
const QString JWFinishingOptionDefaultChoiceKey = QStringLiteral("JWFinishingOptionDefaultChoiceKey");
const QString JWFinishingOptionChoicesKey = QStringLiteral("JWFinishingOptionChoicesKey");
const QString OptionNameStaple = QStringLiteral("StapleLocation");
const QString OptionNamePunch = QStringLiteral("PunchMedia");
const QString OptionNameOutputBin = QStringLiteral("OutputBin");
const QString OptionNameCoat = QStringLiteral("Coat");
const QString OptionNameLaminate = QStringLiteral("Laminate");
const QString OptionNameBale = QStringLiteral("Bale");
const QString OptionNameFold = QStringLiteral("FoldType");
const QString OptionNameCutMedia = QStringLiteral("CutMedia");
const QString kJWFinishingTemplateChoiceKey = QStringLiteral("finishingTemplateChoice");
const QString kJWFinishingTemplateTextKey = QStringLiteral("finishingTemplateText");
const QString kJWIPPPresetsChoiceKey = QStringLiteral("ippPresetsChoice");
const QString kJWIPPPresetsOptionsKey = QStringLiteral("ippPresetsOptions");
const QString kJWPrintPanelIsGoingAwayNotification = QStringLiteral("JWPrintPanelIsGoingAway");
const QString kJWAccountPrinterMatchedNotification = QStringLiteral("JWAccountPrinterMatchedNotification");

namespace {

constexpr double kDiscoveryTimeoutSeconds = 25.0;

std::mutex g_nimboltMutex;
std::vector<std::shared_ptr<KQNimboltPrinter>> g_nimboltPrinters;

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

HXPrinterWrapper::HXPrinterWrapper(Passkey) {}

HXPrinterWrapper::~HXPrinterWrapper()
{
    m_goingAwayToken.cancel();
    JWRelease(m_jwPrinter);
}

std::shared_ptr<HXPrinterWrapper> HXPrinterWrapper::initWithHXPrinter(const std::shared_ptr<HXPrinter> &printer,
                                                                      const std::shared_ptr<HXPrintInfo> &printInfo)
{
    auto wrapper = std::make_shared<HXPrinterWrapper>(Passkey{});
    wrapper->m_hxPrinter = printer;
    wrapper->m_jwPrinter = printer ? printer->_printer() : nullptr;
    JWRetain(wrapper->m_jwPrinter);
    wrapper->m_printInfo = printInfo;
    wrapper->finishInit(true);
    return wrapper;
}

std::shared_ptr<HXPrinterWrapper> HXPrinterWrapper::initWithJWPrinter(JWPrinter printer,
                                                                      const std::shared_ptr<HXPrintInfo> &printInfo)
{
    auto wrapper = std::make_shared<HXPrinterWrapper>(Passkey{});
    wrapper->m_hxPrinter = HXPrinter::_printerForPrinter(printer);
    JWRetain(printer);
    wrapper->m_jwPrinter = printer;
    wrapper->m_printInfo = printInfo;
    wrapper->finishInit(true);
    return wrapper;
}

std::shared_ptr<HXPrinterWrapper> HXPrinterWrapper::initWithKQPrinter(const std::shared_ptr<KQPrinter> &printer,
                                                                      const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrinter queue = copyJWPrinterForKQPrinter(printer);
    auto wrapper = initWithKQPrinter(printer, printInfo, queue);
    JWRelease(queue);
    return wrapper;
}

std::shared_ptr<HXPrinterWrapper> HXPrinterWrapper::initWithKQPrinter(const std::shared_ptr<KQPrinter> &printer,
                                                                      const std::shared_ptr<HXPrintInfo> &printInfo,
                                                                      JWPrinter queue)
{
    auto wrapper = std::make_shared<HXPrinterWrapper>(Passkey{});
    wrapper->setKqPrinter(printer);
    wrapper->m_printInfo = printInfo;
    // The toolkit printer of a queue of the same device gives the wrapper its name; the wrapper
    // itself stays without a queue until one is made for it.
    if (queue)
        wrapper->m_hxPrinter = HXPrinter::_printerForPrinter(queue);
    wrapper->finishInit(false);
    return wrapper;
}

void HXPrinterWrapper::finishInit(bool lookUpDiscovery)
{
    if (lookUpDiscovery)
        createKQPrinter();
    if (!isWiskel())
        return;
    getKQNimboltPrinter();
    fetchPrinterInfoQuery();
    const std::weak_ptr<HXPrinterWrapper> weak = weak_from_this();
    m_goingAwayToken = HXNotificationCenter::defaultCenter().addObserver(
        kJWPrintPanelIsGoingAwayNotification, nullptr, [weak](const HXNotification &) {
            if (auto self = weak.lock())
                self->cancelPrinterQueuries();
        });
}

JWPrinter HXPrinterWrapper::copyJWPrinterForKQPrinter(const std::shared_ptr<KQPrinter> &printer)
{
    if (!printer)
        return nullptr;
    const QUrl nearby = printer->nearbyURL();
    QList<JWPrinter> queues;
    if (nearby.isEmpty() || JWServerCreatePrinterList(nullptr, &queues) != kJWNoErr)
        return nullptr;
    JWPrinter found = nullptr;
    for (JWPrinter queue : std::as_const(queues)) {
        QString uri;
        if (!found && JWPrinterCopyDeviceURI(queue, &uri) == kJWNoErr && QUrl(uri) == nearby) {
            JWRetain(queue);
            found = queue;
        }
        JWRelease(queue);
    }
    return found;
}

// ---- Identity and description ------------------------------------------------------------------

QString HXPrinterWrapper::name()
{
    QString name = m_jwPrinter ? JWPrinterGetName(m_jwPrinter) : (m_hxPrinter ? m_hxPrinter->name() : QString());
    if (!name.isNull())
        return name;
    if (const auto kq = kqPrinter())
        return kq->displayName();
    if (m_kqNimboltPrinter)
        return m_kqNimboltPrinter->displayName();
    return QString(QLatin1String(""));
}

QString HXPrinterWrapper::NimboltName()
{
    // A queue keeps the name the printer list gives it: the device's own name arrives only with
    // the discovery lookup, and would rename the printer from one opening of the panel to the next.
    if (m_jwPrinter && !JWPrinterGetName(m_jwPrinter).isEmpty())
        return name();
    if (!isPrinterPool() && isNimboltPrinter()) {
        if (const auto kq = kqPrinter(); kq && !kq->displayName().isNull())
            return kq->displayName();
    }
    return name();
}

QString HXPrinterWrapper::location()
{
    if (m_location.isNull()) {
        QString location;
        if (const auto kq = kqPrinter())
            location = kq->location();
        if (location.isNull() && m_jwPrinter)
            location = JWPrinterGetLocation(m_jwPrinter);
        m_location = location;
    }
    return m_location;
}

QString HXPrinterWrapper::printerID()
{
    if (m_printerID.isNull() && m_jwPrinter)
        m_printerID = JWPrinterGetID(m_jwPrinter);
    return m_printerID;
}

QImage HXPrinterWrapper::imageFromPNGData(const QByteArray &data)
{
    // Read as PNG, never guessed: guessing loads every image-format plug-in of the system into
    // the application to ask each whether it knows the bytes.
    QBuffer buffer;
    buffer.setData(data);
    if (data.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Icons decoded once per process and shared by every printer showing the same picture (most
// show the generic printer): 500 queues make one image, not 500.
static QImage sharedIcon(const QByteArray &data)
{
    static QHash<QByteArray, QImage> *const decoded = new QHash<QByteArray, QImage>;
    // Most queues hand over the very same (shared) bytes of the generic picture: known at once,
    // without hashing the picture again for each of them.
    static QByteArray lastData;
    static QImage lastImage;
    if (!data.isEmpty() && data.constData() == lastData.constData() && data.size() == lastData.size())
        return lastImage;
    auto it = decoded->constFind(data);
    if (it != decoded->cend()) {
        lastData = data;
        lastImage = *it;
        return lastImage;
    }
    QImage image = HXPrinterWrapper::imageFromPNGData(data);
    if (!image.isNull()) {
        // 20 x 20 points, keeping the pixels for sharp drawing on dense screens.
        image.setDevicePixelRatio(qMax(1.0, qMax(image.width(), image.height()) / 20.0));
    }
    if (decoded->size() < 64)
        decoded->insert(data, image);
    lastData = data;
    lastImage = image;
    return image;
}

QImage HXPrinterWrapper::printerImage()
{
    if (m_printerImage.isNull() && m_jwPrinter) {
        QByteArray data;
        if (JWPrinterGetIconData(m_jwPrinter, &data) == kJWNoErr)
            m_printerImage = sharedIcon(data);
        // A driverless queue may have the printer's own picture on the scheduler: fetched on a
        // worker, shown when it comes.
        if (!m_iconFetchStarted && JWPrinterIsWiskel(m_jwPrinter)) {
            m_iconFetchStarted = true;
            std::weak_ptr<HXPrinterWrapper> weak = weak_from_this();
            JWRef<JWOpaquePrinter> held = JWRef<JWOpaquePrinter>::retained(m_jwPrinter);
            JWRunNetworkWork([weak, held] {
                QByteArray fetched;
                const bool ok = JWPrinterGetIconData(held.get(), &fetched) == kJWNoErr;
                hxDispatchMain(nullptr, [weak, fetched, ok] {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->m_iconFetchDone = true;
                    if (!ok)
                        return;
                    const QImage image = sharedIcon(fetched);
                    if (image.isNull() || image.cacheKey() == self->m_printerImage.cacheKey())
                        return;
                    self->m_printerImage = image;
                    self->didChangeValueForKey(QStringLiteral("printerImage"));
                });
            });
        }
    }
    return m_printerImage;
}

QString HXPrinterWrapper::makeModel()
{
    if (m_makeModel.isNull() && m_jwPrinter)
        m_makeModel = JWPrinterGetMakeAndModelName(m_jwPrinter);
    return m_makeModel;
}

QUrl HXPrinterWrapper::printerURL()
{
    if (m_jwPrinter) {
        QString uri;
        if (JWPrinterCopyDeviceURI(m_jwPrinter, &uri) != kJWNoErr)
            return QUrl();
        return QUrl(uri);
    }
    if (const auto kq = kqPrinter())
        return kq->nearbyURL();
    return QUrl();
}

QString HXPrinterWrapper::printerUUID()
{
    QString uuid;
    const auto kq = kqPrinter();
    if (!isPrinterPool() && kq) {
        uuid = kq->uuid();
    } else if (m_jwPrinter) {
        // The queue's PPD comes from the scheduler, which the main thread never waits on: there
        // the UUID is read only from a PPD that is open already.
        ppd_file_t *ppd = hxIsMainThread() ? JWPrinterGetOpenPPD(m_jwPrinter) : JWPrinterGetPPD(m_jwPrinter);
        ppd_attr_t *attr = ppd ? ppdFindAttr(ppd, "PrinterUUID", nullptr) : nullptr;
        if (attr && attr->value && *attr->value)
            uuid = QString::fromUtf8(attr->value);
    }
    return uuid.isEmpty() ? QString() : uuid.toUpper();
}

bool HXPrinterWrapper::isEqualToJWPrinter(JWPrinter printer)
{
    if (!printer || !m_jwPrinter)
        return false;
    return JWPrinterGetID(m_jwPrinter) == JWPrinterGetID(printer);
}

bool HXPrinterWrapper::isEqualToKQPrinter(const std::shared_ptr<KQPrinter> &printer)
{
    if (!printer)
        return false;
    const QString mine = printerUUID();
    return !mine.isNull() && printer->uuid().toUpper() == mine;
}

bool HXPrinterWrapper::isEqualToNimboltPrinter(const std::shared_ptr<KQNimboltPrinter> &record)
{
    if (!record)
        return false;
    if (record == m_kqNimboltPrinter)
        return true;
    // The address first: the list already holds every queue's, while a queue's UUID may need its
    // PPD. Only a queue at the record's address is worth that.
    if (!hasRecordURL(record))
        return false;
    const QString mine = printerUUID();
    if (mine.isNull() && hxIsMainThread())
        matchWhenPPDIsOpen(record);
    if (mine.isNull() || record->uuid().toUpper() != mine)
        return false;
    m_kqNimboltPrinter = record;
    return true;
}

bool HXPrinterWrapper::hasRecordURL(const std::shared_ptr<KQNimboltPrinter> &record)
{
    // Both sides in the same normal form (scheme and host in lower case, one percent-encoding).
    if (record->addressText().isEmpty())
        return false;
    // A queue's normal form is made once per queue object (the printer list has a worker make
    // it for every queue), not at every rebuild.
    const QString printerText = m_jwPrinter ? JWPrinterGetNormalDeviceURI(m_jwPrinter)
                                            : printerURL().toString(QUrl::FullyEncoded);
    // The record may carry a port, query or fragment the queue's URI lacks.
    return record->addressText() == printerText || record->bareAddressText() == printerText;
}

void HXPrinterWrapper::matchWhenPPDIsOpen(const std::shared_ptr<KQNimboltPrinter> &record)
{
    if (!m_jwPrinter || m_uuidPPDRequested || JWPrinterGetOpenPPD(m_jwPrinter))
        return;
    m_uuidPPDRequested = true;
    const std::weak_ptr<HXPrinterWrapper> weak = weak_from_this();
    JWPrinterLoadPPDAsync(m_jwPrinter, nullptr, [weak, record] {
        const auto self = weak.lock();
        if (!self)
            return;
        // A scheduler that could not be reached is asked again at the next match.
        self->m_uuidPPDRequested = false;
        if (!self->m_kqNimboltPrinter && self->isEqualToNimboltPrinter(record))
            HXNotificationCenter::defaultCenter().postNotification(kJWAccountPrinterMatchedNotification, self.get());
    });
}

std::shared_ptr<JW_PPDWrapper> HXPrinterWrapper::ppdWrapper()
{
    if (!m_ppdWrapper && JW_PPDWrapperMaker)
        m_ppdWrapper = JW_PPDWrapperMaker(shared_from_this(), m_printInfo.lock());
    return m_ppdWrapper;
}

// ---- Discovery objects -------------------------------------------------------------------------

void HXPrinterWrapper::createKQPrinter()
{
    if (!isWiskel() || !m_jwPrinter)
        return;
    QString uri;
    if (JWPrinterCopyDeviceURI(m_jwPrinter, &uri) != kJWNoErr || uri.isEmpty())
        return;
    // The lookup may outlive the wrapper: the answer is stored on the main thread, and dropped
    // for a wrapper that is gone (so the last reference never ends on the discovery thread).
    const std::weak_ptr<HXPrinterWrapper> weak = weak_from_this();
    KQPrinter::printerWithName(QUrl(uri).toString(QUrl::FullyEncoded), kDiscoveryTimeoutSeconds,
                               [weak](std::shared_ptr<KQPrinter> found) {
                                   if (!found)
                                       return;
                                   hxDispatchMain([weak, found] {
                                       if (auto self = weak.lock())
                                           self->setKqPrinter(found);
                                   });
                               });
}

void HXPrinterWrapper::getKQNimboltPrinter()
{
    m_kqNimboltPrinter.reset();
    for (const auto &record : knownNimboltPrinters()) {
        if (isEqualToNimboltPrinter(record)) {
            m_kqNimboltPrinter = record;
            return;
        }
    }
}

std::vector<std::shared_ptr<KQNimboltPrinter>> HXPrinterWrapper::knownNimboltPrinters()
{
    QMutexLocker lock(&g_nimboltMutex);
    return g_nimboltPrinters;
}

void HXPrinterWrapper::setKnownNimboltPrinters(const std::vector<std::shared_ptr<KQNimboltPrinter>> &records)
{
    QMutexLocker lock(&g_nimboltMutex);
    g_nimboltPrinters = records;
}

// ---- Accessors ---------------------------------------------------------------------------------

std::shared_ptr<KQPrinter> HXPrinterWrapper::kqPrinter() const
{
    std::lock_guard lock(m_kqMutex);
    return m_kqPrinter;
}

void HXPrinterWrapper::setKqPrinter(std::shared_ptr<KQPrinter> printer)
{
    std::lock_guard lock(m_kqMutex);
    m_kqPrinter = std::move(printer);
}
