// What the demo prints is its own lines: what the panel chose and where the job went. The
// library's diagnostics stay in their logging categories (fendrel.*), off in the demo unless asked
// for in the usual way, e.g. QT_LOGGING_RULES='fendrel.*=true' bash scripts/demo.sh; critical
// messages always show.
#pragma once

// Both before the application object is made.
void DemoSetUpLogging();
// A session without a runtime folder (a root shell, a CI machine) gets the one Qt itself would
// fall back to, named in the environment, so that Qt and the helper services the panel starts use
// it without a warning. One that is not this user's alone is left to Qt, which says what is wrong.
void DemoProvideRuntimeFolder();
