// The main window's report workspace: made for designer and template mode with its tool bar actions and
// bound to the analysis workspace, reached by the plots, its properties edited through the dialog seam into
// the window title, and the layouts it keeps in analysis methods.
#include "ShellWindowFixture.h"

#include "plots/TAbstractPlotter.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplatePropertiesDlg.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TTemplateWorkspaceToolbar.h"
#include "report/TWidgetCreatorPlot.h"
#include "shell/TMainWindow.h"

#include <QAction>
#include <QFile>
#include <QPushButton>

// Walks one designer window through its report workspace in a fixed sequence: tool bar, layout,
// properties dialog, stored layouts. The steps share the window, so the order counts: the layout
// has to be applied before the workspace's items can be matched with plots by name. The properties
// dialog runs inside the action's trigger and is answered by a handler set up beforehand; its name
// and version must then reach the workspace and the window title. The closing part uses the
// window's two layout slots with a local method.
TEST_F(ShellWindowFixture, TheDesignersWindowHoldsTheReportWorkspaceWithItsTools)
{
    TMainWindow& window = build({QStringLiteral("-designer")});
    auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(window.templateWorkspace());
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace, window.templateView());
    EXPECT_TRUE(workspace->isDesignerMode());
    QStringList buttons;
    for (auto* button : workspace->toolbar()->findChildren<QPushButton*>())
        buttons << button->text();
    for (const char* text : {"Edit", "Import from XML", "Export to XML", "Required Params", "Properties"})
        EXPECT_TRUE(buttons.contains(QString::fromLatin1(text))) << text;
    for (TPlotBase* plot : window.assayManager()->plotList())
        if (plot->plotter()) {
            // Pointer equality is the point: the plotters must refer to this very workspace, not
            // to another one of the same kind. Plots without a plotter are passed over.
            EXPECT_EQ(plot->plotter()->reportWorkspace(), workspace);
        }

    // The palette's plot kind lends the window's plots to the layouts applied to the workspace.
    ASSERT_NE(qobject_cast<TWidgetCreatorPlot*>(workspace->creatorForType(QStringLiteral("Plot"))), nullptr);
    QFile layout(QStringLiteral(":/BasicLayouts/BasicLayouts/2x2.WLXML"));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    // The result is read on the next line without turning the event loop, so the layout must be
    // applied while the signal is being emitted.
    emit window.assayManager()->layoutChanged(QString::fromUtf8(layout.readAll()));
    EXPECT_EQ(workspace->plotNames(), (QStringList{"P01", "P02", "P03"}));
    for (int i = 0; i < workspace->templateLayout()->count(); ++i)
        if (TPlotBase* plot = TWidgetCreatorPlot::plotOf(workspace->itemAt(i))) {
            EXPECT_EQ(plot->plotName(), workspace->itemAt(i)->stringProperty(QStringLiteral("PlotName")));
        }
    // Nothing is compared afterwards; the step only requires that the signal can be raised while a
    // layout with plots is applied.
    emit window.assayManager()->signalDecadeRangeChanged();

    QAction* properties = nullptr;
    for (QAction* action : workspace->toolbar()->actions())
        if (action->text() == QLatin1String("Properties"))
            properties = action;
    ASSERT_NE(properties, nullptr);
    TScopedDialogHandler answers(
        [](TDialogRunner::Request& request)
        {
            auto* dialog = qobject_cast<TTemplatePropertiesDlg*>(request.dialog);
            // Answering 0 to some other dialog leaves the template unnamed, so the expectations
            // after the trigger would fail.
            if (!dialog)
                return 0;
            dialog->setTemplateName(QStringLiteral("Viability"));
            dialog->setTemplateVersion(QStringLiteral("2"));
            return 1;
        });
    properties->trigger();
    EXPECT_EQ(workspace->templateName(), "Viability");
    EXPECT_TRUE(window.windowTitle().endsWith(" - Viability 2")) << window.windowTitle().toStdString();

    TAnalysisMethod method;
    method.setLayoutSettings(QStringLiteral("<Root><Template/></Root>"));
    QString text = QStringLiteral("unchanged");
    // Without a method the text passed in must stay as it was, which is why it starts with a
    // recognisable value.
    window.slotLoadLayoutSettings(nullptr, text);
    EXPECT_EQ(text, "unchanged");
    window.slotLoadLayoutSettings(&method, text);
    EXPECT_EQ(text, "<Root><Template/></Root>");
    window.slotSaveLayoutSettings(&method, QStringLiteral("<Root/>"));
    EXPECT_EQ(method.layoutSettings(), "<Root/>");
}

TEST_F(ShellWindowFixture, TheClassicWindowHasNoReportWorkspace)
{
    TMainWindow& window = build({QStringLiteral("-classic")});
    EXPECT_EQ(window.templateWorkspace(), nullptr);
}
