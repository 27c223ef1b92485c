/*
 * Edits the watermark's text, font, justification and location, with the print info as the model.
 * The controls' handlers write to the print info, its changes come back through
 * observeValueForKeyPath(), and doUpdate() refills the controls. Two things live in the row
 * itself: the font attributes, which outlast an empty text, and the last location other than 0,
 * which a click on the row restores while the watermark is off. The font dialog is made on first
 * use and then kept.
 */
#include "JWWatermarkTextViewController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXRTF.h"
#include "platform/printing/JWWatermark.h"

#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>

namespace {
// The pictures of the location segments, in segment order (top, bottom, left, right, centre),
// shipped with the panel: ":/Fendrel/ui/images/watermark-<orientation>-<location>.png".
const char *const kJWWatermarkLocationImageNames[5] = {"top", "bottom", "left", "right", "center"};

// The pictures are PNG files of the panel's own and are read as such. Left to guess a file's
// format, the image reader loads every image-format plug-in installed to ask it first.
QImage locationPicture(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
} // namespace

QString JWWatermarkLocationImagePath(bool portrait, int segment)
{
    // Segments outside the five names give an empty path. For example, portrait with segment 4
    // ends in "watermark-portrait-center.png".
    if (segment < 0 || segment >= 5)
        return {};
    return QStringLiteral(":/Fendrel/ui/images/watermark-%1-%2.png")
        .arg(portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"),
             QString::fromLatin1(kJWWatermarkLocationImageNames[segment]));
}

JWWatermarkTextViewController::JWWatermarkTextViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("showFontsButton"), &m_showFontsButton);
    bindOutlet(QStringLiteral("watermarkTextField"), &m_watermarkTextField);
    bindOutlet(QStringLiteral("justificationSegmentedControl"), &m_justificationSegmentedControl);
    bindOutlet(QStringLiteral("locationSegmentedControl"), &m_locationSegmentedControl);
}

JWWatermarkTextViewController::~JWWatermarkTextViewController()
{
    // The dialog's parent is the text field's window or nothing, not this controller, so it is
    // deleted here. If the window has already destroyed it, the QPointer is null and the delete
    // does nothing.
    delete m_fontPanel.data();
}

void JWWatermarkTextViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (QWidget *v = viewIfLoaded()) {
        v->installEventFilter(this);
        // A press goes to the widget under the pointer, so the filter must sit on the nested
        // children as well as on the view. Widgets added to the view after this point are not
        // covered.
        for (QWidget *child : v->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
}

void JWWatermarkTextViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (printInfo) {
        const int32_t location = printInfo->watermarkLocation();
        // Remembered before the base class receives the print info. A location of 0 means off, so
        // 2 stands in and mouseDown() has a place to turn the watermark on at.
        m_watermarkLocation = location != 0 ? location : 2;
    }
    JWOptionRowController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // textEdited reports the user's typing and not setText(), so filling the field from the model
    // does not count as an edit.
    if (m_watermarkTextField)
        connect(m_watermarkTextField, &QLineEdit::textEdited, this, &JWWatermarkTextViewController::watermarkTextDidChange);
    if (m_justificationSegmentedControl)
        connect(m_justificationSegmentedControl, &HXSegmentedControl::activated, this,
                &JWWatermarkTextViewController::changeJustificationSegmentedControl);
    if (m_locationSegmentedControl)
        connect(m_locationSegmentedControl, &HXSegmentedControl::activated, this,
                &JWWatermarkTextViewController::changeLocationSegmentedControl);
}

QStringList JWWatermarkTextViewController::observedKeys() const
{
    return {QStringLiteral("watermarkText"), QStringLiteral("watermarkLocation"), QStringLiteral("watermarkJustification"),
            QStringLiteral("paperOrientation")};
}

void JWWatermarkTextViewController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (!info)
        return;
    // Zero is not remembered, so switching off leaves the last real location in place for the next
    // click.
    if (key == QLatin1String("watermarkLocation") && info->watermarkLocation() != 0)
        m_watermarkLocation = info->watermarkLocation();
    // The pictures depend on the orientation alone, so the other keys do not reload them.
    if (key == QLatin1String("paperOrientation"))
        updateLocationImages();
    doUpdate();
}

void JWWatermarkTextViewController::rebuild()
{
    updateLocationImages();
    doUpdate();
}

void JWWatermarkTextViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int32_t location = info->watermarkLocation();
    const bool on = location != 0;
    // Marks the changes below as coming from the model, which makes watermarkTextDidChange()
    // ignore them.
    m_updating = true;
    if (m_watermarkTextField) {
        // An empty text has no character to read attributes from, so the last font is kept for
        // whatever is typed next.
        const HXAttributedString text = info->watermarkText();
        if (!text.isEmpty())
            m_attributes = text.attributesAt(0);
        // setText() moves the cursor to the end. Each keystroke goes to the model and can come
        // back here, so setting an equal text would throw the cursor out of the middle of a word.
        if (m_watermarkTextField->text() != text.string())
            m_watermarkTextField->setText(text.string());
        m_watermarkTextField->setEnabled(on);
    }
    if (m_showFontsButton)
        m_showFontsButton->setEnabled(on);
    if (m_justificationSegmentedControl) {
        m_justificationSegmentedControl->selectSegmentWithTag(info->watermarkJustification());
        m_justificationSegmentedControl->setEnabled(on);
    }
    if (m_locationSegmentedControl) {
        // While off, the location is 0 and names no segment, so the control keeps its last
        // selection and is just disabled.
        if (on)
            m_locationSegmentedControl->selectSegmentWithTag(location);
        m_locationSegmentedControl->setEnabled(on);
    }
    m_updating = false;
}

HXAttributedString JWWatermarkTextViewController::attributedValue() const
{
    // One set of attributes covers the whole string, so a text with mixed fonts takes on those of
    // its first character once it is edited here.
    return m_watermarkTextField ? HXAttributedString(m_watermarkTextField->text(), m_attributes) : HXAttributedString();
}

void JWWatermarkTextViewController::watermarkTextDidChange()
{
    if (printInfo() && !m_updating)
        printInfo()->setWatermarkText(attributedValue());
}

void JWWatermarkTextViewController::applyFont(const QFont &font)
{
    m_attributes.fontFamily = font.family();
    // pointSizeF() is -1 for a font sized in pixels; such a font is stored with size 0.
    m_attributes.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
    m_attributes.bold = font.bold();
    m_attributes.italic = font.italic();
    // An empty text cannot carry a font, so the choice waits in m_attributes until the user types.
    if (printInfo() && m_watermarkTextField && !m_watermarkTextField->text().isEmpty())
        printInfo()->setWatermarkText(attributedValue());
    else
        doUpdate();
}

void JWWatermarkTextViewController::showFontPanel(QObject *)
{
    if (m_watermarkTextField && !m_watermarkTextField->hasFocus()) {
        m_watermarkTextField->setFocus(Qt::OtherFocusReason);
        m_watermarkTextField->selectAll();
    }
    // The desktop's font dialog, kept open beside the panel: every font chosen in it applies.
    if (!m_fontPanel) {
        m_fontPanel = new QFontDialog(m_watermarkTextField ? m_watermarkTextField->window() : nullptr);
        m_fontPanel->setOption(QFontDialog::NoButtons, false);
        // Browsing in the dialog applies each font at once through currentFontChanged; accepting
        // it applies the final one again through fontSelected.
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, &JWWatermarkTextViewController::applyFont);
        connect(m_fontPanel, &QFontDialog::fontSelected, this, &JWWatermarkTextViewController::applyFont);
    }
    // The dialog opens at the font and size the page shows; the text field keeps the panel's font.
    m_fontPanel->setCurrentFont(drawnFont());
    m_fontPanel->show();
    m_fontPanel->raise();
}

// Finds the drawn size by describing the watermark as currently set and asking
// JWWatermarkTextPointSize() for its size on a page of the full paper size. Without a print info
// the font keeps the size it got from the attributes and the field.
QFont JWWatermarkTextViewController::drawnFont() const
{
    QFont font = m_attributes.font(m_watermarkTextField ? m_watermarkTextField->font() : QFont());
    const auto info = printInfo();
    if (!info)
        return font;
    JWWatermarkInfo watermark;
    const QString shown = m_watermarkTextField ? m_watermarkTextField->text() : QString();
    // A blank text offers nothing to measure, so a single "W" takes its place.
    watermark.text = HXAttributedString(shown.trimmed().isEmpty() ? QStringLiteral("W") : shown, m_attributes);
    // While off, the remembered location is used, which gives the size the text would have once
    // turned on.
    watermark.location = info->watermarkLocation() != 0 ? info->watermarkLocation() : uint32_t(m_watermarkLocation);
    watermark.justification = info->watermarkJustification();
    const QSizeF paper = info->paperSize();
    const double points = JWWatermarkTextPointSize(QRectF(QPointF(0, 0), paper), watermark);
    // Rounds to the nearest half point: 23.3 doubles to 46.6, rounds to 47 and gives 23.5. A
    // result of 0 or less leaves the font's size alone.
    if (points > 0)
        font.setPointSizeF(std::round(points * 2) / 2);
    return font;
}

