// The collapsible pane that carries one panel of the application's own plug-in: the panel's view
// sits in the pane's expanded part; opening reads the panel's values once, closing stores them
// (and stays open while the panel refuses), and the print check stores them before asking.
#pragma once

#include "panel/JWDisclosurePrintOptionController.h"

#include <memory>

class JWGeneralPDEPlugin;

class JWAppPDEController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWAppPDEController(QObject *parent = nullptr);
    ~JWAppPDEController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWAppPDE"); }

    std::shared_ptr<JWGeneralPDEPlugin> applicationPDEPlugin() const { return m_applicationPDEPlugin; }
    void setApplicationPDEPlugin(std::shared_ptr<JWGeneralPDEPlugin> plugin) { m_applicationPDEPlugin = std::move(plugin); }
    QWidget *appOptionsViewHolder() const { return m_appOptionsViewHolder; }

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void awakeFromInterface() override;
    // "name: text" of each entry the plug-in's panel summarises (group headings and entries
    // without a text left out), joined with " • "; empty, leaving the title alone, when the
    // panel gives none.
    QString summary() const;
    bool shouldAllowPrint() override;

public Q_SLOTS:
    void disclosureButtonClicked(QObject *sender = nullptr) override;

private:
    std::shared_ptr<JWGeneralPDEPlugin> m_applicationPDEPlugin;
    QPointer<QWidget> m_appOptionsViewHolder;
};
