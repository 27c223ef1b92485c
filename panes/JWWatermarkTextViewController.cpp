#include "JWWatermarkTextViewController.h"

#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXRTF.h"
#include "platform/printing/JWWatermark.h"

#include <QEvent>
#include <QMouseEvent>

namespace {
// The symbols on the location segments, portrait and landscape, in segment order.
const char *const kJWWatermarkLocationSymbols[2][5] = {
    {"rectangle.portrait.line.horizontal.inset.top", "rectangle.portrait.line.horizontal.inset.bottom",
     "rectangle.portrait.line.vertical.inset.left", "rectangle.portrait.line.vertical.inset.right",
     "rectangle.portrait.line.angled.inset.center"},
    {"rectangle.line.horizontal.inset.top", "rectangle.line.horizontal.inset.bottom", "rectangle.line.vertical.inset.left",
     "rectangle.line.vertical.inset.right", "rectangle.line.angled.inset.center"},
};
} // namespace

JWWatermarkTextViewController::JWWatermarkTextViewController(QObject *parent) : JWPrintOptionItemViewController(parent)
{
    bindOutlet(QStringLiteral("showFontsButton"), &m_showFontsButton);
    bindOutlet(QStringLiteral("watermarkTextField"), &m_watermarkTextField);
    bindOutlet(QStringLiteral("justificationSegmentedControl"), &m_justificationSegmentedControl);
    bindOutlet(QStringLiteral("locationSegmentedControl"), &m_locationSegmentedControl);
}

JWWatermarkTextViewController::~JWWatermarkTextViewController()
{
    delete m_fontPanel.data();
}

void JWWatermarkTextViewController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    if (QWidget *v = viewIfLoaded()) {
        v->installEventFilter(this);
        for (QWidget *child : v->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
}

void JWWatermarkTextViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    const int32_t location = printInfo->watermarkLocation();
    m_watermarkLocation = location != 0 ? location : 2;
    QPointer<JWWatermarkTextViewController> self(this);
    for (const QString &key : {QStringLiteral("watermarkText"), QStringLiteral("watermarkLocation"),
                              QStringLiteral("watermarkJustification"), QStringLiteral("paperOrientation")})
        m_tokens.push_back(printInfo->observe(key, [self, key] {
            if (!self || !self->printInfo())
                return;
            if (key == QLatin1String("watermarkLocation") && self->printInfo()->watermarkLocation() != 0)
                self->m_watermarkLocation = self->printInfo()->watermarkLocation();
            if (key == QLatin1String("paperOrientation"))
                self->updateLocationImages();
            self->doUpdate();
        }));
    if (m_watermarkTextField)
        connect(m_watermarkTextField, &QLineEdit::textEdited, this, &JWWatermarkTextViewController::watermarkTextDidChange);
    if (m_justificationSegmentedControl)
        connect(m_justificationSegmentedControl, &HXSegmentedControl::activated, this,
                &JWWatermarkTextViewController::changeJustificationSegmentedControl);
    if (m_locationSegmentedControl)
        connect(m_locationSegmentedControl, &HXSegmentedControl::activated, this,
                &JWWatermarkTextViewController::changeLocationSegmentedControl);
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
    m_updating = true;
    if (m_watermarkTextField) {
        const HXAttributedString text = info->watermarkText();
        if (!text.isEmpty())
            m_attributes = text.attributesAt(0);
        if (m_watermarkTextField->text() != text.string())
            m_watermarkTextField->setText(text.string());
        m_watermarkTextField->setFont(m_attributes.font(m_watermarkTextField->parentWidget()
                                                            ? m_watermarkTextField->parentWidget()->font()
                                                            : QFont()));
        m_watermarkTextField->setEnabled(on);
    }
    if (m_showFontsButton)
        m_showFontsButton->setEnabled(on);
    if (m_justificationSegmentedControl) {
        m_justificationSegmentedControl->selectSegmentWithTag(info->watermarkJustification());
        m_justificationSegmentedControl->setEnabled(on);
    }
    if (m_locationSegmentedControl) {
        if (on)
            m_locationSegmentedControl->selectSegmentWithTag(location);
        m_locationSegmentedControl->setEnabled(on);
    }
    m_updating = false;
}

