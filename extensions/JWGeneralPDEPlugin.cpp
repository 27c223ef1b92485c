/*
 * Passes the print panel's requests on to one plug-in panel and keeps the panel's exceptions from
 * reaching the caller. Calls go through guarded, which logs an exception and returns a fallback
 * chosen for that operation. Name, kind, view and the set of optional operations are asked for
 * once and kept. The flag for values having been read links the rest: reading sets it, showing and
 * summarising read first if it is unset, and writing does nothing until it is set.
 */
#include "JWGeneralPDEPlugin.h"

#include "JWPDEPlugIn.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXLog.h"

#include <exception>

JWGeneralPDEPlugin::JWGeneralPDEPlugin(std::shared_ptr<JWPDEPanel> panel, QWidget *parentView, HXBundle *bundle,
                                       std::shared_ptr<JWPDEPluginCallback> callback)
    : JWBasePDEPlugin(parentView), m_plugin(std::move(panel)), m_pluginBundle(bundle)
{
    setCallbackObject(std::move(callback));
}

JWGeneralPDEPlugin::~JWGeneralPDEPlugin() = default;

void JWGeneralPDEPlugin::logException(const char *operation, const char *what)
{
    const QString bundle = m_pluginBundle ? m_pluginBundle->bundlePath() : QStringLiteral("(no bundle)");
    // Takes the stored name rather than calling title: if panelName itself throws, nothing is
    // stored yet, and title would call it again and end up here without end.
    const QString name = m_panelName.value_or(QString());
    qCWarning(lcFendrelExtensions, "%s: the panel %s of %s raised an exception in %s: %s", HX_METHOD,
              qPrintable(name.isEmpty() ? QStringLiteral("(unnamed)") : name), qPrintable(bundle), operation, what);
}

// The fallback decides what a throwing panel means: false for saving and restoring, so they count
// as failed, but true for shouldHide and shouldPrint, so the panel cannot block hiding or printing
// by throwing.
template <class T, class F>
T JWGeneralPDEPlugin::guarded(const char *operation, T fallback, F &&call)
{
    try {
        return call();
    } catch (const std::exception &e) {
        logException(operation, e.what());
    } catch (...) {
        logException(operation, "unknown exception");
    }
    return fallback;
}

void JWGeneralPDEPlugin::guardedVoid(const char *operation, const std::function<void()> &call)
{
    // The zeros only give guarded a type to return, as it cannot store a result of type void.
    guarded(operation, 0, [&] {
        call();
        return 0;
    });
}

bool JWGeneralPDEPlugin::implements(uint32_t operation)
{
    if (!m_plugin)
        return false;
    // Asked once. If the call throws, the stored set is 0 and the panel counts as offering none of
    // the optional operations.
    if (!m_optional)
        m_optional = guarded("optionalOperations", 0u, [this] { return m_plugin->optionalOperations(); });
    return (*m_optional & operation) != 0;
}

QString JWGeneralPDEPlugin::description()
{
    return QStringLiteral("LoamPDEPlugin title='%1' pdeKind='%2'").arg(title(), pdeKind());
}

QWidget *JWGeneralPDEPlugin::pdeView()
{
    if (!pluginView() && m_plugin && !m_viewFetched) {
        // Set before the call, so a panel that throws or returns no view is not asked for one
        // again.
        m_viewFetched = true;
        setPluginView(guarded("panelView", static_cast<QWidget *>(nullptr), [this] { return m_plugin->panelView(); }));
    }
    return pluginView();
}

QString JWGeneralPDEPlugin::title()
{
    if (!m_plugin)
        return {};
    if (!m_panelName)
        m_panelName = guarded("panelName", QString(), [this] { return m_plugin->panelName(); });
    // A Copies & Pages panel gets the print dialog's own localized title whatever it calls itself;
    // its own name is still stored above for the log.
    if (pdeKind() == QLatin1String(kJWPDECopiesAndPagesKind))
        return jwGetLocalizedString(QStringLiteral("Copies & Pages"));
    return *m_panelName;
}

QString JWGeneralPDEPlugin::pdeKind()
{
    if (!m_plugin)
        return {};
    if (!m_panelKind)
        m_panelKind = guarded("panelKind", QString(), [this] { return m_plugin->panelKind(); });
    return *m_panelKind;
}

QStringList JWGeneralPDEPlugin::getSupportedPPDOptionKeys()
{
    // Also false without a panel, so the call below never meets a null one.
    if (!implements(kJWPDESupportedPPDOptionKeys))
        return {};
    return guarded("supportedPPDOptionKeys", QStringList(), [this] { return m_plugin->supportedPPDOptionKeys(); });
}

void JWGeneralPDEPlugin::willShow()
{
    if (m_plugin)
        guardedVoid("willShow", [this] { m_plugin->willShow(); });
}

int32_t JWGeneralPDEPlugin::show()
{
    if (!m_plugin)
        return 0;
    if (!m_haveReadValues)
        readValuesFromPrintSettings();
    // Has to come before the base class's show, which attaches only a view already set. A failed
    // read does not stop the panel from being shown.
    pdeView();
    JWBasePDEPlugin::show();
    willShow();
    return 0;
}

