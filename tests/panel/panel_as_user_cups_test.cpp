// The print panel as a person meets it, on the queues of the private printing system: every pane
// open and nothing cut off or outside the column, Return and Escape from anywhere in the column,
// and Tab walking the column from top to bottom.
#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPreviewCell.h"
#include "panel/JWPrintPreviewCollectionView.h"
#include "panel/JWPrintPreviewController.h"

#include "demo/DemoDocument.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXTokenField.h"
#include "platform/printing/JWPrintSettings.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>

using fendrel::test::PrintSystem;
using Role = JWPrintPanelController::Role;

namespace {

// The flags a document application opens the panel with (copies, pages, paper, orientation, preview).
constexpr uint32_t kDocumentPanelFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x80;
// The least room a field leaves at the column's right edge.
constexpr int kColumnMargin = 12;

// The panel on a queue, its window shown, every pane built and every disclosure open.
struct OpenPanel {
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
    std::unique_ptr<JWPrintPanelController> panel;

    bool open(const char *queue)
    {
        if (!fendrel::test::setApplicationPrinter(info, QString::fromLatin1(queue)))
            return false;
        panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
        panel->prepareTrellisPrintWindow(info, kDocumentPanelFlags, DemoDocument::thumbnailCallbacks());
        if (!fendrel::test::loadPanelWindow(*panel))
            return false;
        QDialog *window = panel->panelWindow();
        window->show();
        QApplication::setActiveWindow(window);
        panel->moreOptionsStackView(); // builds the further panes
        fendrel::test::processEventsFor(50);
        return true;
    }
    void discloseEveryPane()
    {
        for (int r = 0; r <= int(Role::PrinterInfo); ++r) {
            auto *pane = qobject_cast<JWDisclosurePrintOptionController *>(panel->pane(Role(r)));
            if (pane && pane->view()->isVisibleTo(window()) && !pane->disclosed() && pane->disclosureButton()
                && pane->disclosureButton()->isVisibleTo(window()))
                QTest::mouseClick(pane->disclosureButton(), Qt::LeftButton);
        }
        fendrel::test::processEventsFor(100);
    }
    QDialog *window() const { return panel->panelWindow(); }
    QScrollArea *column() const { return window()->findChild<QScrollArea *>(QStringLiteral("printOptionsScrollView")); }
    QString dismissedBy() const
    {
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("com.zelto.print.DialogDismissedBy"), &v);
        return v.toString();
    }
};

bool shown(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// A short name of a widget for the failure messages: its class, object name and text.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<const QLineEdit *>(w))
        text = e->placeholderText();
    return QStringLiteral("%1 \"%2\" \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

class PanelAsUser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(fendrel::test::usePrivatePrintingForPanels()); }
    static void TearDownTestSuite() { PrintSystem::clearUserOptions(); }
};