HXAttributedString JWWatermarkTextViewController::attributedValue() const
{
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
    m_attributes.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
    m_attributes.bold = font.bold();
    m_attributes.italic = font.italic();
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
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, &JWWatermarkTextViewController::applyFont);
        connect(m_fontPanel, &QFontDialog::fontSelected, this, &JWWatermarkTextViewController::applyFont);
    }
    m_fontPanel->setCurrentFont(m_watermarkTextField ? m_watermarkTextField->font() : QFont());
    m_fontPanel->show();
    m_fontPanel->raise();
}

void JWWatermarkTextViewController::changeJustificationSegmentedControl()
{
    if (printInfo() && m_justificationSegmentedControl)
        printInfo()->setWatermarkJustification(m_justificationSegmentedControl->selectedTag());
}

void JWWatermarkTextViewController::changeLocationSegmentedControl()
{
    if (printInfo() && m_locationSegmentedControl)
        printInfo()->setWatermarkLocation(m_locationSegmentedControl->selectedTag());
}

void JWWatermarkTextViewController::updateLocationImages()
{
    if (!m_locationSegmentedControl || !printInfo())
        return;
    const uint16_t orientation = printInfo()->paperOrientation();
    const auto &symbols = kJWWatermarkLocationSymbols[orientation == 1 || orientation == 3 ? 0 : 1];
    const QIcon first = QIcon::fromTheme(QString::fromLatin1(symbols[0]));
    if (first.isNull())
        return;
    for (int i = 0; i < 5; ++i)
        m_locationSegmentedControl->setImage(QIcon::fromTheme(QString::fromLatin1(symbols[i])), i);
}

void JWWatermarkTextViewController::mouseDown()
{
    const auto info = printInfo();
    if (!info || info->watermarkLocation() != 0)
        return;
    info->setWatermarkLocation(m_watermarkLocation);
    if (m_watermarkTextField)
        m_watermarkTextField->setFocus(Qt::MouseFocusReason);
}

bool JWWatermarkTextViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Disabled controls take no clicks: the row sees them all.
    if (event->type() == QEvent::MouseButtonPress)
        mouseDown();
    return JWPrintOptionItemViewController::eventFilter(watched, event);
}

QString JWWatermarkTextViewController::summary()
{
    const auto info = printInfo();
    const QString text = info ? info->watermarkText().string() : QString();
    const QString separator = JWSecurityFaxWatermarkString(QStringLiteral(" • "));
    const QString justification =
        m_justificationSegmentedControl ? m_justificationSegmentedControl->toolTipForSegment(m_justificationSegmentedControl->selectedSegment())
                                        : QString();
    const QString location =
        m_locationSegmentedControl ? m_locationSegmentedControl->toolTipForSegment(m_locationSegmentedControl->selectedSegment())
                                   : QString();
    return JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("\"%@\"")), text) + separator + QStringLiteral(" ") +
           JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("%@")), justification) + separator +
           QStringLiteral(" ") + JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("%@")), location);
}

QString JWWatermarkTextViewController::summaryForPreset()
{
    QString result;
    const QString justificationKey = QStringLiteral("com.zelto.print.watermark.justification");
    if (m_presetDict.contains(justificationKey)) {
        bool ok = false;
        const int value = m_presetDict.value(justificationKey).toInt(&ok);
        if (ok && value >= 0 && value <= 3)
            JWAppendToSummaryString(JWSecurityFaxWatermarkString(QString::fromUtf8(kJWWatermarkJustificationNames[value])),
                                    result);
    }
    const QString textKey = QStringLiteral("com.zelto.print.watermark.text");
    if (m_presetDict.contains(textKey))
        JWAppendToSummaryString(JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("\"%@\"")),
                                             HXRTF::read(m_presetDict.value(textKey).toByteArray()).string()),
                                result);
    return result.isNull() ? QStringLiteral("") : result;
}
