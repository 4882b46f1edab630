// The run data's notices (model/TModelNotices) shown as message boxes over the active window: installed by
// every program that shows the model in a window, and by the tools that answer those boxes for the user.
#pragma once

namespace TNoticeBoxes
{
// Makes the message boxes the model's teller; installing it again changes nothing.
void install();
} // namespace TNoticeBoxes
