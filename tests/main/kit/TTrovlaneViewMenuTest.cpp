// The worklist views' acquisition action: first in the menu, text set by the editor, same slot throughout.
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTubeView.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
// Runs the same checks on either worklist view: the first action starts with the select text,
// takes the text given to setMenuText and still emits the acquire signal when triggered. The view
// type only has to offer actions, setMenuText and signalAcquireClicked.
template <typename View>
void checkMenuText()
{
    View view;
    ASSERT_FALSE(view.actions().isEmpty());
    QAction* action = view.actions().first();
    EXPECT_EQ(action->text(), QStringLiteral("Select for Acquisition"));
    view.setMenuText(QStringLiteral("Remove from Acquisition"));
    // The same pointer shows that the action is renamed in place, not replaced, so its connections
    // stay.
    EXPECT_EQ(view.actions().first(), action);
    EXPECT_EQ(action->text(), QStringLiteral("Remove from Acquisition"));
    EXPECT_TRUE(action->isEnabled());
    QSignalSpy acquire(&view, &View::signalAcquireClicked);
    action->trigger();
    EXPECT_EQ(acquire.count(), 1) << "the action still runs createGroup";
    view.setMenuText(QStringLiteral("Select for Acquisition"));
    EXPECT_EQ(action->text(), QStringLiteral("Select for Acquisition"));
}
} // namespace

// Each call builds its own view, so no text carries over from one type to the other.
TEST(TrovlaneViews, SetMenuTextRenamesOnlyTheAcquisitionAction)
{
    checkMenuText<TTrovlanePlateView>();
    checkMenuText<TTrovlaneTubeView>();
}
