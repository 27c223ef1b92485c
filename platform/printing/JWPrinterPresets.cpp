// Printer presets from the attributes of a PPD.
#include "JWPrinterPresets.h"

#include "JWPreset.h"
#include "JWPrinter.h"

#include <QRegularExpression>
#include <QString>
#include <QVariantMap>
#include <cups/ppd.h>

// Turns each preset attribute of an open PPD into a preset object. JWPrinterCopyPresets looks up
// the printer's PPD and hands it to JWPPDCopyPresets, which gathers the attributes, has
// parsePresetValue split each value into two maps, and joins those maps into one record per
// preset. The output list is emptied before the PPD is checked, so a failed call leaves no old
// entries in it.
const char *const kJWPPDPresetAttribute = "cupsPreset";

namespace {

const QString kAttributePrefix = QStringLiteral("com.zelto.print.preset.");

// Reads one preset's value: option choices into settings, "name value" lines into attributes.
void parsePresetValue(const QString &value, QVariantMap &settings, QVariantMap &attributes)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &rawLine : value.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(QLatin1Char('*'))) {
            const qsizetype space = line.indexOf(blanks);
            const QString name = space < 0 ? line : line.left(space);
            const QString rest = space < 0 ? QString() : line.mid(space).trimmed();
            // A name without a value is dropped, so a bare graphics type line leaves the caller's
            // "General" in place.
            if (name.startsWith(kAttributePrefix) && !rest.isEmpty())
                attributes.insert(name, rest);
            continue;
        }
        const QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
        // "*cupsPrintQuality High *ColorModel RGB" gives two pairs, at i = 0 and i = 2; a keyword
        // that ends the line has no choice and is ignored.
        for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
            if (!tokens[i].startsWith(QLatin1Char('*')) || tokens[i].size() < 2)
                continue;
            const QString keyword = tokens[i].mid(1);
            const QString &choice = tokens[i + 1];
            // The second keyword is not skipped here: "*Duplex *MediaType Glossy" drops Duplex and
            // still stores MediaType = Glossy.
            if (choice.startsWith(QLatin1Char('*')))
                continue;
            settings.insert(keyword, choice);
            ++i;
        }
    }
}

} // namespace

JWStatus JWPPDCopyPresets(ppd_file_t *ppd, QList<JWPreset> *outPresets)
{
    if (!outPresets)
        return kJWParamErr;
    outPresets->clear();
    if (!ppd)
        return kJWNotFoundErr;
    // Collect the specs first: ppdLocalizeAttr moves the PPD's attribute iterator.
    QList<QByteArray> specs;
    QList<QByteArray> values;
    for (ppd_attr_t *a = ppdFindAttr(ppd, kJWPPDPresetAttribute, nullptr); a;
         a = ppdFindNextAttr(ppd, kJWPPDPresetAttribute, nullptr)) {
        specs.append(QByteArray(a->spec));
        values.append(QByteArray(a->value ? a->value : ""));
    }
    for (qsizetype i = 0; i < specs.size(); ++i) {
        QString name;
        if (ppd_attr_t *localized = ppdLocalizeAttr(ppd, kJWPPDPresetAttribute, specs[i].constData()))
            name = QString::fromUtf8(localized->text).trimmed();
        if (name.isEmpty())
            name = QString::fromUtf8(specs[i]).trimmed();
        if (name.isEmpty())
            continue;
        QVariantMap settings;
        QVariantMap attributes{{kJWPresetGraphicsTypeKey, QStringLiteral("General")}};
        parsePresetValue(QString::fromUtf8(values[i]), settings, attributes);
        // Set after parsing, so that a line in the value cannot replace the id, behavior or
        // settings.
        attributes.insert(kJWPresetIDKey, name);
        attributes.insert(kJWPresetBehaviorKey, qlonglong(0));
        attributes.insert(kJWPresetSettingsKey, settings);
        JWPreset preset = nullptr;
        // A preset that cannot be created is left out; the others are still returned with
        // kJWNoErr.
        if (JWPresetCreateWithAttributes(attributes, &preset) == kJWNoErr && preset)
            outPresets->append(preset);
    }
    return kJWNoErr;
}

JWStatus JWPrinterCopyPresets(JWPrinter printer, QList<JWPreset> *outPresets)
{
    if (!outPresets)
        return kJWParamErr;
    outPresets->clear();
    if (!printer)
        return kJWParamErr;
    return JWPPDCopyPresets(JWPrinterGetPPD(printer), outPresets);
}
