// The texts of the PDF destinations (menu, editor, save accessory, security dialog), looked up by
// their English wording in the string table "PDFDestinations", English as the fallback.
#pragma once

#include <QString>

class QWidget;

QString JWPDFLocalized(const QString &english);
// Replaces the texts of the labels, buttons and check boxes of view (and its tool tips and
// placeholder texts) with their localized wording.
void JWPDFLocalizeView(QWidget *view);
