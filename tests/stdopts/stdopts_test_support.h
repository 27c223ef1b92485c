// What the standard option tests share: the application, the bundle and the classes registered,
// a print info with the panel option flags of a case, and typing into a field as a user does.
#pragma once

#include "panel/JWStandardOptionsSectionController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace stdopts {

inline void setUpClasses()
{
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);
    JWRegisterStandardOptionsInterfaceClasses();
}

inline std::shared_ptr<HXPrintInfo> printInfoWithFlags(uint32_t flags)
{
    auto info = HXPrintInfo::create();
    info->setPanelOptionFlags(flags);
    return info;
}

// Replaces the field's text key by key, as typing does (each key reports a text change).
inline void typeInto(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Types the text, then leaves the field as the user does when editing ends.
inline void typeAndEndEditing(QLineEdit *field, const QString &text)
{
    typeInto(field, text);
    Q_EMIT field->editingFinished();
}

} // namespace stdopts
