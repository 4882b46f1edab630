// The action audit: the real main window in demo mode, every action of its File, Edit, Tools, Plot and
// Application menus and of both tool bars triggered in "Analyse" and in "Acquire", each dialog declined
// through the dialog seam. An enabled action must be seen to act (a dialog asked, a window or panel shown or
// hidden, its own check state, the mode tab, a file written); one line per action says what it did.
#pragma once

#include <QString>

struct TDemoOptions;

namespace TDemoAudit
{
// The exit code: 0 when every enabled action acted and the exports are disabled in "Acquire".
int run(const TDemoOptions& options);
} // namespace TDemoAudit