// Every pane open on each kind of test printer: the pop-ups' titles fit beside their arrows and
// the pop-ups are as wide as their longest item (or reach the column's edge), no field runs past
// the column, and the preview's page badges leave the pages' text visible.
TEST_F(PanelAsUser, EveryPaneOpenNothingIsCutOffOrOutsideTheColumn)
{
    for (const char *queue : {"fendrel_finishing", "fendrel_sec_pin", "fendrel_fax", "fendrel_ipp", "fendrel_kyocera_de",
                              "fendrel_ricoh_pdf", "fendrel_order_de", "fendrel_mono"}) {
        SCOPED_TRACE(queue);
        OpenPanel p;
        ASSERT_TRUE(p.open(queue));
        p.discloseEveryPane();
        QDialog *window = p.window();
        QScrollArea *column = p.column();
        ASSERT_NE(column, nullptr);
        QWidget *viewport = column->viewport();
        const int columnWidth = viewport->width();
        ASSERT_GT(columnWidth, 200);

        int popUps = 0;
        for (JWPopUpButton *popUp : window->findChildren<JWPopUpButton *>()) {
            if (!shown(popUp, window))
                continue;
            ++popUps;
            const int title = popUp->fontMetrics().horizontalAdvance(popUp->text());
            EXPECT_LE(title, popUp->titleRect().width()) << qPrintable(describe(popUp)) << " is cut";
            EXPECT_LT(popUp->titleRect().right(), popUp->indicatorRect().left())
                << qPrintable(describe(popUp)) << " runs under its arrow";
            if (column->widget()->isAncestorOf(popUp)) {
                const int left = popUp->mapTo(viewport, QPoint(0, 0)).x();
                EXPECT_GE(popUp->width(), std::min(popUp->sizeHint().width(), columnWidth - left - 20))
                    << qPrintable(describe(popUp)) << " is narrower than its longest item";
            }
        }
        EXPECT_GT(popUps, 3);

        for (QWidget *w : column->widget()->findChildren<QWidget *>()) {
            const bool field = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                               || qobject_cast<QLabel *>(w) || qobject_cast<QPlainTextEdit *>(w)
                               || qobject_cast<QTextEdit *>(w) || w->inherits("HXTokenField");
            if (!field || !shown(w, window))
                continue;
            QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
            // A label stretched across its row shows its text only: that is what must fit.
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && !(label->alignment() & Qt::AlignRight))
                r.setWidth(std::min(r.width(), label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin()));
            EXPECT_GE(r.left(), 0) << qPrintable(describe(w));
            // A wrapped label must be given the height its lines take at its width.
            if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap() && !label->text().isEmpty())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << qPrintable(describe(w)) << " cuts its lines at width " << label->width();
            // The column keeps a margin on its right, as every row of the standard section does.
            EXPECT_LE(r.right(), columnWidth - kColumnMargin)
                << qPrintable(describe(w)) << " runs past the column by " << r.right() - (columnWidth - kColumnMargin);
        }

        // The rows' right edges line up: the built-in panels' "Options…" buttons end where the
        // separators between the rows end, and are all of one width.
        QMap<int, int> separatorEdges; // right edge -> how many separators end there
        for (QWidget *line : column->widget()->findChildren<QWidget *>(QStringLiteral("separatorLine")))
            if (shown(line, window))
                ++separatorEdges[line->mapTo(viewport, QPoint(line->width(), 0)).x()];
        ASSERT_FALSE(separatorEdges.isEmpty());
        const int rowsEdge = std::max_element(separatorEdges.cbegin(), separatorEdges.cend()).key();
        int optionsWidth = -1;
        for (QWidget *button : column->widget()->findChildren<QWidget *>(QStringLiteral("showVendorPDEButton"))) {
            if (!shown(button, window))
                continue;
            EXPECT_NEAR(button->mapTo(viewport, QPoint(button->width(), 0)).x(), rowsEdge, 1)
                << qPrintable(describe(button)) << " does not end where the rows' separators end";
            if (optionsWidth < 0)
                optionsWidth = button->width();
            EXPECT_EQ(button->width(), optionsWidth) << "the \"Options…\" buttons differ in width";
        }

        // Recipients as tokens leave "Contacts..." in view, and each token shows its whole text
        // (or, too long for the field, a cut one ending in "…" with the whole text as its tip).
        if (QByteArrayView(queue) == "fendrel_fax") {
            auto *to = window->findChild<QLineEdit *>(QStringLiteral("tokenFieldEditor"));
            auto *contacts = window->findChild<QWidget *>(QStringLiteral("contactsButton"));
            auto *field = window->findChild<HXTokenField *>();
            ASSERT_TRUE(to && contacts && field);
            to->setFocus();
            QTest::keyClicks(to, QStringLiteral("+1 555 0101 000, +1 555 0102 000, +1 555 0103 000, +1 555 0104 000, "
                                                "Front Desk of the Eastern Regional Office in Building Seven <555-0199>,"));
            fendrel::test::processEventsFor(50);
            const QRect r(contacts->mapTo(viewport, QPoint(0, 0)), contacts->size());
            EXPECT_TRUE(shown(contacts, window));
            EXPECT_LE(r.right(), columnWidth - kColumnMargin) << "Contacts... pushed out by the tokens";
            const QStringList texts = field->tokenTexts();
            const QList<QFrame *> chips = field->findChildren<QFrame *>(QStringLiteral("token"));
            ASSERT_EQ(chips.size(), texts.size());
            ASSERT_EQ(texts.size(), 5);
            for (int i = 0; i < chips.size(); ++i) {
                SCOPED_TRACE(texts.at(i).toStdString());
                QFrame *chip = chips.at(i);
                QLabel *label = chip->findChild<QLabel *>();
                ASSERT_NE(label, nullptr);
                EXPECT_TRUE(shown(chip, window)) << "a token out of sight";
                const QRect chipInField(chip->mapTo(field, QPoint(0, 0)), chip->size());
                EXPECT_TRUE(field->rect().contains(chipInField)) << "a token runs out of its field";
                const QRect textInChip(label->mapTo(chip, label->contentsRect().topLeft()), label->contentsRect().size());
                EXPECT_TRUE(chip->rect().contains(textInChip)) << "a token's text runs out of its chip";
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << "\"" << label->text().toStdString() << "\" is cut inside its chip";
                if (label->text() != texts.at(i)) {
                    EXPECT_TRUE(label->text().endsWith(u'…')) << label->text().toStdString();
                    EXPECT_EQ(label->toolTip(), texts.at(i));
                }
            }
            // The numbers fit in the field; the long name does not, and is cut.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(chips.at(i)->findChild<QLabel *>()->text(), texts.at(i));
            EXPECT_NE(chips.at(4)->findChild<QLabel *>()->text().toStdString(), texts.at(4).toStdString());
        }

        // Under a real display, FENDREL_PANEL_SCREENSHOTS names a folder for a picture of the
        // window grown to show every open pane.
        if (const QString folder = qEnvironmentVariable("FENDREL_PANEL_SCREENSHOTS"); !folder.isEmpty()) {
            const int hidden = column->widget()->height() - viewport->height();
            window->resize(window->width(), std::min(2800, window->height() + std::max(0, hidden)));
            fendrel::test::processEventsFor(300);
            EXPECT_TRUE(window->grab().save(QStringLiteral("%1/panel-%2.png").arg(folder, QString::fromLatin1(queue))));
        }

        // One rule for the rows' labels: each ends in a colon, and the rows of the printer
        // section and the standard section share one column of labels.
        static const QRegularExpression rowLabel(QStringLiteral("(Title|TitleTextView|titleTextField)$"));
        QList<int> labelEdges;
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->metaObject() != &QLabel::staticMetaObject || !shown(label, window)
                || !rowLabel.match(label->objectName()).hasMatch() || label->text().isEmpty()
                || label->styleSheet().contains(QLatin1String("bold"))) // a section's heading
                continue;
            EXPECT_TRUE(label->text().endsWith(u':')) << qPrintable(describe(label));
            const bool standard = p.panel->printersSectionStackView()->isAncestorOf(label)
                                  || (p.panel->pane(Role::StandardOptions)
                                      && p.panel->pane(Role::StandardOptions)->view()->isAncestorOf(label));
            if (standard && label->objectName() != QLatin1String("textTitle"))
                labelEdges << label->mapTo(window, QPoint(label->width(), 0)).x();
        }
        ASSERT_FALSE(labelEdges.isEmpty());
        for (int edge : labelEdges)
            EXPECT_NEAR(edge, labelEdges.first(), 1) << "a label out of line";

        // Each page's badge sits below the page it names.
        auto *preview = qobject_cast<JWPrintPreviewController *>(p.panel->printPreviewController());
        ASSERT_TRUE(preview && preview->thumbnailCollectionView());
        fendrel::test::processEventsUntil([&] { return !preview->thumbnailCollectionView()->visibleItems().isEmpty(); });
        const QList<JWPrintPreviewCell *> cells = preview->thumbnailCollectionView()->visibleItems();
        int pages = 0;
        for (JWPrintPreviewCell *cell : cells) {
            if (!cell->viewIfLoaded() || !shown(cell->viewIfLoaded(), window) || cell->pageBadgeText().isEmpty())
                continue;
            ++pages;
            EXPECT_FALSE(cell->pageBadgeFrame().intersects(QRectF(cell->pageFrame())))
                << qPrintable(cell->pageBadgeText()) << " covers the page";
        }
        EXPECT_GT(pages, 0);
    }
}

