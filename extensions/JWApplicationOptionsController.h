// The holder of the application's own panes for one print info: one JWAppAccessoryController per
// accessory view controller the application handed the panel, and one JWAppPDEController per
// panel of the plug-ins its Info file names under "PrintDialogExtensions" (bundles in its
// built-in plug-ins folder). It answers the panel's print check for them and their widest view.
#pragma once

#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXObject.h"

#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class HXBundle;
class HXPrintInfo;
class HXViewController;
class JWAppAccessoryController;
class JWAppPDEController;
class QWidget;

extern const QString kJWPrintDialogExtensionsKey; // "PrintDialogExtensions"

class JWApplicationOptionsController : public HXObject, public JWApplicationOptionsHost {
public:
    explicit JWApplicationOptionsController(const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JWApplicationOptionsController() override;

    QList<JWDisclosurePrintOptionController *> loadAppAccessoryControllers(const QList<HXViewController *> &accessories) override;
    QList<JWDisclosurePrintOptionController *> loadAppPDEControllers(const QString &pluginType) override;
    // The panes of the panels of the bundle at path (a Copies & Pages pane first); empty when
    // the bundle cannot be opened or lies outside the application's plug-ins folder.
    QList<JWAppPDEController *> activatePDEPlugin(const QString &bundlePath, const QString &pluginType);
    QList<JWDisclosurePrintOptionController *> appAccessoryControllers() override;
    QList<JWDisclosurePrintOptionController *> appPDEControllers() const;
    bool hasCopiesPagesPDE() override { return m_hasCopiesPagesPDE; }
    double maxAppOptionWidth() override;
    bool shouldAllowPrint() override;

    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    HXBundle *fendrelBundle() const { return m_fendrelBundle; }

private:
    std::shared_ptr<HXPrintInfo> m_printInfo;
    HXBundle *m_fendrelBundle = nullptr;
    std::vector<std::unique_ptr<JWDisclosurePrintOptionController>> m_panes; // every pane ever made
    std::optional<QList<JWAppAccessoryController *>> m_appAccessoryControllers;
    std::optional<QList<JWAppPDEController *>> m_appPDEControllers;
    bool m_hasCopiesPagesPDE = false;
};

// The title of an application pane: its own, else the application's "RZBundleName", else the
// process name.
QString JWApplicationPaneTitle(const QString &ownTitle);
// One entry of an application pane's summary line, "name: description" in the panel's language.
QString JWApplicationSummaryEntry(const QString &name, const QString &description);
// The frame an application's view brings: the size it was given, else the size it asks for
// (a widget never resized has no frame of its own yet).
QSize JWApplicationViewFrameSize(const QWidget *view);
// Places the application's view in the pane's holder, flush top and bottom; full width, or at
// its own width centred. A view not laid out by a layout keeps its current height (and, when not
// full width, its width).
void JWEmbedApplicationView(QWidget *holder, QWidget *view, bool fullWidth);
