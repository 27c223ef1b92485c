// The interface loader builds descriptions with a builder of its own where it can, Qt's loader
// otherwise: every description of the library must come out of the two the same (objects, their
// classes, names, order, properties and dynamic properties, layouts with their margins, spacing
// and items), and the library's window must be one the own builder takes. Also: one text loaded
// twice for different owners, and a changed description file read anew.
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXViewController.h"
#include "support/TemporaryBundle.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMetaProperty>
#include <QSpacerItem>
#include <QWidget>

#include <memory>

namespace {

// Turns a property's value into text, so that two separately built trees can be compared as lists
// of lines. Addresses differ between the trees, so a pointer to an object is written as its class
// and name, for example QLabel "title", or as null.
QString shown(const QVariant &v)
{
    // An object by what it is, not where it lives.
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *o = v.value<QObject *>();
        return o ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(o->metaObject()->className()), o->objectName())
                 : QStringLiteral("null");
    }
    QString out;
    // The temporary QDebug is destroyed at the end of this statement, so the text is complete when
    // it is returned.
    QDebug(&out).nospace() << v;
    return out;
}

// Writes one line for each readable property, inherited ones included, in the order of the class's
// meta-object. Both trees should hold the same classes, so the lines pair up.
void dumpProperties(const QObject *o, const QString &indent, QStringList &out)
{
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isReadable() || !qstrcmp(p.name(), "winId")) // reading winId makes a native window
            continue;
        out << indent + QStringLiteral("  %1=%2").arg(QLatin1String(p.name()), shown(p.read(o)));
    }
    // Dynamic properties are unknown to the meta-object and have to be asked for by name. They
    // come in the order in which they were added, so that order is compared too.
    for (const QByteArray &name : o->dynamicPropertyNames())
        out << indent + QStringLiteral("  dynamic %1=%2").arg(QString::fromUtf8(name), shown(o->property(name.constData())));
}

// Records what a layout's properties do not tell: which item sits where, how it is aligned and
// what it is. Widgets and nested layouts appear by name alone, as dump() visits them as objects of
// their own.
void dumpLayoutItems(const QLayout *l, const QString &indent, QStringList &out)
{
    QMargins m = l->contentsMargins();
    out << indent + QStringLiteral("  margins %1 %2 %3 %4 spacing %5")
                        .arg(m.left())
                        .arg(m.top())
                        .arg(m.right())
                        .arg(m.bottom())
                        .arg(l->spacing());
    // A grid's spacing() gives -1 when its two directions differ, so both are written out.
    if (auto *grid = qobject_cast<const QGridLayout *>(l))
        out << indent + QStringLiteral("  grid spacing %1 %2").arg(grid->horizontalSpacing()).arg(grid->verticalSpacing());
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem *item = l->itemAt(i);
        QString what;
        // An item is a widget, a layout or a spacer. Spacers are not QObjects and have no name, so
        // their size and policy are written here or nowhere.
        if (item->widget())
            what = QStringLiteral("widget ") + item->widget()->objectName();
        else if (item->layout())
            what = QStringLiteral("layout ") + item->layout()->objectName();
        else if (QSpacerItem *s = item->spacerItem())
            what = QStringLiteral("spacer %1 %2").arg(shown(s->sizeHint()), shown(QVariant::fromValue(s->sizePolicy())));
        QString where;
        // The position depends on the kind of layout: row, column and spans in a grid, row and
        // role in a form, the stretch factor in a box.
        if (auto *grid = qobject_cast<const QGridLayout *>(l)) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            where = QStringLiteral(" at %1,%2 span %3,%4").arg(r).arg(c).arg(rs).arg(cs);
        } else if (auto *form = qobject_cast<const QFormLayout *>(l)) {
            int r = 0;
            QFormLayout::ItemRole role {};
            form->getItemPosition(i, &r, &role);
            where = QStringLiteral(" at %1 role %2").arg(r).arg(int(role));
        } else if (auto *box = qobject_cast<const QBoxLayout *>(l)) {
            where = QStringLiteral(" stretch %1").arg(box->stretch(i));
        }
        out << indent + QStringLiteral("  item %1 align %2%3 %4")
                            .arg(i)
                            .arg(int(item->alignment()))
                            .arg(where, what);
    }
}