// Return prints from wherever the user is in the column (a field, a radio button, a pop-up, a
// disclosure button) but not from a multi-line field; Print alone wears the default ring, from
// the start and after Help had the focus; Escape cancels.
TEST_F(PanelAsUser, ReturnPrintsFromTheColumnAndEscapeCancels)
{
    const struct {
        const char *start;
        int key;
        int dismissal;
    } cases[] = {
        {"copiesTextField", Qt::Key_Return, 1}, {"allPagesRadioButton", Qt::Key_Return, 1},
        {"startPageTextField", Qt::Key_Enter, 1}, {"disclosureButton", Qt::Key_Return, 1},
        {"popUp", Qt::Key_Return, 1},         {"helpButton", Qt::Key_Return, 1},
        {"copiesTextField", Qt::Key_Escape, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        OpenPanel p;
        ASSERT_TRUE(p.open("fendrel_mono"));
        QDialog *window = p.window();
        EXPECT_TRUE(p.panel->printButton()->isDefault());
        QWidget *start = nullptr;
        if (QByteArrayView(c.start) == "popUp") {
            for (JWPopUpButton *popUp : p.column()->widget()->findChildren<JWPopUpButton *>())
                if (!start && shown(popUp, window) && popUp->isEnabled())
                    start = popUp;
        } else {
            for (QWidget *w : window->findChildren<QWidget *>(QString::fromLatin1(c.start)))
                if (!start && shown(w, window) && w->isEnabled())
                    start = w;
        }
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        fendrel::test::processEventsFor(10);
        ASSERT_TRUE(start->hasFocus());
        EXPECT_TRUE(p.panel->printButton()->isDefault()) << "the focused button took the default ring";
        if (auto *help = window->findChild<QPushButton *>(QStringLiteral("helpButton"))) {
            EXPECT_FALSE(help->isDefault());
        }
        QTest::keyClick(start, Qt::Key(c.key));
        fendrel::test::processEventsUntil([&] { return p.panel->dismissalCode() >= 0; }, 5000);
        EXPECT_EQ(p.panel->dismissalCode(), c.dismissal);
        if (c.dismissal == 1) {
            EXPECT_EQ(p.dismissedBy(), "Print");
        }
    }

    // On the fax queue the cover page's message takes Return as a new line; the panel stays.
    OpenPanel fax;
    ASSERT_TRUE(fax.open("fendrel_fax"));
    fax.discloseEveryPane();
    QWidget *message = nullptr;
    for (QWidget *w : fax.window()->findChildren<QWidget *>())
        if ((qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)) && shown(w, fax.window()))
            message = w;
    if (message) {
        message->setFocus();
        QTest::keyClick(message, Qt::Key_Return);
        fendrel::test::processEventsFor(50);
        EXPECT_EQ(fax.panel->dismissalCode(), -1);
    }
}

