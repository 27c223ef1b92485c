// The ink checker: a background Get-Printer-Attributes for the queue's marker-* attributes on
// the scheduler (or the IPP printer itself), with the scheduler connection's bounded connect and read times, reported on
// the main thread.
#include "JWInkChecker.h"
#include "JWPrinterPrivate.h"

#include "hx/HXHandover.h"
#include "hx/HXNotificationCenter.h"

#include <QCoreApplication>
#include <QThreadPool>

using namespace jwprinter;

const QString kInkCheckerNotification = QStringLiteral("kInkCheckerNotification");

// One table serves both the request to the scheduler and the reading of responses, so a name added
// here is asked for and picked up together.
static const char *const kMarkerNames[] = {"marker-names", "marker-levels", "marker-colors",
                                           "marker-types", "marker-low-levels", "marker-high-levels",
                                           "marker-message"};

// The marker-* lists of a response.
static QVariantMap markerLists(ipp_t *response)
{
    QVariantMap lists;
    for (const char *name : kMarkerNames) {
        // An attribute the response lacks leaves no key, so readers need a fallback. The message
        // is kept as its first value alone, the others as lists.
        if (ipp_attribute_t *a = ippFindAttribute(response, name, IPP_TAG_ZERO))
            lists.insert(QString::fromLatin1(name), qstrcmp(name, "marker-message") == 0
                                                        ? ippValue(a, 0)
                                                        : QVariant(ippAttributeList(a)));
    }
    return lists;
}

// A colorant name as the "#RRGGBB" text marker-colors uses.
static QString colorantColor(const QString &colorant)
{
    // The keys must be lower case, since the name is lowered before the lookup. Only exact names
    // match; an empty or unknown one gives "none".
    static const QHash<QString, QString> colors = {
        {QStringLiteral("black"), QStringLiteral("#000000")},
        {QStringLiteral("cyan"), QStringLiteral("#00FFFF")},
        {QStringLiteral("magenta"), QStringLiteral("#FF00FF")},
        {QStringLiteral("yellow"), QStringLiteral("#FFFF00")},
        {QStringLiteral("light-cyan"), QStringLiteral("#E0FFFF")},
        {QStringLiteral("light-magenta"), QStringLiteral("#FF77FF")},
        {QStringLiteral("gray"), QStringLiteral("#808080")},
        {QStringLiteral("light-gray"), QStringLiteral("#D3D3D3")},
        {QStringLiteral("red"), QStringLiteral("#FF0000")},
        {QStringLiteral("green"), QStringLiteral("#00FF00")},
        {QStringLiteral("blue"), QStringLiteral("#0000FF")},
    };
    return colors.value(colorant.toLower(), QStringLiteral("none"));
}

// marker-* lists made from a printer's printer-supply entries ("index=1;type=toner;unit=percent;
// maxcapacity=100;level=80;colorantname=black;") and their printer-supply-description texts.
static QVariantMap markersFromSupply(ipp_t *response)
{
    ipp_attribute_t *supply = ippFindAttribute(response, "printer-supply", IPP_TAG_ZERO);
    if (!supply)
        return {};
    ipp_attribute_t *desc = ippFindAttribute(response, "printer-supply-description", IPP_TAG_ZERO);
    QVariantList names, levels, colors, types, lows, highs;
    for (int i = 0; i < ippGetCount(supply); ++i) {
        QByteArray entry;
        // An octet string comes with its length and need not end in a NUL, so it is copied by that
        // length; other entries are read as text.
        if (ippGetValueTag(supply) == IPP_TAG_STRING) {
            int len = 0;
            const void *data = ippGetOctetString(supply, i, &len);
            entry = QByteArray(static_cast<const char *>(data), len);
        } else {
            entry = QByteArray(ippGetString(supply, i, nullptr));
        }
        QHash<QByteArray, QByteArray> fields;
        for (const QByteArray &part : entry.split(';')) {
            const int eq = part.indexOf('=');
            // This skips parts without a key, among them the empty one after the closing
            // semicolon. When a key is repeated, the last value wins.
            if (eq > 0)
                fields.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
        }
        const int max = fields.value("maxcapacity").toInt();
        int level = fields.value("level", "-1").toInt();
        // A level in a unit other than percent, or with no unit, is scaled to its capacity: level
        // 50 of maxcapacity 200 gives 25, and more than the capacity gives 100. Without a positive
        // capacity the level becomes -1, the value a missing level has as well.
        if (level >= 0 && fields.value("unit") != "percent")
            level = max > 0 ? qBound(0, level * 100 / max, 100) : -1;
        const QString colorant = QString::fromUtf8(fields.value("colorantname"));
        // The description at the same index names the supply if there is one, then the colorant,
        // then the type.
        QString name = desc && i < ippGetCount(desc) ? fromUtf8(ippGetString(desc, i, nullptr)) : QString();
        if (name.isEmpty())
            name = colorant.isEmpty() ? QString::fromUtf8(fields.value("type")) : colorant;
        // Each pass appends to all six lists, so that one index means the same supply in each;
        // fetchSupplies joins them by index.
        names << name;
        levels << level;
        colors << colorantColor(colorant);
        types << QString::fromUtf8(fields.value("type", "other"));
        // The low and high marks are fixed here, not read from the entry; they fit the percent
        // scale of the levels.
        lows << 10;
        highs << 100;
    }
    return {{QStringLiteral("marker-names"), names}, {QStringLiteral("marker-levels"), levels},
            {QStringLiteral("marker-colors"), colors}, {QStringLiteral("marker-types"), types},
            {QStringLiteral("marker-low-levels"), lows}, {QStringLiteral("marker-high-levels"), highs}};
}

