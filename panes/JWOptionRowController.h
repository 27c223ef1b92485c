// The base of the rows of the standard option panes (see JWOptionPaneController.h for how a pane
// and its rows are made). A row observes observedKeys() on the print info and, when
// observedPrinterKeys() is not empty, those keys on observedPrinter(), which moves to the new
// printer on every change of "currentPrinter" before the row hears of it. Every observed change
// goes to observeValueForKeyPath (doUpdate unless the row says otherwise); setPrintInfo ends with
// rebuild (doUpdate unless the row builds its controls from the printer's lists first); a second
// setPrintInfo replaces the observations of the first. The control's action calls one print-info
// setter and lets observation refresh it.
#pragma once

#include "panel/JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

class HXPrinterWrapper;

class JWOptionRowController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    using JWPrintOptionItemViewController::JWPrintOptionItemViewController;
    ~JWOptionRowController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Builds the row's controls for the print info and its printer; setPrintInfo ends with it.
    // doUpdate in the base.
    virtual void rebuild();
    // Fills the row's pop-ups from their "menuItems" and looks its texts up.
    void awakeFromInterface() override;

    QVariantMap presetDict() const { return m_presetDict; }
    Q_INVOKABLE void setPresetDict(const QVariantMap &presetDict) { m_presetDict = presetDict; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }
    // The string table of the row's family (the pane's).
    virtual QString stringsTable() const { return QStringLiteral("LayoutPanes"); }

protected:
    virtual QStringList observedKeys() const { return {}; }
    virtual QStringList observedPrinterKeys() const { return {}; }
    virtual void observeValueForKeyPath(const QString &key);
    // Posts the notification with the print info as object (nothing without a print info).
    void postOnPrintInfo(const QString &notificationName) const;
    QString text(const QString &english) const;
    // text(englishFormat) with "%@" replaced by the text of value.
    QString fill(const QString &englishFormat, const QString &englishValue) const;

private:
    void moveObservedPrinter();

    QVariantMap m_presetDict;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    std::vector<HXObservationToken> m_printerObservations;
};
