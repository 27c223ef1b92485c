// The layout pane: pages per sheet (with booklet printing), layout direction, border, reverse
// page orientation and flip horizontally, in that order. Always shown; its summary names the
// page count, the direction while more than one page goes on a sheet, and the other rows' lines.
#pragma once

#include "JWBorderTypeViewController.h"
#include "JWFlipHorizontalViewController.h"
#include "JWLayoutDirectionViewController.h"
#include "JWOptionPaneController.h"
#include "JWPagesPerSheetViewController.h"
#include "JWReversePageOrientationViewController.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>

class JWLayoutController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWLayoutController(QObject *parent = nullptr);
    ~JWLayoutController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWLayout"); }
    void awakeFromInterface() override;

    QString summaryForLayoutOptions();
    QString paneSummary() override { return summaryForLayoutOptions(); }
    Q_INVOKABLE QString presetSummaryForLayoutOptions(const QVariantMap &presetSettings);

    HXStackView *layoutOptionsStackView() const { return m_layoutOptionsStackView; }
    JWPagesPerSheetViewController *pagesPerSheetViewController() const { return m_pagesPerSheetViewController; }
    JWLayoutDirectionViewController *layoutDirectionViewController() const { return m_layoutDirectionViewController; }
    JWBorderTypeViewController *borderViewController() const { return m_borderViewController; }
    JWReversePageOrientationViewController *reversePageOrientationViewController() const
    {
        return m_reversePageOrientationViewController;
    }
    JWFlipHorizontalViewController *flipHorizontalViewController() const { return m_flipHorizontalViewController; }

protected:
    RowList rowsInStackOrder() const override;
    QStringList observedKeys() const override;

private:
    QPointer<HXStackView> m_layoutOptionsStackView;
    QPointer<JWPagesPerSheetViewController> m_pagesPerSheetViewController;
    QPointer<JWLayoutDirectionViewController> m_layoutDirectionViewController;
    QPointer<JWBorderTypeViewController> m_borderViewController;
    QPointer<JWReversePageOrientationViewController> m_reversePageOrientationViewController;
    QPointer<JWFlipHorizontalViewController> m_flipHorizontalViewController;
};
