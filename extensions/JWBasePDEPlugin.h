// The wrapper through which the print panel uses every dialog-extension panel, whatever its
// origin: default answers for every operation, and attaching and detaching the panel's view.
//
// Statuses are 0 for success and kJWPDEPanelFailure for a refusal or a failure of the panel.
#pragma once

#include "platform/hx/HXObject.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <memory>

class HXBundle;
class JWPDEPanel;
class JWPDEPluginCallback;

constexpr int32_t kJWPDEPanelFailure = -9531;

// Summary dictionary keys ({"SummaryTitle", "SummaryPDEKind", "SummaryInfoList"}; a list entry is
// {"SummaryTitle", "SummaryInfo"} or {"SummaryGroupTitle"}).
extern const QString kJWSummaryTitleKey;      // "SummaryTitle"
extern const QString kJWSummaryPDEKindKey;    // "SummaryPDEKind"
extern const QString kJWSummaryInfoListKey;   // "SummaryInfoList"
extern const QString kJWSummaryInfoKey;       // "SummaryInfo"
extern const QString kJWSummaryGroupTitleKey; // "SummaryGroupTitle"

class JWBasePDEPlugin : public HXObject {
public:
    explicit JWBasePDEPlugin(QWidget *parentView = nullptr);
    ~JWBasePDEPlugin() override;

    virtual QWidget *pdeView();
    void setParentPDEView(QWidget *view) { m_parentView = view; }
    QWidget *parentView() const { return m_parentView; }
    QWidget *pluginView() const { return m_pluginView; }
    void setPluginView(QWidget *view) { m_pluginView = view; }
    std::shared_ptr<JWPDEPluginCallback> callbackObject() const { return m_callbackObject; }
    void setCallbackObject(std::shared_ptr<JWPDEPluginCallback> callback) { m_callbackObject = std::move(callback); }

    virtual QString title();
    virtual QString pdeKind();
    virtual HXBundle *pluginBundle() const;
    // Null when the panel names none.
    virtual QStringList getSupportedPPDOptionKeys();
    virtual JWPDEPanel *plugin() const;
    // Attaches the plug-in view to the parent view: flush top and bottom, centred across.
    virtual int32_t show();
    // Hides the plug-in view and takes it out of its parent.
    virtual int32_t hide(bool force);
    virtual void setHeight(double height) {}
    virtual int32_t writeValuesToPrintSettings() { return 0; }
    virtual int32_t readValuesFromPrintSettings() { return 0; }
    // The summary dictionary, or an empty map for none.
    virtual QVariantMap summaryInfo() { return {}; }
    // Whether the print panel may print or close now.
    virtual bool allowedToDismiss() { return true; }
    // Whether the panel has shown help of its own.
    virtual bool showPDEPanelHelp() { return false; }
    virtual void printWindowWillClose(bool closedWithoutPrinting) {}
    virtual int32_t terminate() { return 0; }
    virtual bool commitEditing() { return true; }
    virtual void PPDOptionKeyValueDidChange(const QString &option, const QString &choice) {}

private:
    std::shared_ptr<JWPDEPluginCallback> m_callbackObject;
    QPointer<QWidget> m_parentView;
    QPointer<QWidget> m_pluginView;
};
