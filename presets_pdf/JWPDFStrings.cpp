/*
 * Looks up the texts of the PDF destinations and rewrites a whole widget tree with the results.
 * The text a widget shows doubles as its lookup key, so the walk expects a view that still holds
 * the English wording.
 */
#include "JWPDFStrings.h"

#include "model/helpers/JWHelpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

QString JWPDFLocalized(const QString &english)
{
    return jwGetLocalizedString(english, QStringLiteral("PDFDestinations"));
}

void JWPDFLocalizeView(QWidget *view)
{
    if (!view)
        return;
    QList<QWidget *> widgets = view->findChildren<QWidget *>();
    // findChildren leaves out the view itself, so it joins the list for its own tool tip and text.
    widgets.prepend(view);
    for (QWidget *w : widgets) {
        if (!w->toolTip().isEmpty())
            w->setToolTip(JWPDFLocalized(w->toolTip()));
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            label->setText(JWPDFLocalized(label->text()));
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty())
            button->setText(JWPDFLocalized(button->text()));
        else if (auto *field = qobject_cast<QLineEdit *>(w); field && !field->placeholderText().isEmpty())
            field->setPlaceholderText(JWPDFLocalized(field->placeholderText()));
    }
    if (!view->windowTitle().isEmpty())
        view->setWindowTitle(JWPDFLocalized(view->windowTitle()));
}
