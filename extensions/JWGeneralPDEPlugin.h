// The wrapper of a panel loaded into the print panel's own process. Every call into the panel
// is guarded: an exception is logged and answered with the operation's fallback (a failure
// status, consent for shouldHide and shouldPrint, none for a summary or a list), so a faulty
// panel never takes the print panel down.
#pragma once

#include "JWBasePDEPlugin.h"

#include <functional>
#include <optional>

class JWGeneralPDEPlugin : public JWBasePDEPlugin {
public:
    JWGeneralPDEPlugin(std::shared_ptr<JWPDEPanel> panel, QWidget *parentView, HXBundle *bundle,
                       std::shared_ptr<JWPDEPluginCallback> callback);
    // initPlugin:parentView:pluginBundle:callbackObject:
    static std::shared_ptr<JWGeneralPDEPlugin> initPlugin(std::shared_ptr<JWPDEPanel> panel, QWidget *parentView,
                                                          HXBundle *bundle, std::shared_ptr<JWPDEPluginCallback> callback)
    {
        return std::make_shared<JWGeneralPDEPlugin>(std::move(panel), parentView, bundle, std::move(callback));
    }
    ~JWGeneralPDEPlugin() override;

    QWidget *pdeView() override;
    QString title() override;
    QString pdeKind() override;
    HXBundle *pluginBundle() const override { return m_pluginBundle; }
    QStringList getSupportedPPDOptionKeys() override;
    JWPDEPanel *plugin() const override { return m_plugin.get(); }
    int32_t show() override;
    int32_t hide(bool force) override;
    int32_t writeValuesToPrintSettings() override;
    int32_t readValuesFromPrintSettings() override;
    QVariantMap summaryInfo() override;
    bool allowedToDismiss() override;
    void printWindowWillClose(bool closedWithoutPrinting) override;
    int32_t terminate() override;
    void PPDOptionKeyValueDidChange(const QString &option, const QString &choice) override;
    void willShow();
    // jw_setPPDKeysToSupport of a printer-features panel; NO when the panel does not offer it.
    bool setPPDKeysToSupport();

    bool haveReadValues() const { return m_haveReadValues; }
    // "LoamPDEPlugin title='…' pdeKind='…'"
    QString description();

protected:
    // Runs one call into the panel; an exception is logged with the operation's name and the
    // fallback answered instead.
    template <class T, class F>
    T guarded(const char *operation, T fallback, F &&call);
    void guardedVoid(const char *operation, const std::function<void()> &call);
    // The panel's own answer to optionalOperations(), asked once.
    bool implements(uint32_t operation);

private:
    void logException(const char *operation, const char *what);

    std::shared_ptr<JWPDEPanel> m_plugin;
    HXBundle *m_pluginBundle = nullptr;
    bool m_haveReadValues = false;
    bool m_viewFetched = false;
    std::optional<QString> m_panelName;
    std::optional<QString> m_panelKind;
    std::optional<uint32_t> m_optional;
};