// Tab from the top of the column meets every field in reading order (top to bottom, left to
// right on a line), then the bottom row, before anything else.
TEST_F(PanelAsUser, TabWalksTheColumnTopToBottomThenTheBottomRow)
{
    for (const char *queue : {"fendrel_finishing", "fendrel_kyocera_de"}) {
        SCOPED_TRACE(queue);
        OpenPanel p;
        ASSERT_TRUE(p.open(queue));
        p.discloseEveryPane();
        QDialog *window = p.window();
        QWidget *section = p.panel->printersSectionStackView();
        QWidget *content = p.column()->widget();
        QWidget *buttons = window->findChild<QWidget *>(QStringLiteral("printButtonsView"));
        ASSERT_TRUE(section && content && buttons);

        QWidget *first = nullptr;
        for (QWidget *w : section->findChildren<QWidget *>())
            if (!first && (w->focusPolicy() & Qt::TabFocus) && shown(w, window) && w->isEnabled())
                first = w;
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);

        // Where each focused widget stands: its part (0 the printer section, 1 the column's
        // content, 2 the bottom row) and its rectangle in that part.
        struct Stop {
            int part;
            QRect rect;
            QString name;
        };
        QList<Stop> stops;
        for (int i = 0; i < 300; ++i) {
            QWidget *f = QApplication::focusWidget();
            if (!f || (i > 0 && f == first))
                break;
            for (const auto &[part, root] : {std::pair{0, section}, std::pair{1, content}, std::pair{2, buttons}})
                if (root->isAncestorOf(f))
                    stops.append({part, QRect(f->mapTo(root, QPoint(0, 0)), f->size()), describe(f)});
            QTest::keyClick(f, Qt::Key_Tab);
        }
        ASSERT_GT(stops.size(), 10);
        QStringList walk;
        for (const Stop &s : stops)
            walk << s.name;
        EXPECT_EQ(stops.last().part, 2) << "the bottom row ends the walk: " << qPrintable(walk.join(u'|'));
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const Stop &a = stops.at(i - 1), &b = stops.at(i);
            if (a.part != b.part) {
                EXPECT_LT(a.part, b.part) << qPrintable(a.name) << " then " << qPrintable(b.name);
                continue;
            }
            const bool above = b.rect.bottom() < a.rect.top();
            const bool sameLine = b.rect.top() <= a.rect.bottom() && a.rect.top() <= b.rect.bottom();
            const bool leftOnLine = sameLine && b.rect.right() < a.rect.left();
            EXPECT_FALSE(above || leftOnLine) << qPrintable(a.name) << " then " << qPrintable(b.name);
        }
    }
}