// Walks the tree depth first and writes a heading with class and name for each object, then its
// details, then its children four spaces further in. A missing, extra or misplaced object thus
// shifts the lines after it and shows up in the comparison.
void dump(const QObject *o, const QString &indent, QStringList &out)
{
    // Qt's loader leaves a watcher for language changes that retranslates nothing unless its
    // dynamic translation is on, which it never is here.
    if (!qstrcmp(o->metaObject()->className(), "QFormInternal::TranslationWatcher"))
        return;
    out << indent + QStringLiteral("%1 \"%2\"").arg(QLatin1String(o->metaObject()->className()), o->objectName());
    if (auto *w = qobject_cast<const QWidget *>(o)) {
        // These states are not properties, yet Qt acts on them: a widget that was never resized
        // explicitly, for instance, is fitted to its content when it is first shown. Two trees
        // could agree in each property and still look different.
        out << indent + QStringLiteral("  hidden %1 explicit %2 laidOut %3 resized %4 moved %5")
                            .arg(w->isHidden())
                            .arg(w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                            .arg(w->testAttribute(Qt::WA_LaidOut))
                            .arg(w->testAttribute(Qt::WA_Resized))
                            .arg(w->testAttribute(Qt::WA_Moved));
        dumpProperties(o, indent, out);
        if (w->layout())
            out << indent + QStringLiteral("  layout ") + w->layout()->objectName();
    } else if (auto *l = qobject_cast<const QLayout *>(o)) {
        dumpProperties(o, indent, out);
        dumpLayoutItems(l, indent, out);
    }
    // Children come in their stored order, which for sibling widgets is also their stacking order.
    for (const QObject *child : o->children())
        dump(child, indent + QStringLiteral("    "), out);
}

// Builds the description with the given builder and returns the tree's lines; the widgets are gone
// again on return. An empty list means that the builder returned no tree, since a built one gives
// at least the line of its root.
QStringList dumpOf(const QByteArray &text, HXInterfaceLoader::WidgetBuilder builder)
{
    std::unique_ptr<QWidget> root(HXInterfaceLoader::buildWidgets(text, builder));
    QStringList out;
    if (root)
        dump(root.get(), QString(), out);
    return out;
}

class InterfaceBuilderParityTest : public ::testing::Test {
protected:
    // Runs once for the suite, and must come before a description is built, since descriptions may
    // name the library's own classes.
    static void SetUpTestSuite()
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr); // registers the library's classes
    }
};

TEST_F(InterfaceBuilderParityTest, EveryDescriptionOfTheLibraryBuildsAsQtsLoaderBuildsIt)
{
    const QStringList files = QDir(QStringLiteral(":/Fendrel/ui")).entryList({QStringLiteral("*.ui")}, QDir::Files);
    // Without a lower limit, an empty resource folder would let the loop check nothing and still
    // pass.
    ASSERT_GE(files.size(), 40);
    QStringList leftToQt;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile f(QStringLiteral(":/Fendrel/ui/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        const QStringList qt = dumpOf(text, HXInterfaceLoader::WidgetBuilder::Qt);
        // Qt's tree is the yardstick, so it must exist before anything is compared with it.
        ASSERT_FALSE(qt.isEmpty());
        const QStringList own = dumpOf(text, HXInterfaceLoader::WidgetBuilder::Own);
        // An empty dump means that the own builder left this description to Qt. That alone is no
        // failure; the files that must not be left are checked after the loop.
        if (own.isEmpty()) {
            leftToQt << file;
            continue;
        }
        // Line by line, so that a difference names its object and property.
        for (qsizetype i = 0; i < std::max(qt.size(), own.size()); ++i) {
            // The loop runs to the end of the longer list. If one has 10 lines and the other 8,
            // the ninth is compared with "(nothing)" and reported.
            const QString a = i < qt.size() ? qt[i] : QStringLiteral("(nothing)");
            const QString b = i < own.size() ? own[i] : QStringLiteral("(nothing)");
            if (a != b) {
                ADD_FAILURE() << "line " << i << "\n  Qt's loader: " << a.toStdString() << "\n  own builder: " << b.toStdString();
                // One report per file is enough: after a missing line all later ones are shifted
                // and would differ as well.
                break;
            }
        }
    }
    // The window's own description and the rows of its first frame are the own builder's. (The
    // preview's holds a menu whose items carry Designer's own data: Qt's loader builds it.)
    for (const char *firstFrame : {"JWPrintPanel.ui", "JWPrinterOptionsSection.ui",
                                   "JWStandardOptionsSection.ui", "JWPrinterSelection.ui", "JWPrintPanelSeparatorLine.ui",
                                   "JWPrintPanelSpacer.ui", "JWCopies.ui", "JWPageRange.ui"})
        EXPECT_FALSE(leftToQt.contains(QLatin1String(firstFrame))) << firstFrame;
    // Printed on success too, so that a description slipping from the own builder to Qt's can be
    // noticed in the log.
    std::printf("left to Qt's loader: %s\n", qPrintable(leftToQt.join(u' ')));
}


// A controller with one outlet, so that two loads of one description can be told apart.
class NameFieldController : public HXViewController {
public:
    // The outlet's name must equal the name of the line edit in nameFieldDescription(), as loading
    // pairs the two by it.
    NameFieldController() { bindOutlet("nameField", &field); }
    // A QPointer turns null when the widget is deleted, so a field does not dangle once its tree
    // is gone.
    QPointer<QLineEdit> field;
};

// Makes a window "row" with a single line edit whose placeholder is the given text. The text goes
// into the XML as it is, so it must not hold characters such as < or &. Changing it gives
// descriptions that differ in one visible spot.
QByteArray nameFieldDescription(const char *placeholder)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>Row</class>)"
                      R"(<widget class="QWidget" name="row"><layout class="QHBoxLayout" name="rowLayout"><item>)"
                      R"(<widget class="QLineEdit" name="nameField"><property name="placeholderText"><string>)")
        + placeholder + "</string></property></widget></item></layout></widget></ui>";
}

