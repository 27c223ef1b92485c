/*
 * Shows a list of control records as real widgets in a form layout and reports what the user does
 * to them. A new list is compared with the stored one by kind, name and items: a difference
 * replaces the widgets, otherwise each record is written into the widget of that name. Both ways
 * go through update(), which blocks the widget's signals, so values from the service are not
 * reported back as the user's.
 */
#include "HXRemoteView.h"

#include "HXRemoteViewDescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace HXRemoteViewDescription;

namespace {
// Keeps just the parts that need new widgets when they change. A combo Size with items A and B
// gives "combo:Size:A", a line break and "B"; moving its value from 0 to 1 leaves that as it is, a
// third item does not. The order of records counts too.
QStringList shape(const QVariantList &description)
{
    QStringList out;
    for (const QVariant &r : description) {
        const QVariantMap m = r.toMap();
        out.append(m.value(kKind).toString() + QLatin1Char(':') + m.value(kName).toString() + QLatin1Char(':')
                   + m.value(kItems).toStringList().join(QLatin1Char('\n')));
    }
    return out;
}
} // namespace

HXRemoteView::HXRemoteView(QWidget *parent) : QWidget(parent)
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);
}

QWidget *HXRemoteView::control(const QString &name) const
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->property("HXRemoteControlName").toString() == name)
            return w;
    return nullptr;
}

void HXRemoteView::setViewDescription(const QVariantList &full)
{
    // A panel has a few dozen controls; a description of thousands would only stall the panel.
    const QVariantList description = full.mid(0, kMaxControls);
    // Has to come before the assignment below: the old list is what the present widgets were built
    // from.
    const bool same = shape(description) == shape(m_description);
    m_description = description;
    if (!same) {
        rebuild();
        return;
    }
    for (const QVariant &r : description) {
        const QVariantMap m = r.toMap();
        if (QWidget *w = control(m.value(kName).toString()))
            update(w, m);
    }
}

void HXRemoteView::update(QWidget *w, const QVariantMap &record)
{
    // A spin box emits valueChanged from setValue too, which would send the service its own value
    // back as a user's change.
    const QSignalBlocker block(w);
    w->setEnabled(record.value(kEnabled, true).toBool());
    const QVariant value = record.value(kValue);
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(record.value(kText).toString());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setCurrentIndex(value.toInt());
    } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
        // Range first, because setValue clamps to the range in force: on a new spin box (0 to 99)
        // a value of 150 with maximum 200 would otherwise end as 99.
        s->setRange(record.value(kMinimum, 0).toInt(), record.value(kMaximum, 99).toInt());
        s->setValue(value.toInt());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // setText moves the cursor to the end and drops the selection, so equal text is left
        // alone.
        if (e->text() != value.toString())
            e->setText(value.toString());
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setText(record.value(kText).toString());
        // A record without a value gives a plain button; setChecked has an effect only once the
        // button is checkable.
        b->setCheckable(value.isValid());
        b->setChecked(value.toBool());
    }
}

void HXRemoteView::rebuild()
{
    // removeRow deletes the row's widgets, so pointers got earlier from control() are dead after
    // this.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    // A label waits here for the next control to share its row: label A, label B, spin C, button D
    // give the rows A, B with C, and D.
    QLabel *pendingLabel = nullptr;
    auto flushLabel = [&] {
        if (pendingLabel)
            m_form->addRow(pendingLabel);
        pendingLabel = nullptr;
    };
    for (const QVariant &r : std::as_const(m_description)) {
        const QVariantMap m = r.toMap();
        const QString kind = m.value(kKind).toString();
        const QString name = m.value(kName).toString();
        QWidget *w = nullptr;
        if (kind == QLatin1String("label")) {
            flushLabel();
            pendingLabel = new QLabel(this);
            w = pendingLabel;
        } else if (kind == QLatin1String("combo")) {
            auto *c = new QComboBox(this);
            c->addItems(m.value(kItems).toStringList());
            connect(c, &QComboBox::activated, this, [this, name](int i) { emit controlValueChanged(name, i); });
            w = c;
        } else if (kind == QLatin1String("spin")) {
            auto *s = new QSpinBox(this);
            connect(s, &QSpinBox::valueChanged, this, [this, name](int v) { emit controlValueChanged(name, v); });
            w = s;
        } else if (kind == QLatin1String("line")) {
            auto *e = new QLineEdit(this);
            connect(e, &QLineEdit::editingFinished, this, [this, name, e] { emit controlValueChanged(name, e->text()); });
            w = e;
        } else if (kind == QLatin1String("checkbox") || kind == QLatin1String("radio") || kind == QLatin1String("button")) {
            QAbstractButton *b = kind == QLatin1String("checkbox") ? static_cast<QAbstractButton *>(new QCheckBox(this))
                                 : kind == QLatin1String("radio")  ? static_cast<QAbstractButton *>(new QRadioButton(this))
                                                                   : static_cast<QAbstractButton *>(new QPushButton(this));
            if (kind == QLatin1String("radio"))
                b->setAutoExclusive(false); // the service's own buttons decide the group
            connect(b, &QAbstractButton::clicked, this, [this, name, b] {
                emit controlValueChanged(name, b->isCheckable() ? QVariant(b->isChecked()) : QVariant());
            });
            w = b;
        } else {
            continue; // a kind this host does not know is left out
        }
        w->setProperty("HXRemoteControlName", name);
        w->setObjectName(name);
        update(w, m);
        if (w != pendingLabel) {
            if (pendingLabel)
                m_form->addRow(pendingLabel, w);
            else
                m_form->addRow(w);
            pendingLabel = nullptr;
        }
    }
    flushLabel();
}
