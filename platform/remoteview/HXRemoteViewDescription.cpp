/*
 * Turns the widgets under a root into a list of records, and carries a changed value back into the
 * widget it names. describe() and apply() both go through controls(), which picks and names the
 * widgets, so a name from a description leads back to the same widget as long as the widget tree
 * and its object names stay the same.
 */
#include "HXRemoteViewDescription.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QWidget>

namespace HXRemoteViewDescription {
const QString kKind = QStringLiteral("Kind");
const QString kName = QStringLiteral("Name");
const QString kText = QStringLiteral("Text");
const QString kValue = QStringLiteral("Value");
const QString kItems = QStringLiteral("Items");
const QString kEnabled = QStringLiteral("Enabled");
const QString kMinimum = QStringLiteral("Minimum");
const QString kMaximum = QStringLiteral("Maximum");

namespace {
// The described widgets under root with their names, in creation order.
QList<QPair<QString, QWidget *>> controls(QWidget *root)
{
    QList<QPair<QString, QWidget *>> out;
    QSet<QString> seen;
    int index = 0;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Counted before the filters, so hiding a widget does not renumber the others: of three
        // unnamed labels with the second hidden, the rest are still #1 and #3.
        ++index;
        // isHidden is about the widget's own explicit state, so controls of a panel that is not on
        // screen are still described; isVisible would drop them.
        if (w->isHidden())
            continue;
        if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w)
            && !qobject_cast<QSpinBox *>(w) && !qobject_cast<QLineEdit *>(w))
            continue;
        // A line edit inside a combo or spin box belongs to that control.
        if (qobject_cast<QLineEdit *>(w) && (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            continue;
        QString name = w->objectName();
        // Names starting with # are kept for generated ones, so the two cannot clash. If widgets 4
        // and 7 are both called size, the first keeps the name and the second becomes #7.
        if (name.isEmpty() || name.startsWith(QLatin1Char('#')) || seen.contains(name))
            name = QStringLiteral("#%1").arg(index);
        seen.insert(name);
        out.append({name, w});
    }
    return out;
}

QVariantMap record(const QString &name, QWidget *w)
{
    QVariantMap r{{kName, name}, {kEnabled, w->isEnabled()}};
    if (auto *l = qobject_cast<QLabel *>(w)) {
        r.insert(kKind, QStringLiteral("label"));
        r.insert(kText, l->text());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items.append(c->itemText(i));
        r.insert(kKind, QStringLiteral("combo"));
        r.insert(kItems, items);
        r.insert(kValue, c->currentIndex());
    } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
        r.insert(kKind, QStringLiteral("spin"));
        r.insert(kValue, s->value());
        r.insert(kMinimum, s->minimum());
        r.insert(kMaximum, s->maximum());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        r.insert(kKind, QStringLiteral("line"));
        // A password field's content stays in the service.
        r.insert(kValue, e->echoMode() == QLineEdit::Normal ? e->text() : QString());
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        r.insert(kKind, qobject_cast<QCheckBox *>(w) ? QStringLiteral("checkbox")
                        : qobject_cast<QRadioButton *>(w) ? QStringLiteral("radio")
                                                          : QStringLiteral("button"));
        r.insert(kText, b->text());
        // The missing value is what tells HXRemoteView::update to make the mirrored button a plain
        // one.
        if (b->isCheckable())
            r.insert(kValue, b->isChecked());
    }
    return r;
}
} // namespace

QVariantList describe(QWidget *root)
{
    QVariantList out;
    if (!root)
        return out;
    // The order matters to the host's view, which puts a label in one row with the control that
    // follows it.
    for (const auto &[name, w] : controls(root))
        out.append(record(name, w));
    return out;
}

bool apply(QWidget *root, const QString &name, const QVariant &value)
{
    if (!root)
        return false;
    for (const auto &[n, w] : controls(root)) {
        if (n != name)
            continue;
        // The host may act on an older description, so the state is checked again here.
        if (!w->isEnabled())
            return false;
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            const int i = value.toInt();
            if (i < 0 || i >= c->count())
                return false;
            c->setCurrentIndex(i);
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            // setValue clamps: in a range of 0 to 10, a 50 becomes 10 and still counts as applied.
            s->setValue(value.toInt());
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(value.toString());
            // setText does not emit this, so the panel's code would not learn that the entry is
            // complete.
            emit e->editingFinished();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->isCheckable()) {
                // click toggles, so it is used only when the state differs; a repeated "checked"
                // would otherwise clear the box.
                if (b->isChecked() != value.toBool())
                    b->click();
            } else {
                b->click();
            }
        } else {
            return false;
        }
        return true;
    }
    return false;
}
} // namespace HXRemoteViewDescription
