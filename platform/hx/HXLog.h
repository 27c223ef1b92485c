// The printing system's shared log channel "fendrel.printing" and its branches. Errors go to
// qCWarning/qCCritical, detail to qCDebug (off unless enabled, e.g.
// QT_LOGGING_RULES="fendrel.printing.*.debug=true"). Most messages open with the calling method's name:
//   qCWarning(lcFendrelModel, "%s: cannot open the PPD of %s", HX_METHOD, qPrintable(name));
#pragma once

#include <QByteArray>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFendrel)            // fendrel.printing
Q_DECLARE_LOGGING_CATEGORY(lcFendrelModel)       // fendrel.printing.model
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPPD)         // fendrel.printing.ppd
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPresets)     // fendrel.printing.presets
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPanel)       // fendrel.printing.panel
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPanes)       // fendrel.printing.panes
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPreview)     // fendrel.printing.preview
Q_DECLARE_LOGGING_CATEGORY(lcFendrelExtensions)  // fendrel.printing.extensions
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPDF)         // fendrel.printing.pdf
Q_DECLARE_LOGGING_CATEGORY(lcFendrelInterface)   // fendrel.printing.interface (descriptions, strings)
Q_DECLARE_LOGGING_CATEGORY(lcFendrelPlatform)    // fendrel.printing.platform (hx, printing library)
Q_DECLARE_LOGGING_CATEGORY(lcFendrelDiscovery)   // fendrel.printing.discovery

// "Class::method" from a compiler's pretty function name ("void JWFoo::bar(int) const").
QByteArray hxMethodName(const char *prettyFunction);
// "Class::method: ", the prefix most messages open with.
QByteArray hxMethodPrefix(const char *prettyFunction);

// The calling method's name as a C string, for a "%s: " format.
#define HX_METHOD (hxMethodName(Q_FUNC_INFO).constData())
