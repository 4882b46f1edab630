// The required parameters of a method: which of the run's parameters are offered, ticked and stored.
#include "ListTestSupport.h"

#include "../model/AnalysedFixtures.h"

#include "regions/TAnalysisMethod.h"
#include "shell/TRequiredParamEditor.h"

#include <QListWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace
{
// Runs the editor of required parameters both through its static call, with the dialog answered by
// a scripted user, and directly as a widget. In the static cases a callback gets the open dialog,
// reads its list or sets the ticks, and a preset answer then closes it. What the method stores
// afterwards is compared with what was ticked. The script stays in force for the whole test, so
// the questions it has counted show which calls opened a dialog.
struct Offered
{
    QStringList labels;
    QStringList names;
    QStringList ticked;
};

// Copies the list into plain strings, because the checks run after the call that owned the dialog
// has returned. A dialog without the list gives an empty result instead of a crash.
Offered offered(QDialog* dialog)
{
    Offered result;
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
    for (int i = 0; list && i < list->count(); ++i)
    {
        result.labels.append(list->item(i)->text());
        result.names.append(list->item(i)->data(Qt::UserRole).toString());
        if (list->item(i)->checkState() == Qt::Checked)
            result.ticked.append(result.names.last());
    }
    return result;
}

// Sets every item, so a name left out is unticked and an empty list clears all ticks.
void tick(QDialog* dialog, const QStringList& names)
{
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(names.contains(list->item(i)->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
}

TEST(RequiredParams, LogParametersAreNotOfferedButSmallLogIs)
{
    TTestRun run({"FSC-HLin", "FSC-HLog", "GRN-B-HLog", "Catalog", "Time"});
    TAnalysisMethod method;
    method.setRequiredParams({"FSC-HLin", "GRN-B-HLog", "RED-B-HLin"});
    TAskedQuestions questions;
    Offered seen;
    questions.act = [&](TDialogRunner::Request& request) { seen = offered(request.dialog); };
    questions.answer = 1;
    EXPECT_TRUE(TRequiredParamEditor::editRequiredParams(&run, &method, nullptr));
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].title, "Required Parameters");
    // Of five names the two ending in HLog go. Catalog stays, so a search for "log" that ignores
    // case would be too wide.
    EXPECT_EQ(seen.names, QStringList({"FSC-HLin", "Catalog", "Time"}));
    EXPECT_EQ(seen.labels.size(), 3);
    EXPECT_EQ(seen.ticked, QStringList({"FSC-HLin"}));
    // The log name and the one the run lacks were not shown, so they are no longer required.
    EXPECT_EQ(method.requiredParams(), QStringList({"FSC-HLin"}));
}

TEST(RequiredParams, OkStoresTheTicksAndCancelChangesNothing)
{
    TTestRun run({"FSC-HLin", "GRN-B-HLin", "Time"});
    TAnalysisMethod method;
    TAskedQuestions questions;
    Offered seen;
    questions.act = [&](TDialogRunner::Request& request)
    {
        seen = offered(request.dialog);
        tick(request.dialog, {"Time", "FSC-HLin"});
    };
    // The callback still ticks two names here, so an empty stored list proves that cancelling
    // discards them.
    questions.answer = 0;
    EXPECT_FALSE(TRequiredParamEditor::editRequiredParams(&run, &method, nullptr));
    EXPECT_TRUE(seen.ticked.isEmpty()) << "an empty stored list ticks nothing";
    EXPECT_TRUE(method.requiredParams().isEmpty());

    questions.answer = 1;
    EXPECT_TRUE(TRequiredParamEditor::editRequiredParams(&run, &method, nullptr));
    // Time was named first in the tick call, yet the stored order is that of the run's parameters.
    EXPECT_EQ(method.requiredParams(), QStringList({"FSC-HLin", "Time"})) << "in list order";

    // Accepting with no ticks is a real answer: it empties the two names stored just before.
    questions.act = [](TDialogRunner::Request& request) { tick(request.dialog, {}); };
    EXPECT_TRUE(TRequiredParamEditor::editRequiredParams(&run, &method, nullptr));
    EXPECT_TRUE(method.requiredParams().isEmpty());

    // Without a run or a method the call returns false before any dialog, so the count stays at
    // one cancelled and two accepted questions.
    EXPECT_FALSE(TRequiredParamEditor::editRequiredParams(nullptr, &method, nullptr));
    EXPECT_FALSE(TRequiredParamEditor::editRequiredParams(&run, nullptr, nullptr));
    EXPECT_EQ(questions.asked.size(), 3u);
}

TEST(RequiredParams, EditorMatchesNamesExactlyAndExplainsItself)
{
    TRequiredParamEditor editor;
    // The two names differ only in case; a comparison that ignored case would return both.
    editor.setParameters({"FSC-HLin", "fsc-hlin"}, {"FSC", "fsc"}, {"FSC-HLin"});
    EXPECT_EQ(editor.requiredParameters(), QStringList({"FSC-HLin"}));
    EXPECT_EQ(editor.windowTitle(), "Required Parameters");
    EXPECT_EQ(editor.minimumSize(), QSize(400, 300));
    const QString text = editor.findChild<QTextEdit*>(QStringLiteral("textEdit"))->toPlainText();
    EXPECT_TRUE(text.startsWith("Please check all the mandatory parameters.\nAny checked parameter will be required"));
}
} // namespace
