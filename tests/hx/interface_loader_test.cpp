// Building interface descriptions: the system's own widget classes, controller placeholders
// (with a description of their own and inline), outlets, actions, constraints, formatters, the
// order of waking, and missing or broken descriptions.
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXInterfaceAwakable.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXNumberFormatter.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXViewController.h"
#include "support/TemporaryBundle.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Loads widget trees and controllers from small .ui descriptions and checks outlets, actions, wake
// order, margins, refusals and lifetime. The fixture registers the test classes once and writes
// the descriptions into a temporary bundle for each test; the tests then load them by name or hand
// text straight to the loader. The test controllers bind outlets in their constructors, so the
// fields are known before a description is read. Their awakeFromInterface overrides append to this
// shared list, which SetUp must empty before each test or the order checks would see old entries.
QStringList wakeLog;

// A registered widget that wakes through HXInterfaceAwakable, with no controller involved.
class FancyWidget : public QLabel, public HXInterfaceAwakable {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void awakeFromInterface() override
    {
        wakeLog << objectName();
        // The description gives this label no text, so reading "awake" later proves that the call
        // came.
        setText("awake");
    }
};

class DigitsFormatter : public HXNumberFormatter {
    Q_OBJECT
public:
    using HXNumberFormatter::HXNumberFormatter;
    // An empty string passes, since the loop finds nothing to object to; "12a" fails at its third
    // character. The two output arguments are left untouched.
    bool isPartialStringValid(const QString &s, QString *, QString *) override
    {
        for (QChar c : s)
            if (!c.isDigit())
                return false;
        return true;
    }
};

// The innermost controller, named by a placeholder inside kRow. It has no outlets, so its name in
// wakeLog is the sign that it woke.
class CellController : public HXViewController {
    Q_OBJECT
public:
    void awakeFromInterface() override { wakeLog << objectName(); }
};

class RowController : public HXViewController {
    Q_OBJECT
public:
    RowController()
    {
        // The string must equal an object name in kRow. The address of the member is handed over,
        // so the binding has to be made before the description is loaded.
        bindOutlet("rowLabel", &rowLabel);
        bindOutlet("cell", &cell);
    }
    void awakeFromInterface() override
    {
        wakeLog << objectName();
        // Recorded at the moment of waking, because a check made after the load could not tell
        // whether the outlets were set in time.
        labelBoundAtWake = rowLabel != nullptr && cell != nullptr;
    }
    QPointer<QLabel> rowLabel;
    // A plain pointer, unlike rowLabel, so it does not turn null by itself if the cell controller
    // is destroyed.
    CellController *cell = nullptr;
    bool labelBoundAtWake = false;
};

// Has no description of its own: its placeholder in kContainer becomes its view, and the field
// nested there fills its outlet.
class InlineRowController : public HXViewController {
    Q_OBJECT
public:
    InlineRowController() { bindOutlet("field", &field); }
    void awakeFromInterface() override { wakeLog << objectName(); }
    QPointer<QLineEdit> field;
};

// A row that names its own description, as panes do in their constructors.
class SelfNamedRowController : public RowController {
    Q_OBJECT
public:
    // The base constructor has already bound the outlets when this runs. The null bundle leaves
    // open where ui/Row is found; the loader is expected to fill in the container's bundle.
    SelfNamedRowController() { initWithInterfaceName("ui/Row", nullptr); }
};

class ContainerController : public HXViewController {
    Q_OBJECT
public:
    ContainerController()
    {
        bindOutlet("titleLabel", &titleLabel);
        bindOutlet("stack", &stack);
        bindOutlet("rowA", &rowA);
        bindOutlet("rowB", &rowB);
        bindOutlet("fancy", &fancy);
        // No widget bears this name. It is the value of the hxLeadingConstraint property on
        // titleLabel, so the outlet receives a constraint object.
        bindOutlet("indentConstraint", &indent);
        // Nothing in kContainer has this name. The field must stay null and the load must still
        // succeed.
        bindOutlet("noSuchOutlet", &missing);
    }
    void awakeFromInterface() override
    {
        // The expected entry is plain "container", which holds only while this controller's own
        // objectName is empty. Row controllers, by contrast, log the name of their placeholder.
        wakeLog << objectName() + "container";
        // True only if rowA was connected and had already woken with both of its outlets set.
        rowsAwakeFirst = rowA && rowA->labelBoundAtWake;
    }
    // Q_INVOKABLE makes the method callable by name through the meta-object; the description
    // refers to it only by the string goClicked.
    Q_INVOKABLE void goClicked(QObject *sender) { clickedBy = sender; }

