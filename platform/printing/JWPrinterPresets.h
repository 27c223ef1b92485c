// A printer's own presets, read from its PPD.
//
// A PPD names each preset with one attribute
//
//   *cupsPreset Photo/Photo on Glossy Paper: "
//     *cupsPrintQuality High *ColorModel RGB
//     *MediaType Glossy
//     com.zelto.print.preset.graphicsType Photo"
//   *End
//
// (translations as *ll.cupsPreset Photo/...: ""). The value is the form PPDs already use for
// the option sets of their preset and resolver attributes: "*Keyword Choice" pairs, any number
// on a line, and lines "name value" that give the preset's attributes; of those only names in
// "com.zelto.print.preset." are kept. The preset's name is the attribute's (localized) text, else
// its spec; its graphics type is "General" unless a line says otherwise. A PPD without the
// attribute has no presets.
//
// Each preset is a library preset (JWPreset.h) whose attributes are a preset record:
// {"com.zelto.print.preset.id": name, "com.zelto.print.preset.behavior": 0,
//  "com.zelto.print.preset.settings": {PPD keyword: choice}, "com.zelto.print.preset.graphicsType": type}.
#pragma once

#include "JWTypes.h"
#include <QList>

typedef struct ppd_file_s ppd_file_t;

extern const char *const kJWPPDPresetAttribute; // "cupsPreset"

// The presets of the printer's PPD, in PPD order, each retained (the caller releases them).
// kJWNotFoundErr when the printer has no PPD; an empty list when the PPD has no presets.
// Main thread only (it reads the printer's open PPD).
JWStatus JWPrinterCopyPresets(JWPrinter printer, QList<JWPreset> *outPresets);
// The same for an open PPD (any thread that owns the handle).
JWStatus JWPPDCopyPresets(ppd_file_t *ppd, QList<JWPreset> *outPresets);
