// The enumerations the print info's properties carry. Two-sided modes, orientations and
// destination types are the printing library's own (JWDuplexMode, JWOrientation,
// JWDestinationType); the others belong to the panel. The print info's accessors take and answer
// the underlying integer types, so these unscoped enumerators pass straight in and compare
// directly: printInfo->setPageOrder(kJWPageOrderReverse).
#pragma once

#include "platform/printing/JWPageFormat.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"

#include <QString>
#include <cstdint>

// JWDuplexMode (1..4), JWOrientation (1..4) and JWDestinationType (1..5): see the library headers.

// The PPD choice of "Duplex" that stands for each two-sided mode.
inline QString JWDuplexChoiceForMode(uint32_t mode)
{
    switch (mode) {
    case kJWDuplexNoTumble: return QStringLiteral("DuplexNoTumble");
    case kJWDuplexTumble: return QStringLiteral("DuplexTumble");
    case kJWSimplexTumble: return QStringLiteral("SimplexTumble");
    default: return QStringLiteral("None");
    }
}

// JWColorModel: a string, the choice keyword of the PPD option "ColorModel".
using JWColorModel = QString;
inline const QString kJWColorModelGray = QStringLiteral("Gray");       // monochrome
inline const QString kJWColorModelRGB = QStringLiteral("RGB");         // colour, the fallback
inline const QString kJWColorModelAdobeRGB = QStringLiteral("AdobeRGB");
inline const QString kJWColorModelP3E = QStringLiteral("P3E");         // wide-gamut colour

enum JWLayoutDirection : uint16_t {
    kJWLayoutLeftRightTopBottom = 1, // the default
    kJWLayoutRightLeftTopBottom = 3,
    kJWLayoutTopBottomLeftRight = 5,
    kJWLayoutTopBottomRightLeft = 6,
};

enum JWBorderType : uint16_t {
    kJWBorderNone = 0,
    kJWBorderSingleHairline = 1,
    kJWBorderDoubleHairline = 2,
    kJWBorderSingleThinLine = 3,
    kJWBorderDoubleThinLine = 4,
};

// Written to "OutputOrder" as absent, "Normal", "Reverse"; the PPD choice asked for 0 is "Automatic".
enum JWPageOrder : int64_t {
    kJWPageOrderAutomatic = 0,
    kJWPageOrderNormal = 1,
    kJWPageOrderReverse = 2,
};

// Written to "page-set" as absent, "odd", "even".
enum JWPagesToPrint : int64_t {
    kJWPagesToPrintAll = 0,
    kJWPagesToPrintOdd = 1,
    kJWPagesToPrintEven = 2,
};

enum JWBookletStyle : int32_t {
    kJWBookletOff = 0,
    kJWBooklet = 1,
    kJWBookletOnBookletPrinter = 2, // the printer binds booklets itself (supportsBooklet)
};

enum JWApplyFinishingsType : int64_t {
    kJWApplyNoFinishings = 0,
    kJWApplyFinishingTemplates = 1,
    kJWApplyFinishingOptions = 2,
};

// JWJobSecurityOptionLevel (0 not offered, 1 optional, 2 required) is never stored in the print
// info: the printer wrapper computes it for the account ID and the PIN (model/HXPrinterWrapper.h).

// Handed unchanged to the library's watermark drawing.
enum JWWatermarkJustification : int32_t {
    kJWWatermarkJustifyLeft = 0,
    kJWWatermarkJustifyCenter = 1, // the default
    kJWWatermarkJustifyRight = 2,
    kJWWatermarkJustifyBoth = 3,
};

// "com.zelto.print.PageToPaperMappingType".
enum JWPageToPaperMappingType : int32_t {
    kJWPageToPaperMappingNone = 1,
    kJWPageToPaperMappingScaleToFit = 2,
};

// The copy counts any printer takes; a count outside is no job anybody meant.
constexpr int64_t kJWMinCopies = 1;
constexpr int64_t kJWMaxCopies = 9999;

// The application's dialog-option flags, kept by the print info.
enum JWPanelOptionFlags : uint32_t {
    kJWPanelOptionCopies = 0x1,
    kJWPanelOptionPageRange = 0x2,
    kJWPanelOptionPaperSize = 0x4,
    kJWPanelOptionOrientation = 0x8,
    kJWPanelOptionSelection = 0x40,
    kJWPanelOptionScale = 0x80,
    kJWPanelOptionPageAttributes = 0x100,
    kJWPanelOptionNoThumbnails = 0x200,
};
