// The host-info object handed to an in-process plug-in with its request for panels: every answer
// comes from the shared print info and its current printer at the moment of the call.
#pragma once

#include "JWPDEPlugIn.h"

#include "platform/hx/HXObject.h"

#include <memory>

class HXPrintInfo;

// Posted on the default centre with the callback object (not the print info) as object.
extern const QString kJWPrintColorMatchingTypeDidChangeNotification; // "JWPrintColorMatchingTypeDidChangeNotification"

class JWPDEPluginCallback : public HXObject, public JWPDEHostInfo {
public:
    explicit JWPDEPluginCallback(const std::shared_ptr<HXPrintInfo> &printInfo);
    static std::shared_ptr<JWPDEPluginCallback> initWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
    {
        return std::make_shared<JWPDEPluginCallback>(printInfo);
    }

    void *printSession() override;
    void *printSettings() override;
    void *pageFormat() override;
    void *JWPrinter() override;
    ppd_file_s *ppdFile() override;
    QVariant printSettingValue(const QString &key) override;
    void setPrintSettingValue(const QString &key, const QVariant &value) override;
    bool willChangePPDOptionKeyValue(const QString &option, const QString &choice) override;
    bool isInstalledForOption(const QString &option, const QString &choice) override;
    bool isConstrainedForOption(const QString &option, const QString &choice) override;
    void setDefaultButtonTitle(const QString &title) override;
    void setDefaultButtonEnabled(bool enabled) override;
    void colorMatchingDidChange() override;
    QStringList ppdKeysSupportedArray() override;
    void addSupportedPPDKeysDict(const QVariantMap &keys) override;
    bool setKeyboardFocus(QWidget *view) override;

    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo.lock(); }

private:
    std::weak_ptr<HXPrintInfo> m_printInfo;
};
