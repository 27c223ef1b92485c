// Shared by the print-info tests: a recorder of announcements and notifications, readers of the
// four stores, and a printer that approves or refuses option changes.
#pragma once

#include "model/JWPrintInfoKeys.h"
#include "model/JWPrinterOptionApprover.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace printinfo_test {

// Every key a print info announces: its properties, the misspelt laminate key and the toolkit's own.
inline QStringList allObservedKeys()
{
    return {
        "currentPrinter", "presetObject", "numCopies", "duplexMode", "colorModel", "savedColorModel",
        "paperOrientation", "paperScaling", "pageCount", "pageRanges", "paperSizeObject", "mediaType",
        "feedFromSlot", "quality", "nUpEnabled", "nUpRowsColumns", "numNUpRows", "numNUpColumns",
        "nUpLayoutDirection", "pageBorderType", "bookletStyle", "flipHorizontal", "collatePages",
        "pagesToPrint", "pageOrder", "scaleToFitPaperSize", "destinationPaperSize", "suggestedPaperSize",
        "usingSuggestedPaper", "scaleDownOnly", "faxRecipientList", "faxToDisplayString",
        "faxDialingPrefix", "faxUseCoverPage", "faxCoverPageSubject", "faxCoverPageMessage",
        "watermarkLocation", "watermarkJustification", "watermarkText", "finishingOptionSelection",
        "finishingTemplate", "stapleFinishing", "punchFinishing", "foldFinishing", "laminateFinishing",
        "lamintateFinishing", "coatFinishing", "trimFinishing", "baleFinishing", "outputBin",
        "pageStackOrder", "jobPIN", "jobAccountID", "destinationType", "destinationFormat",
        "destinationURL", "dismissalAction", "hidesFileExtension", "jobName", "davrelTagNames",
        "pageFormatPrinter", "panelOptionFlags", "origPrintInfo", "appliedPresetsList",
        "presetsController", "printButtonTitle", "printButtonEnabled", "remotePDEHost",
        "disclosedPrinterOptions", "orientation", "scalingFactor", "paperSize", "printer",
    };
}

// Records, in order, the keys a print info announces and the three notifications about it.
class Recorder {
public:
    explicit Recorder(HXPrintInfo &info) : m_info(info)
    {
        for (const QString &key : allObservedKeys())
            m_tokens.push_back(info.observe(key, [this, key] {
                m_announced.append(key);
                if (onAnnounce)
                    onAnnounce(key);
            }));
        auto &center = HXNotificationCenter::defaultCenter();
        for (const QString &name : {kJWPrintSettingsChangedNotification, kJWPageFormatInfoChangedNotification})
            m_tokens.push_back(center.addObserver(name, &info, [this, name](const HXNotification &) {
                m_posted.append(name);
            }));
        m_tokens.push_back(center.addObserver(kHXPrintInfoDidChangeNotification, nullptr,
                                              [this](const HXNotification &n) {
                                                  if (!n.object)
                                                      m_posted.append(kHXPrintInfoDidChangeNotification);
                                              }));
    }

    const QStringList &announced() const { return m_announced; }
    int posts(const QString &name) const { return int(m_posted.count(name)); }
    int totalPosts() const { return int(m_posted.size()); }
    void clear()
    {
        m_announced.clear();
        m_posted.clear();
    }

    std::function<void(const QString &)> onAnnounce;

private:
    HXPrintInfo &m_info;
    std::vector<HXObservationToken> m_tokens;
    QStringList m_announced;
    QStringList m_posted;
};

// Store readers; each answers an invalid QVariant for a missing value.
inline QVariant settingAt(const HXPrintInfo &info, const QString &key)
{
    QVariant v;
    JWPrintSettingsGetValue(info.JWPrintSettings(), key, &v);
    return v;
}

inline QVariant pageFormatAt(const HXPrintInfo &info, const QString &key)
{
    QVariant v;
    JWTicketGetItem(JWPageFormatGetTicket(info.JWPageFormat()), key, &v);
    return v;
}

// A printer that approves or refuses every option change and remembers what it was asked.
class FakePrinter : public HXObject, public JWPrinterOptionApprover {
public:
    bool approves = true;
    bool wiskel = false;
    QString colorDefault;
    uint32_t duplexDefault = 1;
    QList<QPair<QString, QString>> asked;
    // Runs inside the approval, before the print info writes its own value.
    std::function<void()> duringApproval;

    bool willChangeOption(const QString &option, const QString &choice,
                          const std::shared_ptr<HXPrintInfo> &printInfo) override
    {
        asked.append({option, choice});
        if (duringApproval)
            duringApproval();
        return approves && printInfo;
    }
    QString defaultColorOption() override { return colorDefault; }
    uint32_t defaultDuplexMode() override { return duplexDefault; }
    bool isWiskel() const override { return wiskel; }
};

inline std::shared_ptr<FakePrinter> installPrinter(HXPrintInfo &info)
{
    auto printer = std::make_shared<FakePrinter>();
    info.setDictionaryObject(kJWCurrentPrinterKey, printer);
    return printer;
}

} // namespace printinfo_test
