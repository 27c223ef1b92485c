// Shared by the preset and custom paper tests: a fixture with preference stores of its own and
// every sheet opened for real (so that the test drives its widgets), and the job an application
// sends after the panel, with the print info's settings.
#pragma once

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPreferences.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace presets_test {

class SheetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(fendrel::test::PrintSystem::use());
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
    }
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", stores.path().toUtf8());
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
        HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    }
    void TearDown() override { HXSheetPresenter::setResponder({}); }

    QTemporaryDir stores;
};

// Submits a one-page document to the queue with the print info's settings; the job's ID, 0 when
// the scheduler refused it (the failure is reported).
inline int printWithSettingsOf(const QString &queue, const std::shared_ptr<HXPrintInfo> &info)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("page"));
    }
    int jobID = 0;
    QString error;
    const JWStatus status = JWJobSubmit(queue, pdf, QStringLiteral("application/pdf"),
                                        HXPrintInfo::jwPrintSettingsAsDict(info->JWPrintSettings()), &jobID, {}, &error);
    EXPECT_EQ(status, kJWNoErr) << qPrintable(error);
    return status == kJWNoErr ? jobID : 0;
}

} // namespace presets_test
