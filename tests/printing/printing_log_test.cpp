// What the printing log may show of a value: secrets under any of their names are hidden whole,
// also inside nested records; everything else is shown as it is.
#include "printing/JWPrintingLog.h"

#include <gtest/gtest.h>

#include <QVariantMap>

TEST(PrintingLog, SecretsAreHiddenWholeUnderEveryName)
{
    const QString longID = QStringLiteral("acct-0000-1111-2222-3333-4444-5555-67");
    const char *const secretKeys[] = {"job-account-id", "cupsJobAccountId", "JWPrintingSavedJobAccountID",
                                      "com.zelto.print.JobAccountID", "AccountId", "job-password", "JobPIN"};
    for (const char *key : secretKeys) {
        SCOPED_TRACE(key);
        const QString shown = JWCopyDescription(QVariantMap{{QString::fromLatin1(key), longID},
                                                            {QStringLiteral("nested"), QVariantMap{{QString::fromLatin1(key), longID}}}});
        EXPECT_FALSE(shown.contains(QStringLiteral("67"))) << qPrintable(shown);
        EXPECT_FALSE(shown.contains(QStringLiteral("acct"))) << qPrintable(shown);
        EXPECT_EQ(shown.count(QStringLiteral("<hidden>")), 2) << qPrintable(shown);
    }
    EXPECT_EQ(JWCopyDescription(QVariantMap{{QStringLiteral("copies"), 2}, {QStringLiteral("media"), QStringLiteral("iso_a4_210x297mm")}}),
              QStringLiteral("{\"copies\": 2, \"media\": \"iso_a4_210x297mm\"}"));
}
