// What the model tells whoever shows a print info's options outside this process when marking
// the PPD from the settings changed its marks: the print info's remote pane host implements it
// (the model reaches the host only through this, found in the print info by type).
#pragma once

class JWPPDMarkedOptionsListener {
public:
    virtual ~JWPPDMarkedOptionsListener() = default;
    // Called on the main thread in the middle of marking: it must not wait on another process.
    virtual void ppdMarkedOptionsDidChange() = 0;
};
