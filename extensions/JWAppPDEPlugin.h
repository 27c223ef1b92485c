// The wrapper of a panel from the application's own plug-in: the application pane embeds the
// panel's view in its own layout, so showing only reads the values once and tells the panel.
#pragma once

#include "JWGeneralPDEPlugin.h"

class JWAppPDEPlugin : public JWGeneralPDEPlugin {
public:
    using JWGeneralPDEPlugin::JWGeneralPDEPlugin;
    static std::shared_ptr<JWAppPDEPlugin> initPlugin(std::shared_ptr<JWPDEPanel> panel, QWidget *parentView,
                                                      HXBundle *bundle, std::shared_ptr<JWPDEPluginCallback> callback)
    {
        return std::make_shared<JWAppPDEPlugin>(std::move(panel), parentView, bundle, std::move(callback));
    }

    int32_t show() override;
};
