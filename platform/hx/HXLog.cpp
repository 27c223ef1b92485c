/*
 * Defines the logging categories and cuts a compiler's function signature down to the qualified
 * method name for use as a log prefix. The name is found in two passes: forward to the parameter
 * list, then backward to the blank, asterisk or ampersand that ends the return type.
 */
#include "HXLog.h"

// With QtInfoMsg as the threshold, debug messages are off by default in these categories; Qt's
// logging rules can turn them on.
Q_LOGGING_CATEGORY(lcFendrel, "fendrel.printing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelModel, "fendrel.printing.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPPD, "fendrel.printing.ppd", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPresets, "fendrel.printing.presets", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPanel, "fendrel.printing.panel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPanes, "fendrel.printing.panes", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPreview, "fendrel.printing.preview", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelExtensions, "fendrel.printing.extensions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPDF, "fendrel.printing.pdf", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelInterface, "fendrel.printing.interface", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelPlatform, "fendrel.printing.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFendrelDiscovery, "fendrel.printing.discovery", QtInfoMsg)

QByteArray hxMethodName(const char *prettyFunction)
{
    if (!prettyFunction)
        return {};
    const QByteArray f(prettyFunction);
    // The name ends at the parameter list's '(' that is not inside a template argument list.
    int depth = 0;
    int end = -1;
    for (int i = 0; i < f.size(); ++i) {
        const char c = f.at(i);
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            // "operator()" keeps its own parentheses.
            if (f.mid(0, i).endsWith("operator") && i + 1 < f.size() && f.at(i + 1) == ')')
                continue;
            // For "QList<int> Foo::bar(int)" this is the parenthesis after bar, and the backward
            // pass stops at the blank before Foo, giving "Foo::bar".
            end = i;
            break;
        }
    }
    // Text without a parameter list is treated as a name up to its end.
    if (end < 0)
        end = int(f.size());
    // The name starts after the last blank outside template arguments (return type, qualifiers).
    int start = 0;
    // Going backward, '>' opens a template list and '<' closes it, so blanks between template
    // arguments don't cut the name.
    depth = 0;
    for (int i = end - 1; i >= 0; --i) {
        const char c = f.at(i);
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return f.mid(start, end - start);
}

QByteArray hxMethodPrefix(const char *prettyFunction)
{
    // A null signature gives just ": ".
    return hxMethodName(prettyFunction) + ": ";
}
