/*
 * Stateless helpers for option rows: one parses what was typed into a number field, two format
 * percentages and counts for display, and the rest act on Qt object trees. The parser and the
 * percent formatter belong together, since the percent text leaves out grouping separators so that
 * the parser can read it back. The tree helpers accept a null argument and then do nothing or
 * return null.
 */
#include "JWStandardOptionsSectionFields.h"

#include "JWPrintPanelController.h"

#include "model/helpers/JWHelpers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLocale>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <limits>

int64_t JWFieldIntegerValue(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    for (; i < n; ++i) {
        // digitValue() accepts decimal digits of any script and gives -1 for anything else, so
        // parsing stops at the first other character: "12 pages" gives 12 and "1,000" gives 1.
        const int digit = text.at(i).digitValue();
        if (digit < 0)
            break;
        // The running value is capped at every digit, so a long run of digits cannot overflow 64
        // bits. The cap is one above the 32-bit maximum so that "-2147483648" still reaches the
        // minimum, while the positive case is cut back to 2147483647 at the end.
        value = std::min<int64_t>(value * 10 + digit, limit + 1);
    }
    if (negative)
        return std::max<int64_t>(-value, std::numeric_limits<int32_t>::min());
    return std::min<int64_t>(value, limit);
}

void JWSetRadioState(QAbstractButton *button, bool on)
{
    if (!button || button->isChecked() == on)
        return;
    if (on) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to turn its last button off; lift the rule for this one change.
    QButtonGroup *group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Both kinds of exclusivity are suspended, the group's and the button's own among its
    // siblings, because either would keep the last button checked. They return to their earlier
    // values after the change, which leaves the group exclusive with nothing selected.
    if (groupExclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

JWPrintPanelController *JWPrintPanelControllerOf(const QObject *pane)
{
    // The walk starts at the parent, so a panel passed in is not its own answer.
    for (QObject *o = pane ? pane->parent() : nullptr; o; o = o->parent())
        if (auto *panel = qobject_cast<JWPrintPanelController *>(o))
            return panel;
    return nullptr;
}

QString JWLocalizedPercentString(double fraction)
{
    // Without grouping: the scale field reads its own text back as a whole number.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double percent = fraction * 100.0;
    // Multiplying by 100 can leave a tiny binary error, so a value within 1e-9 of a whole number
    // prints without decimals; 0.125 is truly fractional and prints as 12.5 with the locale's
    // decimal sign.
    const double rounded = std::round(percent);
    const QString number = std::fabs(percent - rounded) < 1e-9 ? locale.toString(qint64(rounded))
                                                                 : locale.toString(percent, 'f', 1);
    return number + locale.percent();
}

QString JWLocalizedDecimalString(int64_t number)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(qint64(number));
}

void JWLocalizeInterfaceTexts(QWidget *root)
{
    // Only descendants are searched, not root itself. The current text is the lookup key, so this
    // belongs right after loading, while the texts are still English.
    if (!root)
        return;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            label->setText(jwGetLocalizedString(label->text()));
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (!button->text().isEmpty())
            button->setText(jwGetLocalizedString(button->text()));
}
