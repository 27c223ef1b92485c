// The system beep. Every beep is counted, so tests can tell that one sounded.
#pragma once

void HXBeep();
int HXBeepCount();
void HXResetBeepCount();