void JWWatermarkTextViewController::changeJustificationSegmentedControl()
{
    if (printInfo() && m_justificationSegmentedControl)
        printInfo()->setWatermarkJustification(m_justificationSegmentedControl->selectedTag());
}

void JWWatermarkTextViewController::changeLocationSegmentedControl()
{
    // The model stores the segment's tag, not its index, matching selectSegmentWithTag() in
    // doUpdate().
    if (printInfo() && m_locationSegmentedControl)
        printInfo()->setWatermarkLocation(m_locationSegmentedControl->selectedTag());
}

void JWWatermarkTextViewController::updateLocationImages()
{
    if (!m_locationSegmentedControl || !printInfo())
        return;
    const uint16_t orientation = printInfo()->paperOrientation();
    // Orientations 1 and 3 take the portrait pictures; any other value takes the landscape ones.
    const bool portrait = orientation == 1 || orientation == 3;
    for (int i = 0; i < 5; ++i) {
        const QImage picture = locationPicture(JWWatermarkLocationImagePath(portrait, i));
        // A picture that cannot be read leaves the segment's present image in place.
        if (!picture.isNull())
            m_locationSegmentedControl->setImage(QIcon(QPixmap::fromImage(picture)), i);
    }
}

bool JWWatermarkTextViewController::mouseDown()
{
    const auto info = printInfo();
    // With the watermark already on, the press is not used up here and goes on to the control
    // under it.
    if (!info || info->watermarkLocation() != 0)
        return false;
    // Must come before the focus call: the field is disabled while the watermark is off, and a
    // disabled widget does not accept focus. The location change is what leads doUpdate() to
    // enable it.
    info->setWatermarkLocation(m_watermarkLocation);
    if (m_watermarkTextField)
        m_watermarkTextField->setFocus(Qt::MouseFocusReason);
    return true;
}

bool JWWatermarkTextViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Disabled controls take no clicks: the row sees them all. The press that turns the row on
    // ends here, or the segment under it, enabled by then, would take it and replace the
    // remembered location or justification.
    if (event->type() == QEvent::MouseButtonPress && mouseDown())
        return true;
    return JWOptionRowController::eventFilter(watched, event);
}

// Joins the quoted text with the tool tips of the selected segments, so those tool tips double as
// the summary's words. With the text Draft, the tool tips Left and Top and untranslated formats,
// it reads "Draft" •  Left •  Top. A missing control leaves its part blank but keeps the
// separator.
QString JWWatermarkTextViewController::summary()
{
    const auto info = printInfo();
    const QString shownText = info ? info->watermarkText().string() : QString();
    const QString separator = text(QStringLiteral(" • "));
    const QString justification =
        m_justificationSegmentedControl ? m_justificationSegmentedControl->toolTipForSegment(m_justificationSegmentedControl->selectedSegment())
                                        : QString();
    const QString location =
        m_locationSegmentedControl ? m_locationSegmentedControl->toolTipForSegment(m_locationSegmentedControl->selectedSegment())
                                   : QString();
    return JWFillFormat(text(QStringLiteral("\"%@\"")), shownText) + separator + QStringLiteral(" ") +
           JWFillFormat(text(QStringLiteral("%@")), justification) + separator +
           QStringLiteral(" ") + JWFillFormat(text(QStringLiteral("%@")), location);
}

QString JWWatermarkTextViewController::summaryForPreset()
{
    QString result;
    const QString justificationKey = QStringLiteral("com.zelto.print.watermark.justification");
    if (presetDict().contains(justificationKey)) {
        bool ok = false;
        const int value = presetDict().value(justificationKey).toInt(&ok);
        // The value indexes the table of names, so one that is not a number or lies outside 0 to 3
        // is skipped and adds nothing.
        if (ok && value >= 0 && value <= 3)
            JWAppendToSummaryString(text(QString::fromUtf8(kJWWatermarkJustificationNames[value])),
                                    result);
    }
    const QString textKey = QStringLiteral("com.zelto.print.watermark.text");
    // The preset keeps the text as RTF data. Just its plain characters are shown, without the
    // font.
    if (presetDict().contains(textKey))
        JWAppendToSummaryString(JWFillFormat(text(QStringLiteral("\"%@\"")),
                                             HXRTF::read(presetDict().value(textKey).toByteArray()).string()),
                                result);
    return result.isNull() ? QStringLiteral("") : result;
}
