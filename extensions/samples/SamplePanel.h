// What the sample plug-ins share: a panel with a name, a kind and a view it owns until the host
// takes the view into its own widgets, and a plug-in that hands out one panel for the print panel.
#pragma once

#include "extensions/JWPDEPlugIn.h"

#include <QPointer>
#include <QWidget>

class SamplePanel : public JWPDEPanel {
public:
    SamplePanel(QString name, QString kind, JWPDEHostInfo *host) : m_name(std::move(name)), m_kind(std::move(kind)), m_host(host) {}
    ~SamplePanel() override
    {
        if (m_view)
            delete m_view.data();
    }

    QString panelName() override { return m_name; }
    QString panelKind() override { return m_kind; }
    QWidget *panelView() override
    {
        if (!m_view)
            m_view = makeView();
        return m_view;
    }
    bool restoreValuesAndReturnError(QString *) override { return true; }
    bool saveValuesAndReturnError(QString *) override { return true; }
    void willShow() override {}
    bool shouldHide() override { return true; }
    QVariantMap summaryInfo() override { return {}; }

protected:
    virtual QWidget *makeView() = 0;
    JWPDEHostInfo *host() const { return m_host; }
    QWidget *view() const { return m_view; }

private:
    QString m_name, m_kind;
    JWPDEHostInfo *m_host;
    QPointer<QWidget> m_view;
};

// One panel of class P for the print panel, none for the page-setup sheet.
template <class P>
class SamplePlugIn : public JWPDEPlugIn {
public:
    std::vector<std::shared_ptr<JWPDEPanel>> JWPDEPanelsForType(const QString &type, JWPDEHostInfo *host) override
    {
        if (type != QLatin1String(kJWPDEPrintPanelType))
            return {};
        return {std::make_shared<P>(host)};
    }
};

// One panel of class P for a printer vendor's bundle: asked for the vendor options type in the
// print panel's process and for the print panel type in the remote pane service.
template <class P>
class SampleVendorPlugIn : public JWPDEPlugIn {
public:
    std::vector<std::shared_ptr<JWPDEPanel>> JWPDEPanelsForType(const QString &type, JWPDEHostInfo *host) override
    {
        if (type != QLatin1String("D620DC0C-6192-4EDE-B766-97F432E3DCD4") && type != QLatin1String(kJWPDEPrintPanelType))
            return {};
        return {std::make_shared<P>(host)};
    }
};
