// Inside the printing library: the ticket, print-settings, page-format, session and preset objects.
// For the library's own sources and its tests only.
#pragma once

#include "JWBase.h"
#include "JWTypes.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

struct JWOpaqueTicket : JWObject {
    struct Item {
        QVariant value;
        bool locked = false;
    };

    QString type;
    QMap<QString, Item> items;
    // Retained sub-tickets by type, index order, no gaps.
    QMap<QString, QList<JWTicketRef>> subTickets;
    QMap<QString, QString> writers; // key -> client identifier of its last string writer
    quint64 generation = 1;

    ~JWOpaqueTicket() override;
    void changed() { ++generation; }
};

// Print settings and page formats: an object with identity around a ticket it owns.
struct JWTicketBaseObject : JWObject {
    JWTicketRef ticket = nullptr; // retained
    bool usingRemoteObjects = false;

    ~JWTicketBaseObject() override;
};

struct JWOpaquePrintSettings : JWTicketBaseObject {};

struct JWOpaquePageFormat : JWTicketBaseObject {
    // The paper answered by JWGetPageFormatPaper and the paper ticket it was made from (both
    // retained, so the ticket's address cannot be reused while the cache names it).
    JWPaper cachedPaper = nullptr;
    JWTicketRef cachedPaperTicket = nullptr;
    quint64 cachedPaperGeneration = 0;

    ~JWOpaquePageFormat() override;
    void dropPaperCache();
};

struct JWOpaqueSession : JWObject {
    JWPrinter printer = nullptr; // retained
    bool applicationSetPrinter = false;
    uint16_t destinationType = 1;
    QString destinationFormat;
    QUrl destinationLocation;
    bool hideFileExtension = false;
    QVariantMap data;
    QStringList documentTags;
    bool colorMatchingModeLocked = false;
    QString presetGraphicsType;
    bool usingRemoteObjects = false;

    ~JWOpaqueSession() override;
};

struct JWOpaquePreset : JWObject {
    QVariantMap attributes;
};