// The queue's supply levels as the checker's dictionary: the scheduler's marker-* lists, or,
// when the scheduler has none and the queue's device speaks IPP, the printer's own marker-* or
// printer-supply; empty when neither knows any or neither answers in time.
static QVariantMap fetchSupplies(const QString &queue, const QString &deviceURI)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerURI(queue).constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof kMarkerNames / sizeof kMarkerNames[0]), nullptr, kMarkerNames);
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/", "JWInkChecker", &status);
    // No response at all ends the check here; the device is asked only after a scheduler response
    // without marker names.
    if (!response)
        return {};
    QVariantMap lists = markerLists(response);
    ippDelete(response);
    const QString scheme = deviceURI.section(u':', 0, 0).toLower();
    if (lists.value(QStringLiteral("marker-names")).toList().isEmpty()
        && (scheme == QLatin1String("ipp") || scheme == QLatin1String("ipps"))) {
        static const char *const deviceNames[] = {"marker-names", "marker-levels", "marker-colors",
                                                  "marker-types", "marker-low-levels",
                                                  "marker-high-levels", "marker-message",
                                                  "printer-supply", "printer-supply-description"};
        if (ipp_t *device = deviceRequest(deviceURI, deviceNames,
                                          int(sizeof deviceNames / sizeof deviceNames[0]), queue,
                                          "JWInkChecker")) {
            // The device's lists replace the scheduler's as a whole, including a marker-message
            // the scheduler may have sent.
            lists = markerLists(device);
            if (lists.value(QStringLiteral("marker-names")).toList().isEmpty())
                lists = markersFromSupply(device);
            ippDelete(device);
        }
    }
    const QVariantList markers = lists.value(QStringLiteral("marker-names")).toList();
    if (markers.isEmpty())
        return {};
    // The names decide how many supplies there are. A shorter list is filled up with the fallback:
    // with three names and two levels, the third supply has level -1. Surplus values in a longer
    // list are left out of the supplies.
    auto at = [&](const char *key, int i, const QVariant &fallback) {
        const QVariantList l = lists.value(QString::fromLatin1(key)).toList();
        return i < l.size() ? l.at(i) : fallback;
    };
    QVariantList supplies;
    for (int i = 0; i < markers.size(); ++i) {
        supplies.append(QVariantMap{
            {QStringLiteral("name"), markers.at(i).toString()},
            {QStringLiteral("level"), at("marker-levels", i, -1).toInt()},
            {QStringLiteral("color"), at("marker-colors", i, QStringLiteral("none")).toString()},
            {QStringLiteral("type"), at("marker-types", i, QStringLiteral("unknown")).toString()},
            {QStringLiteral("low-level"), at("marker-low-levels", i, -1).toInt()},
            {QStringLiteral("high-level"), at("marker-high-levels", i, -1).toInt()},
        });
    }
    // The marker lists stay in the dictionary beside the joined supplies, so receivers can use
    // either form.
    lists.insert(QStringLiteral("printer-name"), queue);
    lists.insert(QStringLiteral("supplies"), supplies);
    return lists;
}

// The object has to be owned by a shared_ptr: checkInk reaches it through weak_from_this, which is
// empty without such an owner, and the result would then be dropped.
std::shared_ptr<JWInkChecker> JWInkChecker::inkCheckerWithPrinter(JWPrinter printer)
{
    return std::shared_ptr<JWInkChecker>(new JWInkChecker(printer));
}

// Retaining the printer keeps it valid for as long as the checker exists, whatever the caller does
// with its own reference.
JWInkChecker::JWInkChecker(JWPrinter printer) : m_printer(JWRef<JWOpaquePrinter>::retained(printer)) {}

JWInkChecker::~JWInkChecker() = default;

// Returns before any answer has come: kJWNoErr says only that the check was handed to the
// background. The outcome follows through checkFinished or checkFailed, provided the checker still
// exists by then.
JWStatus JWInkChecker::checkInk(bool notify)
{
    JWPrinter p = m_printer.get();
    if (!p || p->generic)
        return kJWParamErr;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return kJWParamErr; // nowhere to report to
    // The queue and address are copied out here, so the background work does not touch the printer
    // object.
    const QString queue = p->id;
    const QString deviceURI = attributeString(p, QStringLiteral("device-uri"));
    // A weak pointer, so a running check does not keep the checker alive; if it is gone when the
    // answer arrives, the answer is discarded.
    std::weak_ptr<JWInkChecker> weak = weak_from_this();
    JWRunNetworkWork([queue, deviceURI, weak, notify, app] {
        const QVariantMap supplies = fetchSupplies(queue, deviceURI);
        // Queued to the application object so that delivery runs on its thread. The lock taken
        // there holds the checker until deliver returns, even if a slot lets go of the last other
        // reference.
        QMetaObject::invokeMethod(app, hxHandedOver([weak, supplies, notify] {
            if (auto self = weak.lock())
                self->deliver(supplies, notify);
        }), Qt::QueuedConnection);
    });
    return kJWNoErr;
}

void JWInkChecker::deliver(const QVariantMap &supplies, bool notify)
{
    // A failed check leaves the supplies of the last successful one in place and posts no
    // notification, even when notify is set.
    if (supplies.isEmpty()) {
        emit checkFailed();
        return;
    }
    // Stored before the signal, so the checker already holds the new values while the slots run;
    // the notification comes after them.
    m_supplies = supplies;
    emit checkFinished(supplies);
    if (notify)
        HXNotificationCenter::defaultCenter().postNotification(kInkCheckerNotification, this, supplies);
}
