/*
 * Answers a plug-in's requests by going from a weakly held print info to its current printer and
 * that printer's PPD, afresh at each call, so nothing is cached across a change of printer. The
 * object does not keep the print info alive: once that is gone, lookups give null, empty or false
 * and setters do nothing. Only the colour-matching notification and the keyboard focus do without
 * the print info.
 */
#include "JWPDEPluginCallback.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrintSettings.h"

#include <QWidget>

const QString kJWPrintColorMatchingTypeDidChangeNotification = QStringLiteral("JWPrintColorMatchingTypeDidChangeNotification");

namespace {
// Whether a PPD lookup can even name the option and the choice (libcups takes C strings).
bool convertible(const QString &option, const QString &choice)
{
    for (QChar c : option)
        if (c.unicode() > 0x7f)
            return false;
    // The option must be ASCII, while a choice may hold other characters but no NUL, where a C
    // string ends: "A4\0x" would be looked up as "A4".
    return !choice.toUtf8().contains('\0');
}
} // namespace

JWPDEPluginCallback::JWPDEPluginCallback(const std::shared_ptr<HXPrintInfo> &printInfo) : m_printInfo(printInfo) {}

void *JWPDEPluginCallback::printSession()
{
    // The local shared_ptr holds the print info only for this call; the raw handle returned does
    // not prolong its life.
    auto info = printInfo();
    return info ? static_cast<void *>(info->JWPrintSession()) : nullptr;
}

void *JWPDEPluginCallback::printSettings()
{
    auto info = printInfo();
    return info ? static_cast<void *>(info->JWPrintSettings()) : nullptr;
}

void *JWPDEPluginCallback::pageFormat()
{
    auto info = printInfo();
    return info ? static_cast<void *>(info->JWPageFormat()) : nullptr;
}

void *JWPDEPluginCallback::JWPrinter()
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    return printer ? static_cast<void *>(printer->jwPrinter()) : nullptr;
}

ppd_file_s *JWPDEPluginCallback::ppdFile()
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    auto ppd = printer ? printer->ppdWrapper() : nullptr;
    return ppd ? ppd->ppdFile() : nullptr;
}

QVariant JWPDEPluginCallback::printSettingValue(const QString &key)
{
    auto info = printInfo();
    // Stays an invalid QVariant when the print info is gone or the lookup stores nothing.
    QVariant value;
    if (info)
        JWPrintSettingsGetValue(info->JWPrintSettings(), key, &value);
    return value;
}

void JWPDEPluginCallback::setPrintSettingValue(const QString &key, const QVariant &value)
{
    if (auto info = printInfo())
        JWPrintSettingsSetValue(info->JWPrintSettings(), key, value, false);
}

bool JWPDEPluginCallback::willChangePPDOptionKeyValue(const QString &option, const QString &choice)
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    // Without a printer the change is refused; otherwise the printer decides.
    return printer && printer->willChangeOption(option, choice, info);
}

bool JWPDEPluginCallback::isInstalledForOption(const QString &option, const QString &choice)
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    if (!printer)
        return false;
    auto ppd = printer->ppdWrapper();
    // With a printer but no open PPD, or with names a lookup cannot take, nothing can speak
    // against the choice, so it counts as installed. Only a missing printer answers false
    // outright.
    if (!ppd || !ppd->ppdFile() || !convertible(option, choice))
        return true;
    return ppd->isInstalledForOption(option, choice);
}

bool JWPDEPluginCallback::isConstrainedForOption(const QString &option, const QString &choice)
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    auto ppd = printer ? printer->ppdWrapper() : nullptr;
    // Without an open PPD there are no constraints to violate, so the answer is false, which
    // permits the choice just as true does in isInstalledForOption.
    return ppd && ppd->ppdFile() && ppd->isConstrainedForOption(option, choice);
}

void JWPDEPluginCallback::setDefaultButtonTitle(const QString &title)
{
    if (auto info = printInfo())
        info->setPrintButtonTitle(title);
}

void JWPDEPluginCallback::setDefaultButtonEnabled(bool enabled)
{
    if (auto info = printInfo())
        info->setPrintButtonEnabled(enabled);
}

void JWPDEPluginCallback::colorMatchingDidChange()
{
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintColorMatchingTypeDidChangeNotification, this);
}

QStringList JWPDEPluginCallback::ppdKeysSupportedArray()
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    // The keywords come in the map's ascending key order, not in the order they were registered.
    return printer ? printer->ppdKeysSupportedDict().keys() : QStringList();
}

void JWPDEPluginCallback::addSupportedPPDKeysDict(const QVariantMap &keys)
{
    auto info = printInfo();
    auto printer = info ? info->currentPrinter() : nullptr;
    if (!printer)
        return;
    // Bound by reference so that the inserts reach the printer's own map; a copy would lose them.
    // Entries are merged one by one, and keywords that keys does not mention keep their panel
    // kind.
    QVariantMap &registry = printer->ppdKeysSupportedDict();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        registry.insert(it.key(), it.value());
}

bool JWPDEPluginCallback::setKeyboardFocus(QWidget *view)
{
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    // setFocus reports no result, so the answer is true even for a null view.
    return true;
}
