/*
 * Turns each notice the model raises into a message box titled and worded by the notice, once
 * install() has handed show() to TModelNotices.
 */
#include "shell/TNoticeBoxes.h"

#include "kit/TMessageBox.h"
#include "model/TModelNotices.h"

namespace TNoticeBoxes
{
namespace
{
void show(const TModelNotices::Notice& notice)
{
    QWidget* window = TMessageBox::activeWindow();
    // There is no default branch, so a kind outside these three shows nothing.
    switch (notice.kind)
    {
    case TModelNotices::Kind::Information:
        TMessageBox::information(window, notice.title, notice.text);
        break;
    case TModelNotices::Kind::Warning:
        TMessageBox::warning(window, notice.title, notice.text);
        break;
    case TModelNotices::Kind::Critical:
        TMessageBox::critical(window, notice.title, notice.text);
        break;
    }
}
} // namespace

void install()
{
    TModelNotices::setTeller(&show);
}
} // namespace TNoticeBoxes