TEST_F(InterfaceBuilderParityTest, OneDescriptionLoadedForTwoOwnersGivesEachItsOwnWidgets)
{
    fendrel::test::TemporaryBundle files;
    ASSERT_TRUE(files.write(QStringLiteral("ui/NameRow.ui"), nameFieldDescription("Name")));
    HXBundle *bundle = files.registerAs(QStringLiteral("com.fendrel.test.parity.owners"));
    ASSERT_NE(bundle, nullptr);
    // Declared before the trees, so that both trees are destroyed while their owners still exist.
    NameFieldController first, second;
    std::unique_ptr<QWidget> a(HXInterfaceLoader::load(QStringLiteral("ui/NameRow"), bundle, &first));
    // The same name and bundle as before, so the text could be reused, but the widgets must be
    // new.
    std::unique_ptr<QWidget> b(HXInterfaceLoader::load(QStringLiteral("ui/NameRow"), bundle, &second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(first.field, nullptr);
    ASSERT_NE(second.field, nullptr);
    EXPECT_NE(first.field.data(), second.field.data());
    // window() climbs to the topmost parent, so this shows that the field lies in its own owner's
    // tree and not in the other one.
    EXPECT_EQ(first.field->window(), a.get());
    EXPECT_EQ(second.field->window(), b.get());
    EXPECT_EQ(first.viewIfLoaded(), a.get());
    EXPECT_EQ(second.viewIfLoaded(), b.get());
    // What one owner does to its widgets stays with it.
    first.field->setText(QStringLiteral("typed"));
    // The typed text stays with the first owner, while the placeholder from the description is
    // present in the second as well.
    EXPECT_EQ(second.field->text().toStdString(), "");
    EXPECT_EQ(second.field->placeholderText().toStdString(), "Name");
}

TEST_F(InterfaceBuilderParityTest, ADescriptionFileChangedOnDiskIsReadAnew)
{
    fendrel::test::TemporaryBundle files;
    ASSERT_TRUE(files.write(QStringLiteral("ui/NameRow.ui"), nameFieldDescription("Before")));
    // An identifier of its own keeps this bundle apart from the one of the other test, which has a
    // file of the same name.
    HXBundle *bundle = files.registerAs(QStringLiteral("com.fendrel.test.parity.changed"));
    ASSERT_NE(bundle, nullptr);
    NameFieldController before;
    std::unique_ptr<QWidget> a(HXInterfaceLoader::load(QStringLiteral("ui/NameRow"), bundle, &before));
    ASSERT_NE(before.field, nullptr);
    // The first text has to be loaded before the file changes, or there would be nothing old that
    // could wrongly come back.
    EXPECT_EQ(before.field->placeholderText().toStdString(), "Before");

    // Same path, new content. "After" is one letter shorter than "Before", so the file's size
    // changes even if both writes fall into the same tick of the file clock.
    ASSERT_TRUE(files.write(QStringLiteral("ui/NameRow.ui"), nameFieldDescription("After")));
    // A second controller takes the new tree, so the first one's field can't be mistaken for it.
    NameFieldController after;
    std::unique_ptr<QWidget> b(HXInterfaceLoader::load(QStringLiteral("ui/NameRow"), bundle, &after));
    ASSERT_NE(after.field, nullptr);
    EXPECT_EQ(after.field->placeholderText().toStdString(), "After");

    // Damaged in place: refused, as a new text is checked anew.
    ASSERT_TRUE(files.write(QStringLiteral("ui/NameRow.ui"), QByteArray("<ui><widget class=\"QWidget\" name=\"row\">")));
    QString error;
    // The elements in the text are never closed. The load has to fail with null and a reason, and
    // not fall back on the good text read from this path before. No owner is needed, as no widgets
    // come out of it.
    EXPECT_EQ(HXInterfaceLoader::load(QStringLiteral("ui/NameRow"), bundle, nullptr, nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains(QLatin1String("not well-formed"))) << qPrintable(error);
}

} // namespace