    QPointer<QLabel> titleLabel;
    QPointer<HXStackView> stack;
    QPointer<RowController> rowA;
    InlineRowController *rowB = nullptr;
    QPointer<QLabel> fancy;
    QPointer<HXLayoutConstraint> indent;
    QPointer<QWidget> missing;
    QObject *clickedBy = nullptr;
    bool rowsAwakeFirst = false;
};

// The stack holds six children: a row with its own description, an inline row, a registered
// widget, a button with an action, and two rows that cannot be built, one for want of a
// description and one for want of a registered controller class. Tests assert the order of these
// children, the left margin of 7 and the names, so a change here must be matched there.
const char kContainer[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Container</class>
 <widget class="QWidget" name="container">
  <layout class="QVBoxLayout" name="outer">
   <property name="leftMargin"><number>7</number></property>
   <item>
    <widget class="QLabel" name="titleLabel">
     <property name="text"><string>Copies</string></property>
     <property name="hxLeadingConstraint" stdset="0"><string>indentConstraint</string></property>
    </widget>
   </item>
   <item>
    <widget class="HXStackView" name="stack">
     <widget class="QWidget" name="rowA">
      <property name="controllerClass" stdset="0"><string>RowController</string></property>
      <property name="interfaceName" stdset="0"><string>ui/Row</string></property>
     </widget>
     <widget class="QWidget" name="rowB">
      <property name="controllerClass" stdset="0"><string>InlineRowController</string></property>
      <widget class="QLineEdit" name="field">
       <property name="formatterClass" stdset="0"><string>DigitsFormatter</string></property>
      </widget>
     </widget>
     <widget class="FancyWidget" name="fancy"/>
     <widget class="QPushButton" name="go">
      <property name="text"><string>Go</string></property>
      <property name="hxAction" stdset="0"><string>goClicked</string></property>
     </widget>
     <widget class="QWidget" name="rowMissing">
      <property name="controllerClass" stdset="0"><string>RowController</string></property>
      <property name="interfaceName" stdset="0"><string>ui/NoSuchRow</string></property>
     </widget>
     <widget class="QWidget" name="rowUnknown">
      <property name="controllerClass" stdset="0"><string>NoSuchController</string></property>
     </widget>
    </widget>
   </item>
  </layout>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

// The root is named "row", but a view loaded for a placeholder is expected to take the
// placeholder's name, such as rowA. The nested cell adds a third level to the wake order: cell,
// row, container.
const char kRow[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Row</class>
 <widget class="QWidget" name="row">
  <layout class="QHBoxLayout" name="rowLayout">
   <item><widget class="QLabel" name="rowLabel"><property name="text"><string>Row</string></property></widget></item>
   <item>
    <widget class="QWidget" name="cell">
     <property name="controllerClass" stdset="0"><string>CellController</string></property>
    </widget>
   </item>
  </layout>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

class InterfaceLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt widgets cannot be built without an application object, so this comes first.
        fendrel::test::ensureApp();
        HXInterfaceLoader::registerWidgetClass<FancyWidget>("FancyWidget");
        // The strings are what controllerClass is matched against. NoSuchController, named in
        // kContainer, has no registration here, and the rowUnknown check relies on that.
        HXInterfaceLoader::registerControllerClass<RowController>("RowController");
        HXInterfaceLoader::registerControllerClass<InlineRowController>("InlineRowController");
        HXInterfaceLoader::registerControllerClass<CellController>("CellController");
        HXInterfaceLoader::registerControllerClass<SelfNamedRowController>("SelfNamedRowController");
        HXInterfaceLoader::registerFormatterClass<DigitsFormatter>("DigitsFormatter");
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so tests do not start with
        // half-written descriptions.
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(files.write("ui/Container.ui", kContainer));
        ASSERT_TRUE(files.write("ui/Row.ui", kRow));
        // The placeholder gives a controller class but no interfaceName, so the description can
        // only come from the controller's constructor.
        ASSERT_TRUE(files.write("ui/SelfNamed.ui", R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>S</class>
 <widget class="QWidget" name="outer">
  <layout class="QVBoxLayout" name="l">
   <item>
    <widget class="QWidget" name="row">
     <property name="controllerClass" stdset="0"><string>SelfNamedRowController</string></property>
    </widget>
   </item>
  </layout>
 </widget>
</ui>
)"));
        // Ends in the middle of a tag, so the file is found but cannot be parsed, which is a
        // different failure from a missing file.
        ASSERT_TRUE(files.write("ui/Broken.ui", "<ui version=\"4.0\"><widget class=\"QWidget\""));
        bundle = files.registerAs("com.zelto.test.loader");
        wakeLog.clear();
    }
    // GoogleTest creates a new fixture object for each test, so each one gets its own set of
    // files.
    fendrel::test::TemporaryBundle files;
    HXBundle *bundle = nullptr;
};

TEST_F(InterfaceLoaderTest, BuildsSystemClassesPlaceholdersAndOutlets)
{
    auto c = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
    ASSERT_TRUE(c);
    QWidget *view = c->view();
    ASSERT_EQ(view->objectName(), "container");

    // Outlets of the owner: widgets, the stack, both placeholder controllers, a constraint.
    ASSERT_TRUE(c->titleLabel);
    EXPECT_EQ(c->titleLabel->text(), "Copies");
    ASSERT_TRUE(c->stack);
    ASSERT_TRUE(c->rowA);
    ASSERT_TRUE(c->rowB);
    ASSERT_TRUE(c->fancy);
    EXPECT_EQ(c->fancy->text(), "awake"); // a registered class, awoken
    EXPECT_EQ(c->missing, nullptr);

    // The row with a description of its own took its placeholder's place, name and order.
    QWidget *rowAView = c->rowA->view();
    ASSERT_TRUE(rowAView);
    EXPECT_EQ(rowAView->objectName(), "rowA");
    ASSERT_TRUE(c->rowA->rowLabel);
    EXPECT_EQ(c->rowA->rowLabel->text(), "Row");
    // Sharing a window shows that the row's view was put into the container's tree and is not a
    // window of its own.
    EXPECT_EQ(c->rowA->rowLabel->window(), view->window());
    EXPECT_TRUE(c->rowA->cell);
    // As a QObject child, the row controller is destroyed together with the container controller.
    EXPECT_EQ(c->rowA->parent(), c.get());

    // The inline row's view is the placeholder itself, holding its field and formatter.
    EXPECT_EQ(c->rowB->view()->objectName(), "rowB");
    ASSERT_TRUE(c->rowB->field);
    // The formatter is installed as the line edit's validator, so Qt consults it on typed input.
    auto *formatter = qobject_cast<const HXNumberFormatter *>(c->rowB->field->validator());
    ASSERT_TRUE(formatter);
    QString text = "12a";
    int pos = 0;
    // The letter makes DigitsFormatter refuse the partial string, and validate must report that as
    // Invalid, not Intermediate.
    EXPECT_EQ(formatter->validate(text, pos), QValidator::Invalid);

    // The stack adopted its children in document order; the failed rows stay as plain widgets
    // or are left out, and nothing crashed.
    QStringList arranged;
    for (QWidget *w : c->stack->arrangedSubviews())
        arranged << w->objectName();
    // Both failed rows must still be present, at their places in the document.
    EXPECT_EQ(arranged, QStringList({"rowA", "rowB", "fancy", "go", "rowMissing", "rowUnknown"}));
    // Passes when there is no child controller and also when there is one of another class. The
    // check on rowUnknown is stricter and accepts only null.
    EXPECT_FALSE(qobject_cast<RowController *>(c->childController("rowMissing")));
    EXPECT_EQ(c->childController("rowUnknown"), nullptr);
}

TEST_F(InterfaceLoaderTest, RowsWakeBeforeTheirContainer)
{
    auto c = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
    ASSERT_TRUE(c);
    // This is not document order: rowB stands before fancy in kContainer but wakes after it. The
    // cell wakes first because it belongs to rowA's own description. The two failed rows leave no
    // entry, so a row that could not be loaded does not wake.
    EXPECT_EQ(wakeLog, QStringList({"cell", "rowA", "fancy", "rowB", "container"}));
    EXPECT_TRUE(c->rowsAwakeFirst);
}

TEST_F(InterfaceLoaderTest, RowNamingItsOwnDescriptionLoadsItFromTheContainersBundle)
{
    auto c = HXViewController::loadFromInterface("ui/SelfNamed", bundle);
    ASSERT_TRUE(c);
    auto *row = qobject_cast<SelfNamedRowController *>(c->childController("row"));
    ASSERT_TRUE(row);
    // The constructor passed a null bundle, so this equality shows that the loader supplied one.
    EXPECT_EQ(row->interfaceBundle(), bundle);
    ASSERT_TRUE(row->rowLabel);
    EXPECT_EQ(row->view()->parentWidget(), c->view());
    // The owner here is a plain HXViewController, which writes nothing to the log.
    EXPECT_EQ(wakeLog, QStringList({"cell", "row"}));
}

TEST_F(InterfaceLoaderTest, ActionsReachTheControllerWithTheSender)
{
    auto c = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
    ASSERT_TRUE(c);
    auto *go = c->findView<QPushButton>("go");
    ASSERT_TRUE(go);
    // click() emits the signal before it returns, so the result can be read without running the
    // event loop.
    go->click();
    EXPECT_EQ(c->clickedBy, go);
}

TEST_F(InterfaceLoaderTest, EdgeConstraintDrivesTheLayoutMargin)
{
    auto c = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->indent);
    // The 7 comes from leftMargin in kContainer: the constraint takes its starting value from the
    // layout.
    EXPECT_EQ(c->indent->constant(), 7);
    c->view()->resize(300, 400);
    c->view()->show();
    // Positions mean little until the window has been shown and laid out, so pending events are
    // handled before x is read.
    QCoreApplication::processEvents();
    const int before = c->titleLabel->x();
    c->indent->setConstant(27);
    // Forces the layout now instead of waiting for a posted layout request.
    c->view()->layout()->activate();
    // The margin grows from 7 to 27, so the label moves by 20. Comparing the difference keeps
    // other offsets out of the result.
    EXPECT_EQ(c->titleLabel->x(), before + 20);
}

