// The opaque object types of the printing-services library. Each is a JWObject underneath, so
// JWRetain/JWRelease work on every one of them.
#pragma once

#include "JWBase.h"

struct JWOpaqueTicket;        // keyed items, typed, with sub-tickets
struct JWOpaquePrintSettings; // a print-settings ticket with identity
struct JWOpaquePageFormat;    // a page-format ticket with identity
struct JWOpaqueSession;       // a print session: current printer, destination, session data
struct JWOpaquePrinter;       // one printer: a CUPS queue, or the generic printer
struct JWOpaquePaper;         // one paper of a printer (or of no printer: a custom paper)
struct JWOpaquePreset;        // a printer preset

using JWTicketRef = JWOpaqueTicket *;
using JWPrintSettings = JWOpaquePrintSettings *;
using JWPageFormat = JWOpaquePageFormat *;
using JWPrintSession = JWOpaqueSession *;
using JWPrinter = JWOpaquePrinter *;
using JWPaper = JWOpaquePaper *;
using JWPreset = JWOpaquePreset *;

// A rectangle in points as tickets hold it: top, left, bottom, right.
struct JWRect {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const JWRect &) const = default;
};