// Tells the size of the window at its first paint and how many pages were drawn by then.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget *window, const std::atomic<int> &drawn) : m_window(window), m_drawn(drawn)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !painted) {
            painted = true;
            size = m_window->size();
            drawnBefore = m_drawn.load();
        }
        return false;
    }
    bool painted = false;
    QSize size;
    int drawnBefore = -1;

private:
    QWidget *m_window;
    const std::atomic<int> &m_drawn;
};

// The live preview comes after the window's first frame, in the place the side bar held for it:
// the window keeps its size, the preview shows the document's sheets, and Tab reaches its layout
// pop-up like every other control of the window.
TEST_F(PanelAsUser, ThePreviewComesAfterTheFirstFrameAndTabReachesItsLayoutPopUp)
{
    auto info = HXPrintInfo::create();
    ASSERT_TRUE(fendrel::test::setApplicationPrinter(info, QStringLiteral("fendrel_finishing")));
    info->setNUpRowsColumns({1, 2}); // two pages a sheet: the layout pop-up shows
    const JWThumbnailCallbackPair demo = DemoDocument::thumbnailCallbacks();
    std::atomic<int> drawn{0};
    JWThumbnailCallbackPair blocks{demo.numberOfPages, [&drawn, draw = demo.thumbnail](int64_t page, DVContextRef c,
                                                                                        int32_t flags, const DVRect &r) {
                                       ++drawn;
                                       draw(page, c, flags, r);
                                   }};
    JWPrintPanelController panel(QStringLiteral("ui/JWPrintPanel"));
    panel.prepareTrellisPrintWindow(info, kDocumentPanelFlags, blocks);
    QDialog *window = panel.panelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(panel.showingThumbnailPreview());
    EXPECT_TRUE(panel.isPreviewPending());
    EXPECT_EQ(window->findChild<JWPrintPreviewCollectionView *>(), nullptr) << "the preview came with the window";

    FirstPaintWatcher watcher(window, drawn);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !panel.isPreviewPending(); }, 5000));
    ASSERT_TRUE(watcher.painted) << "the preview came before the window's first frame";
    EXPECT_EQ(watcher.drawnBefore, 0) << "pages drawn before the window's first frame";
    auto *preview = qobject_cast<JWPrintPreviewController *>(panel.printPreviewController());
    ASSERT_TRUE(preview && preview->thumbnailCollectionView() && preview->layoutPopupButton());
    ASSERT_TRUE(fendrel::test::processEventsUntil(
        [&] { return !preview->thumbnailCollectionView()->visibleItems().isEmpty(); }, 5000));
    fendrel::test::processEventsFor(50);
    EXPECT_GT(drawn.load(), 0);
    EXPECT_TRUE(panel.sidebarView()->isAncestorOf(preview->view()));
    EXPECT_TRUE(shown(preview->thumbnailCollectionView(), window));
    const auto *placeholder = window->findChild<QScrollArea *>(QStringLiteral("thumbnailScrollView"));
    EXPECT_TRUE(!placeholder || !placeholder->isVisibleTo(window)) << "the empty scroller stayed beside the preview";
    EXPECT_EQ(window->size(), watcher.size) << "the window changed its size when the preview came";
    EXPECT_TRUE(preview->usingSheetsView());

    // Tab from the Print button once around the window.
    QComboBox *layoutPopUp = preview->layoutPopupButton();
    ASSERT_TRUE(shown(layoutPopUp, window) && layoutPopUp->isEnabled());
    panel.printButton()->setFocus(Qt::TabFocusReason);
    QStringList walk;
    bool reached = false;
    for (int i = 0; i < 300 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        if (!f || f == panel.printButton())
            break;
        walk << describe(f);
        reached = f == layoutPopUp;
    }
    EXPECT_TRUE(reached) << "Tab never reached the preview's layout pop-up: " << qPrintable(walk.join(u'|'));
    // It answers the keyboard: the next layout from the arrow key.
    const int before = layoutPopUp->currentIndex();
    if (reached && layoutPopUp->count() > 1) {
        QTest::keyClick(layoutPopUp, before + 1 < layoutPopUp->count() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(layoutPopUp->currentIndex(), before);
    }
    panel.canelButtonClicked();
}

} // namespace
