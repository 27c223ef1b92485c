// Small pieces the standard option rows share: reading a number field the way the rows do,
// switching a radio button of an exclusive group off, the print panel a row's view sits in, and
// the percent and decimal texts of the rows' summaries.
#pragma once

#include <QString>
#include <cstdint>

class QAbstractButton;
class QObject;
class QWidget;
class JWPrintPanelController;

// The whole number a field's text starts with (leading blanks and one sign allowed, any
// decimal digits), 0 when it starts with none; clamped to the 32-bit range the fields accept.
int64_t JWFieldIntegerValue(const QString &text);

// Turns a radio button on or off. Off works inside an exclusive group too, so that no button of
// the group may be on.
void JWSetRadioState(QAbstractButton *button, bool on);

// The print panel a pane belongs to (the panel owns its sections, and a section its rows); null
// in the page-setup sheet and for a pane on its own.
JWPrintPanelController *JWPrintPanelControllerOf(const QObject *pane);

// fraction in the user's locale as a percentage, without grouping ("125%" for 1.25).
QString JWLocalizedPercentString(double fraction);
// number in the user's locale with its grouping separators ("1,000").
QString JWLocalizedDecimalString(int64_t number);

// Looks the texts of the labels and buttons under root up by their English wording in the
// default string table (descriptions hold the English texts).
void JWLocalizeInterfaceTexts(QWidget *root);
