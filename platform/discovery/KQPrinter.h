// A printer found on the network (or named by URI), as the discovery library reports it: an
// immutable value shared through std::shared_ptr, safe to hand between threads. Only the account
// flag changes after creation.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class KQPrinter {
public:
    // What a lookup or the browser learnt about the printer.
    struct Description {
        QString displayName;      // DNS-SD service name, else the printer's own name or info
        QString location;         // TXT "note" or printer-location
        QString uuid;             // TXT "UUID" or printer-uuid without "urn:uuid:", as given
        QUrl nearbyURL;           // ipp:// or ipps:// URI to reach it
        QString makeAndModel;     // TXT "ty" or printer-make-and-model
        QString serviceName;      // DNS-SD instance name; empty when found by URI only
        QString serviceType;      // "_ipp._tcp" or "_ipps._tcp"
        QString domain;           // DNS-SD domain, usually "local"
        QString hostName;         // the host the service runs on, as advertised
        QUrl adminURL;            // TXT "adminurl" or printer-more-info
        QStringList documentFormats; // TXT "pdl" or document-format-supported
        bool color = false;       // TXT "Color=T" or color-supported
        bool duplex = false;      // TXT "Duplex=T" or a two-sided sides-supported value
        QVariantMap txtRecord;    // every TXT key and value (strings); empty when found by URI
        bool isNimboltPrinter = false;
    };

    explicit KQPrinter(Description description);

    QString displayName() const { return m_d.displayName; }
    QString location() const { return m_d.location; }
    QString uuid() const { return m_d.uuid; }
    QUrl nearbyURL() const { return m_d.nearbyURL; }
    QString makeAndModel() const { return m_d.makeAndModel; }
    QString serviceName() const { return m_d.serviceName; }
    QString serviceType() const { return m_d.serviceType; }
    QString domain() const { return m_d.domain; }
    QString hostName() const { return m_d.hostName; }
    QUrl adminURL() const { return m_d.adminURL; }
    QStringList documentFormats() const { return m_d.documentFormats; }
    bool color() const { return m_d.color; }
    bool duplex() const { return m_d.duplex; }
    QVariantMap txtRecord() const { return m_d.txtRecord; }

    // YES when the printer is on the user's account printer list (checked when it was found,
    // and set when it is added there).
    bool isNimboltPrinter() const { return m_nimbolt.load(); }
    void setNimboltPrinter(bool on) { m_nimbolt.store(on); }

    // True when the printer takes a driverless format (PWG raster, URF raster or PDF), or
    // does not say which formats it takes.
    bool isDriverless() const;

    // Looks a printer up by DNS-SD service name ("Office", or "Office._ipp._tcp.local"), by an
    // ipp:// or ipps:// URI (asked for its attributes; ".local" hosts are resolved over DNS-SD) or
    // by a dnssd:// URI. Delivers a printer or nullptr exactly once, on a thread of the library's
    // own, within timeoutSeconds; never synchronously, and nothing blocks the calling thread.
    static void printerWithName(const QString &nameOrURL, double timeoutSeconds,
                                std::function<void(std::shared_ptr<KQPrinter>)> completionHandler);

private:
    const Description m_d;
    std::atomic<bool> m_nimbolt{false};
};

Q_DECLARE_METATYPE(std::shared_ptr<KQPrinter>)
