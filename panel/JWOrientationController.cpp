/*
 * Keeps two radio buttons and the print info's paperOrientation in step. A click writes the print
 * info, and the observation set up in setPrintInfo calls doUpdate to show the new value, so the
 * buttons are a view of the print info and hold no orientation of their own. A second observation
 * carries a turn made by the application into paperOrientation, leaving reverse orientations alone
 * when the direction already agrees. setPrintInfo loads the interface before it registers the
 * observations, because doUpdate needs the bound buttons.
 */
#include "JWOrientationController.h"

#include "JWStandardOptionsSectionFields.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

bool isLandscapeLike(uint16_t orientation)
{
    return orientation == kJWLandscape || orientation == kJWReverseLandscape;
}

// The small page-with-figure symbol in front of each radio title: a sheet upright or turned,
// with an arrow pointing to the page's top.
QIcon orientationSymbol(bool landscape)
{
    const qreal ratio = 2.0;
    // The bitmap is 40 by 40 device pixels, but with the ratio set the painter works in 20 by 20
    // units, which the coordinates below use. A new QPixmap holds undefined content, hence the
    // transparent fill.
    QPixmap pixmap(QSize(20, 20) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    // Both rectangles are centred on (10, 10), as 2.5 + 15 / 2 = 10 and 5.5 + 10 / 2 = 10, so the
    // figure lands on the same spot and stays upright in either sheet.
    const QRectF sheet = landscape ? QRectF(2.5, 5.5, 15, 10) : QRectF(5.5, 2.5, 10, 15);
    p.drawRoundedRect(sheet, 1.5, 1.5);
    // The figure: a head and shoulders, upright on the sheet.
    const QPointF c = sheet.center();
    // Set after the sheet is drawn, so the sheet stays an outline while the figure is filled.
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(QPointF(c.x(), c.y() - 1.8), 1.4, 1.4);
    QPainterPath shoulders;
    shoulders.moveTo(c.x() - 3, c.y() + 3.5);
    shoulders.quadTo(c.x(), c.y() - 0.5, c.x() + 3, c.y() + 3.5);
    p.drawPath(shoulders);
    return QIcon(pixmap);
}

} // namespace

JWOrientationController::JWOrientationController(QObject *parent) : JWPrintOptionItemViewController(parent)
{
    bindOutlet(QStringLiteral("portraitRadioButton"), &m_portraitRadioButton);
    bindOutlet(QStringLiteral("landscapeRadioButton"), &m_landscapeRadioButton);
}

JWOrientationController::JWOrientationController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : JWOrientationController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWOrientationController::~JWOrientationController()
{
    // A QPointer is cleared in QObject's own destructor, after this class's members are gone, so
    // the guard in the callbacks does not cover destruction; the observations have to end here.
    clearObservations();
}

void JWOrientationController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    JWLocalizeInterfaceTexts(viewIfLoaded());
    if (m_portraitRadioButton) {
        m_portraitRadioButton->setIcon(orientationSymbol(false));
        connect(m_portraitRadioButton, &QAbstractButton::clicked, this,
                [this] { changeOrientationRadioButton(m_portraitRadioButton); });
    }
    if (m_landscapeRadioButton) {
        m_landscapeRadioButton->setIcon(orientationSymbol(true));
        connect(m_landscapeRadioButton, &QAbstractButton::clicked, this,
                [this] { changeOrientationRadioButton(m_landscapeRadioButton); });
    }
}

void JWOrientationController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo || !printInfo->showingOrientation())
        return;
    view();
    m_observingPrintInfo = true;
    QPointer<JWOrientationController> self(this);
    keepObservation(printInfo->observe(QStringLiteral("paperOrientation"), [self] {
        if (self)
            self->doUpdate();
    }));
    keepObservation(printInfo->observe(HXTrellisOrientationKeyPath, [self] {
        if (self)
            self->hostOrientationDidChange();
    }));
    doUpdate();
}

// The application (or the toolkit) turned the print info's own orientation. Only a change of
// direction is carried over: a reverse orientation of the same direction stays as it is, where
// writing 1 or 2 unconditionally would undo every reverse orientation set while landscape.
void JWOrientationController::hostOrientationDidChange()
{
    const auto info = printInfo();
    if (!info)
        return;
    const bool hostLandscape = info->orientation() != HXPaperOrientationPortrait;
    if (hostLandscape != isLandscapeLike(info->paperOrientation()))
        info->setPaperOrientation(hostLandscape ? kJWLandscape : kJWPortrait);
    doUpdate();
}

bool JWOrientationController::shouldBeShown()
{
    const auto info = printInfo();
    return info && info->showingOrientation();
}

// A sender other than the portrait button selects landscape. A click also replaces a reverse
// orientation with the plain one of the clicked direction.
void JWOrientationController::changeOrientationRadioButton(QObject *sender)
{
    const auto info = printInfo();
    if (!info)
        return;
    info->setPaperOrientation(sender == m_portraitRadioButton ? kJWPortrait : kJWLandscape);
}

QString JWOrientationController::summary()
{
    const auto info = printInfo();
    const uint16_t orientation = info ? info->paperOrientation() : uint16_t(kJWPortrait);
    return jwGetLocalizedString(isLandscapeLike(orientation) ? QStringLiteral("Landscape")
                                                             : QStringLiteral("Portrait"));
}

void JWOrientationController::doUpdate()
{
    const auto info = printInfo();
    if (!info)
        return;
    switch (info->paperOrientation()) {
    case kJWPortrait:
        // The new button goes on before the other goes off: in an exclusive group Qt refuses to
        // uncheck the button that is currently checked.
        JWSetRadioState(m_portraitRadioButton, true);
        JWSetRadioState(m_landscapeRadioButton, false);
        break;
    case kJWLandscape:
        JWSetRadioState(m_landscapeRadioButton, true);
        JWSetRadioState(m_portraitRadioButton, false);
        break;
    default:
        break; // reverse orientations: the buttons stay as they were
    }
}
