// The printing-support library's own bundle ("<Varrow>"): its string tables. Texts are looked up
// by their English wording; English is the fallback.
#pragma once

#include <QString>

class HXBundle;

// The bundle "com.zelto.print.Varrow", registered on first use.
HXBundle *VarrowBundle();
// The text for an English key in the library's default string table.
QString VarrowLocalizedString(const QString &key);
