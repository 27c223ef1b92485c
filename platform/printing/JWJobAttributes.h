// Print settings (the dictionary form of a print-settings ticket) turned into the job attributes
// and PPD options that a print job carries to the scheduler: IPP job-template attributes such as
// "copies", "sides" and "media", and the PPD main keywords of the destination's PPD.
#pragma once

#include "JWTypes.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <climits>

typedef struct ppd_file_s ppd_file_t;
typedef struct cups_option_s cups_option_t;

// One attribute or PPD option as the job carries it. `value` holds the plain value; for a
// multi-valued attribute (`list`) the values are separated by commas.
struct JWJobAttribute {
    QByteArray name;
    QByteArray value;
    bool list = false;
    bool secret = false; // a PIN or password: never logged, never shown
};

// A page range of a job, 1-based and inclusive; INT_MAX as last page means "to the end".
struct JWJobPageRange {
    int first = 1;
    int last = INT_MAX;
    bool operator==(const JWJobPageRange &) const = default;
};

// What the settings alone do not tell about the job and its destination.
struct JWJobAttributeContext {
    // The job's name; when empty the settings' job name ("com.zelto.print.JobInfo.JWJobName").
    QString jobName;
    // The print info's page ranges when it kept several; empty: first and last page of the settings.
    QList<JWJobPageRange> pageRanges;
    // Whether the destination takes a job PIN / account ID. A PPD given to the builder adds its
    // own answer ("cupsJobPassword", "cupsJobAccountId", "cupsMandatory").
    bool destinationAcceptsPIN = false;
    bool destinationAcceptsAccountID = false;
    // Whether secrets may travel to the destination: false for an unencrypted connection to a
    // scheduler that is not on this machine.
    bool secretsAllowed = true;
};

// The attributes of one job, in the order they were made; a name appears at most once.
class JWJobAttributes {
public:
    const QList<JWJobAttribute> &attributes() const { return m_attrs; }
    bool isEmpty() const { return m_attrs.isEmpty(); }
    bool contains(const QByteArray &name) const;
    QByteArray value(const QByteArray &name) const;
    QStringList names() const;
    // Adds or replaces one attribute.
    void set(const QByteArray &name, const QByteArray &value, bool list = false, bool secret = false);
    void remove(const QByteArray &name);

    // A new libcups option array (free with cupsFreeOptions). The encoder splits keyword and enum
    // values at commas (the lists) and takes name and text values whole, so every value reaches
    // the request as it stands here; keyword values never hold a comma of their own.
    int toCupsOptions(cups_option_t **outOptions) const;
    // "name=value name=value ..." for the log, with secrets and account IDs masked.
    QString description() const;

private:
    QList<JWJobAttribute> m_attrs;
};

// Builds the attributes of a job from its print settings. `ppd` (may be null) is the destination
// queue's PPD: with it, every PPD main keyword of the settings that names a job option of the PPD
// and holds one of its choices is passed on; without it, only a fixed set of common keywords is.
// Secrets (PIN, passwords) go only to a destination that takes them, and only when
// context.secretsAllowed. Answers kJWParamErr when a PIN the destination takes cannot be sent
// safely (the job would otherwise print without the protection the user asked for).
JWStatus JWJobAttributesFromSettings(const QVariantMap &settings, ppd_file_t *ppd,
                                     const JWJobAttributeContext &context, JWJobAttributes *outAttributes);

// The same from a print-settings object (through its dictionary form). Main thread: the
// settings object is not for sharing between threads.
JWStatus JWJobAttributesFromPrintSettings(JWPrintSettings settings, ppd_file_t *ppd,
                                          const JWJobAttributeContext &context, JWJobAttributes *outAttributes);

// An output-bin PPD keyword ("FaceUp", "Stacker1") as its IPP keyword ("face-up", "stacker-1").
QByteArray JWOutputBinIPPKeyword(const QString &ppdKeyword);
// A media name of a PPD ("Letter", "Custom.612x792") as its PWG self-describing name, or empty.
QByteArray JWMediaPWGName(const QString &ppdMediaName);