TEST_F(InterfaceLoaderTest, MissingOrBrokenDescriptionGivesNoController)
{
    // Four ways to fail: no such file, a truncated file, a path that climbs out of the bundle, and
    // an empty name.
    for (const char *name : {"ui/NoSuchDescription", "ui/Broken", "../outside", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HXViewController::loadFromInterface<ContainerController>(name, bundle), nullptr);
        EXPECT_EQ(HXInterfaceLoader::load(name, bundle, nullptr), nullptr);
    }
    // Construction only notes the name; the load is attempted when view() is first called, so the
    // failure flag is read after that.
    HXViewController lazy("ui/NoSuchDescription", bundle);
    EXPECT_EQ(lazy.view(), nullptr);
    EXPECT_TRUE(lazy.didFailToLoad());
    EXPECT_EQ(lazy.view(), nullptr); // asked again: still nothing, no retry storm, no crash
}

TEST_F(InterfaceLoaderTest, LoadingBringsInNoDesignerPlugIn)
{
    // Qt's designer plug-in would map the whole QML stack into every application that prints.
    auto c = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
    ASSERT_TRUE(c);
    QString why;
    // Checking a description is a separate path from loading one, so it is exercised too before
    // the process map is read.
    EXPECT_TRUE(HXInterfaceLoader::checkDescription(R"(<ui version="4.0"><widget class="QLabel" name="l"/></ui>)", &why))
        << qPrintable(why);
    // Linux lists here the libraries mapped into the whole process, so a plug-in brought in by an
    // earlier test in the same run would also show up.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libQt6Qml")) << "a designer plug-in was loaded";
    EXPECT_FALSE(mapped.contains("/designer/"));
}

