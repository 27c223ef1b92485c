// The layout direction row: the order in which the pages fill a sheet, four segments; usable only
// while more than one page goes on a sheet.
#pragma once

#include "JWOptionRowController.h"

#include <QPointer>

#include "JWSegmentedControl.h"

extern const int32_t kJWLayoutDirectionSegmentValues[4];
// The summary name of a direction ("Left-Right-Top-Bottom" for any value outside the table).
QString JWLayoutDirectionName(int64_t direction);

class JWLayoutDirectionViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWLayoutDirectionViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    JWSegmentedControl *layoutDirectionSegmentedControl() const { return m_layoutDirectionSegmentedControl; }

public Q_SLOTS:
    void changeLayoutDirection(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override
    {
        return {QStringLiteral("nUpRowsColumns"), QStringLiteral("nUpLayoutDirection")};
    }

private:
    QPointer<JWSegmentedControl> m_layoutDirectionSegmentedControl;
};
