// The texts of the job-security, fax and watermark panes: looked up by their English wording in
// the family's own string table, English as the fallback.
#pragma once

#include "model/helpers/JWHelpers.h"

inline QString JWSecurityFaxWatermarkString(const QString &english)
{
    return jwGetLocalizedString(english, QStringLiteral("JWSecurityFaxWatermark"));
}

// Fills the first "%@" of a localized format with argument (the formats here take one text).
inline QString JWFillFormat(const QString &format, const QString &argument)
{
    QString result = format;
    const qsizetype at = result.indexOf(QStringLiteral("%@"));
    if (at >= 0)
        result.replace(at, 2, argument);
    return result;
}

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// Localizes the texts and tool tips a description gave the widgets under root.
inline void JWLocalizeViewTexts(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->toolTip().isEmpty())
            w->setToolTip(JWSecurityFaxWatermarkString(w->toolTip()));
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            label->setText(JWSecurityFaxWatermarkString(label->text()));
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty())
            button->setText(JWSecurityFaxWatermarkString(button->text()));
        else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->placeholderText().isEmpty())
            edit->setPlaceholderText(JWSecurityFaxWatermarkString(edit->placeholderText()));
    }
}