int32_t JWGeneralPDEPlugin::hide(bool force)
{
    if (!m_plugin)
        return 0;
    // With force the panel is not asked at all. A refusal leaves the view attached and visible.
    if (!force && !guarded("shouldHide", true, [this] { return m_plugin->shouldHide(); }))
        return kJWPDEPanelFailure;
    return JWBasePDEPlugin::hide(force);
}

int32_t JWGeneralPDEPlugin::writeValuesToPrintSettings()
{
    // A panel that never loaded its values has nothing of the user's to store.
    if (!m_haveReadValues || !m_plugin)
        return 0;
    // The panel's error text is dropped with the lambda; callers learn only whether saving worked.
    const bool saved = guarded("saveValuesAndReturnError", false, [this] {
        QString error;
        return m_plugin->saveValuesAndReturnError(&error);
    });
    return saved ? 0 : kJWPDEPanelFailure;
}

int32_t JWGeneralPDEPlugin::readValuesFromPrintSettings()
{
    if (!m_plugin)
        return 0;
    const bool restored = guarded("restoreValuesAndReturnError", false, [this] {
        QString error;
        return m_plugin->restoreValuesAndReturnError(&error);
    });
    // Set even when restoring failed, so showing does not try again and later writes do reach the
    // panel. Only summaryInfo takes it back.
    m_haveReadValues = true;
    return restored ? 0 : kJWPDEPanelFailure;
}

QVariantMap JWGeneralPDEPlugin::summaryInfo()
{
    if (!m_plugin)
        return {};
    // The collapsed pane asks before the user ever opens it: a panel that cannot load its values
    // gives no summary and still counts as never loaded, so it holds nothing up at print time.
    if (!m_haveReadValues && readValuesFromPrintSettings() != 0) {
        // With the flag cleared, the next summary request or show tries the read again.
        m_haveReadValues = false;
        return {};
    }
    const QVariantMap panelSummary = guarded("summaryInfo", QVariantMap(), [this] { return m_plugin->summaryInfo(); });
    if (panelSummary.isEmpty())
        return {};
    QVariantList list;
    const auto order = panelSummary.constFind(QStringLiteral(kJWPDESummaryDisplayOrderKey));
    // The order list decides both sequence and content. With values Size = A4 and Ink = Black and
    // the order [Ink, Tray], only Ink is listed: Tray has no value and Size is not named. The
    // order key itself is skipped should it be named as an entry.
    if (order != panelSummary.constEnd()) {
        for (const QVariant &t : order->toList()) {
            const QString entryTitle = t.toString();
            const auto value = panelSummary.constFind(entryTitle);
            if (entryTitle.isEmpty() || value == panelSummary.constEnd() || value == order)
                continue;
            if (entryTitle.startsWith(QLatin1String(kJWPDESummaryGroupKeyPrefix)))
                list << QVariantMap{{kJWSummaryGroupTitleKey, value->toString()}};
            else
                list << QVariantMap{{kJWSummaryTitleKey, entryTitle}, {kJWSummaryInfoKey, value->toString()}};
        }
    } else {
        // Without an order list each value becomes an entry, sorted by key as the map keeps them,
        // so Ink comes before Size.
        for (auto it = panelSummary.cbegin(); it != panelSummary.cend(); ++it)
            list << QVariantMap{{kJWSummaryTitleKey, it.key()}, {kJWSummaryInfoKey, it.value().toString()}};
    }
    // Nothing usable gives an empty map, not a title with no entries beneath it.
    if (list.isEmpty())
        return {};
    return {{kJWSummaryTitleKey, title()}, {kJWSummaryPDEKindKey, pdeKind()}, {kJWSummaryInfoListKey, list}};
}

bool JWGeneralPDEPlugin::allowedToDismiss()
{
    // A panel that does not offer the question has no objection.
    if (!implements(kJWPDEShouldPrint))
        return true;
    return guarded("shouldPrint", true, [this] { return m_plugin->shouldPrint(); });
}

void JWGeneralPDEPlugin::printWindowWillClose(bool closedWithoutPrinting)
{
    // A panel cannot reach the host's notification centre through the plug-in interface, so
    // there are no observations of its own to take away when it does not listen.
    if (implements(kJWPDEPrintWindowWillClose))
        guardedVoid("printWindowWillClose", [&] { m_plugin->printWindowWillClose(closedWithoutPrinting); });
}

int32_t JWGeneralPDEPlugin::terminate()
{
    return JWBasePDEPlugin::terminate();
}

void JWGeneralPDEPlugin::PPDOptionKeyValueDidChange(const QString &option, const QString &choice)
{
    if (implements(kJWPDEPPDOptionKeyValueDidChange))
        guardedVoid("PPDOptionKeyValueDidChange", [&] { m_plugin->PPDOptionKeyValueDidChange(option, choice); });
}

bool JWGeneralPDEPlugin::setPPDKeysToSupport()
{
    // The caller cannot tell a panel without this operation from one that answered false or threw.
    if (!implements(kJWPDESetPPDKeysToSupport))
        return false;
    return guarded("jw_setPPDKeysToSupport", false, [this] { return m_plugin->jw_setPPDKeysToSupport(); });
}