TEST_F(InterfaceLoaderTest, DamagedDescriptionsAreRefusedBeforeQtLoadsThem)
{
    // Wraps a fragment in a valid root element, so that the fragment alone is at fault. The rows
    // about the root or the XML itself bypass it.
    const auto ui = [](const char *body) {
        return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>X</class>)") + body + "</ui>";
    };
    const struct {
        const char *name;
        QByteArray text;
        const char *reason;
    } rows[] = {
        // Each of the first two crashes Qt's own loader.
        {"layout without a class", ui(R"(<widget class="QWidget" name="root"><layout><item><widget class="QLabel" name="l"/></item></layout></widget>)"), "unknown layout class"},
        {"unknown layout class", ui(R"(<widget class="QWidget" name="root"><layout class="QNoSuchLayout"><item><widget class="QLabel" name="l"/></item></layout></widget>)"), "unknown layout class"},
        {"unknown widget class", ui(R"(<widget class="QWidget" name="root"><widget class="QNoSuchWidget" name="w"/></widget>)"), "unknown widget class"},
        {"no such enum value", ui(R"(<widget class="QLabel" name="root"><property name="alignment"><set>Qt::AlignLeft|Qt::AlignNowhere</set></property></widget>)"), "no such value"},
        {"not well-formed", QByteArray(R"(<ui version="4.0"><widget class="QWidget" name="root">)"), "not well-formed"},
        {"not a description", QByteArray("<html><body/></html>"), "root element"},
        // Walked by recursion once parsed: a depth no description has would exhaust the stack.
        {"nested ten thousand deep", ui((QByteArray("<a>").repeated(10000) + QByteArray("</a>").repeated(10000)).constData()), "nested deeper"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        EXPECT_FALSE(HXInterfaceLoader::checkDescription(row.text, &why));
        EXPECT_TRUE(why.contains(QLatin1String(row.reason))) << qPrintable(why);
        QString error;
        // Loading must refuse the same text by itself, without the caller having run the check
        // first.
        EXPECT_EQ(HXInterfaceLoader::loadFromData(row.text, nullptr, nullptr, &error), nullptr);
        // The prefix tells a refusal by the check apart from a failure reported later by Qt's
        // loader.
        EXPECT_TRUE(error.startsWith(QLatin1String("refused interface description"))) << qPrintable(error);
    }
    // A sound one, with a custom widget declared over a known class, loads.
    const QByteArray sound = ui(R"(<widget class="QWidget" name="root"><layout class="QVBoxLayout"><item>)"
                                R"(<widget class="FancyLabel" name="l"><property name="alignment"><set>Qt::AlignLeft|Qt::AlignTop</set></property>)"
                                R"(<property name="frameShape"><enum>QFrame::StyledPanel</enum></property></widget></item></layout></widget>)"
                                R"(<customwidgets><customwidget><class>FancyLabel</class><extends>QLabel</extends></customwidget></customwidgets>)");
    QString why;
    // FancyLabel is not registered with the loader. It is accepted because the customwidgets entry
    // says it extends QLabel, whose alignment and frameShape values are then valid.
    EXPECT_TRUE(HXInterfaceLoader::checkDescription(sound, &why)) << qPrintable(why);
    // The returned root has no other owner here, so the test must delete it.
    std::unique_ptr<QWidget> loaded(HXInterfaceLoader::loadFromData(sound, nullptr, nullptr));
    EXPECT_NE(loaded, nullptr);
}

TEST_F(InterfaceLoaderTest, ViewFollowsTheControllerUntilPlacedInAWindow)
{
    // Declared outside the inner block, so they can report what became of the views after both
    // controllers are gone.
    QPointer<QWidget> loose, placed;
    QWidget window;
    {
        auto a = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
        auto b = HXViewController::loadFromInterface<ContainerController>("ui/Container", bundle);
        loose = a->view();
        placed = b->view();
        // Reparenting hands the view to the window. It must then survive its controller and be
        // deleted with the window.
        placed->setParent(&window);
    }
    EXPECT_TRUE(loose.isNull());
    EXPECT_FALSE(placed.isNull());
}

} // namespace

#include "interface_loader_test.moc"
