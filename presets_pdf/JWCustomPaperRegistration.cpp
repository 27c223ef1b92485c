// The custom paper sizes editor is made by its opener, not by name; its description uses only the
// panel's widget classes. Nothing more to register.
void JWRegisterCustomPaperInterfaceClasses() {}
