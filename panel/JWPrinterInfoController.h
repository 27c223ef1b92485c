// The printer information pane at the end of the panel's options: the current printer's name,
// location and make and model, its supply levels (asked of the ink checker, waited for at most
// 10 seconds), and for printers that run vendor driver software a notice naming it, with a button
// that lists it in a sheet.
#pragma once

#include "JWDisclosurePrintOptionController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"
#include "platform/support/JWPrinterSuppliesView.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class JWInkChecker;
struct HXNotification;

class JWPrinterInfoController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWPrinterInfoController(QObject *parent = nullptr);
    ~JWPrinterInfoController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPrinterInfo"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // NO for the generic printer and printer pools.
    bool shouldBeShown() override;
    QString summary() const { return QString(""); }
    void updateSummary();

    void updatePrinterInfo();
    void updateSuppliesView();
    void updateModulesDisclaimerView();
    void suppliesQueryDone(const HXNotification &notification);
    void suppliesCheckerDidTimeout();
    Q_INVOKABLE void securityDisclaimerMoreInfoClicked(QObject *sender = nullptr);

    // How long the pane waits for the levels (10 s; tests shorten it).
    static void setSuppliesTimeoutMs(int ms);

    // Accessors
    HXStackView *printerInfoStackView() const { return m_printerInfoStackView; }
    QLabel *printerName() const { return m_printerName; }
    QLabel *printerLocation() const { return m_printerLocation; }
    QLabel *printerModel() const { return m_printerModel; }
    QWidget *supplyLevelsMainView() const { return m_supplyLevelsMainView; }
    QWidget *supplyLevelsSection() const { return m_supplyLevelsSection; }
    QLabel *supplyLevelsDisclaimerTextField() const { return m_supplyLevelsDisclaimerTextField; }
    JWPrinterSuppliesView *supplyLevelsView() const { return m_supplyLevelsView; }
    QWidget *infoUnavailableView() const { return m_infoUnavailableView; }
    QLabel *suppliesInfoAvailableTextField() const { return m_suppliesInfoAvailableTextField; }
    QProgressBar *suppliesCheckerProgressIndicator() const { return m_suppliesCheckerProgressIndicator; }
    QWidget *securityDisclaimerView() const { return m_securityDisclaimerView; }
    std::shared_ptr<JWInkChecker> suppliesChecker() const { return m_suppliesChecker; }
    bool suppliesCheckComplete() const { return m_suppliesCheckComplete; }
    QVariantMap suppliesDict() const { return m_suppliesDict; }
    QVariantList modulesInfo() const { return m_modulesInfo; }
    bool supplyViewWasRemoved() const { return m_supplyViewWasRemoved; }
    bool isTimeoutRunning() const { return m_suppliesCheckerTimer.isActive(); }

private:
    void placeInSection(QWidget *view, int verticalInset);

    QPointer<HXStackView> m_printerInfoStackView;
    QPointer<QLabel> m_printerName, m_printerLocation, m_printerModel;
    QPointer<QWidget> m_printerInfoView;
    QPointer<QWidget> m_supplyLevelsMainView;
    QPointer<QWidget> m_supplyLevelsSection;
    QPointer<QLabel> m_supplyLevelsDisclaimerTextField;
    QPointer<JWPrinterSuppliesView> m_supplyLevelsView;
    QPointer<QWidget> m_infoUnavailableView;
    QPointer<QLabel> m_suppliesInfoAvailableTextField;
    QPointer<QProgressBar> m_suppliesCheckerProgressIndicator;
    QPointer<QWidget> m_securityDisclaimerView;
    std::shared_ptr<JWInkChecker> m_suppliesChecker;
    QTimer m_suppliesCheckerTimer;
    bool m_suppliesCheckComplete = false;
    QVariantMap m_suppliesDict;
    bool m_hasSuppliesDict = false;
    QVariantList m_modulesInfo;
    bool m_supplyViewWasRemoved = false;
    HXObservationToken m_inkToken;
    HXObservationToken m_currentPrinterToken;
};
