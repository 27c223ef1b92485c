// Registration of the system's own classes with the interface loader, done once by the first
// FendrelBundle() call rather than at library load.
//
// Each subsystem registers its widget and controller classes in a function of its own, defined in
// its folder; the ones not (yet) defined are skipped:
//   void FendrelRegisterPanelInterfaceClasses();       // panel/
//   void FendrelRegisterPanesInterfaceClasses();       // panes/
//   void FendrelRegisterExtensionsInterfaceClasses();  // extensions/
//   void FendrelRegisterPresetsPDFInterfaceClasses();  // presets_pdf/
//   void FendrelRegisterModelInterfaceClasses();       // model/ (outside helpers)
#pragma once

void FendrelRegisterPanelInterfaceClasses() __attribute__((weak));
void FendrelRegisterPanesInterfaceClasses() __attribute__((weak));
void FendrelRegisterExtensionsInterfaceClasses() __attribute__((weak));
void FendrelRegisterPresetsPDFInterfaceClasses() __attribute__((weak));
void FendrelRegisterModelInterfaceClasses() __attribute__((weak));

// Registers the helpers' classes and calls every subsystem's function above; once per process.
void FendrelRegisterInterfaceClasses();
