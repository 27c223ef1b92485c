// The small helpers every part of the panel uses: the system's own bundle, localized text,
// integer formatting, pane summaries, the alert helper, stack-view rows and the root-user test.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class HXBundle;
class HXStackView;

// The width of a touch-strip Print button, in points.
extern const double stripdeckDefaultPrintButtonWidth;

// The bundle "com.zelto.printing.private.Fendrel". Looked up on the first call and kept; while
// the lookup finds nothing, every call tries again.
HXBundle *FendrelBundle();

// The localized string for key in table (empty: the default table) of FendrelBundle(), the key
// itself when the table has no entry.
QString jwGetLocalizedString(const QString &key, const QString &table = {});
// The same lookup in bundle (the key when bundle is null or has no entry).
QString jwGetLocalizedStringFromBundle(const HXBundle *bundle, const QString &key,
                                       const QString &table = {});
// Hook called after each choice-title lookup of the media, feed, quality and finishing panes;
// deliberately does nothing.
void jwLogLocalization(const QString &keyword, const QString &localized);

// The number in the user's locale's digits, without grouping separators.
QString LocalizedInteger(int64_t number);

// Appends piece to a pane summary, after the localized separator " • " when the summary already
// holds text. A null piece changes nothing; an empty one is still appended.
void JWAppendToSummaryString(const QString &piece, QString &summary);

// Shows an alert with the message (and the informative text when not null) as a sheet on window
// and returns at once; completion receives the response.
void ShowAlert(QWidget *window, const QString &message, const QString &informativeText,
               std::function<void(int response)> completion);

// Whether the process's effective user ID is 0.
bool RunningAsRoot();

// Appends a spacer row ("ui/JWPrintPanelSpacer") to the stack.
void AddSpacerView(HXStackView *stackView);
// Appends a thin spacer row ("ui/JWPrintPanelSpacerThin") to the stack.
void AddThinSpacerView(HXStackView *stackView);
// Appends a separator row ("ui/JWPrintPanelSeparatorLine") whose line starts leadingInset points
// further in than its description places it, and returns the row's view (null when the
// description is missing).
QWidget *AddSeparatorLineView(HXStackView *stackView, double leadingInset);
