// The eight-plot window's gates and tool panels: the panels opened beside their plot or centred, a gate's
// definition with the plot mask the window builds, and the gate menus, count gate list and gating labels
// rebuilt after a change.
#include "TAEightPlotForm.h"
#include "TCSVTemplatePanel.h"
#include "TGateListPanel.h"
#include "TMarkerListPanel.h"
#include "TResultsBox.h"

#include "app/TZarvoCore.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

using namespace EightPlot;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

QString GateNameOf(ZarvoHandle engine, int gate)
{
    char name[256] = {}, definition[256] = {};
    if (gate < 0 || Core().ZarvoAssayEngine_GetGateNameAndDef(engine, gate, name, 255, definition, 255) != 0)
        return {};
    return QString::fromLatin1(name);
}
} // namespace

void TAEightPlotForm::ShowCSVTemplate(int plot)
{
    if (!CSVTemplatePanel)
        CSVTemplatePanel = new TCSVTemplatePanel(*this);
    CSVTemplatePanel->ShowCSVTemplate(plot);
}

void TAEightPlotForm::ShowGateList(uint32_t modifiedGates)
{
    if (!GateListPanel)
        GateListPanel = new TGateListPanel(*this);
    GateListPanel->ShowGateList(modifiedGates);
}

QString TAEightPlotForm::PlotGateName(int n) const
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return {};
    return GateNameOf(EngineHandle, Core().ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1));
}

QString TAEightPlotForm::PlotBackGateName(int n) const
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return {};
    char back[256] = {};
    Core().ZarvoAssayEngine_GetPlotBackGate(EngineHandle, n - 1, back, 255);
    return QString::fromLatin1(back);
}

int32_t TAEightPlotForm::SetGateDefinition(const QString& name, const QString& definition, uint16_t& mask)
{
    mask = 0;
    if (!EngineHandle)
        return -1;
    const QByteArray key = name.toLatin1();
    const int32_t status = Core().ZarvoAssayEngine_SetGateDefinition(EngineHandle, key.constData(),
                                                                     definition.toLatin1().constData());
    if (status != 0)
        return status;
    // The engine gives no mask: every plot gated or back-gated by the gate.
    const int gate = Core().Zarvo13_FindGateNumber(EngineHandle, key.constData());
    for (int n = 1; n <= kPlotCount; ++n)
        if ((gate >= 0 && Core().ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1) == gate) ||
            (!name.isEmpty() && PlotBackGateName(n) == name))
            mask |= uint16_t(1u << (n - 1));
    return 0;
}

void TAEightPlotForm::RebuildGateMenus()
{
    const int gates = EngineHandle ? Core().ZarvoAssayEngine_GetGateCount(EngineHandle) : 0;
    for (int which = 0; which < 2; ++which)
    {
        QMenu* menu = which == 0 ? ApplyGatesMenu : BackGateMenu;
        if (!menu)
            continue;
        const QList<QAction*> actions = menu->actions();
        // The first item ("Ungated", "None") stays; the gates' items are made anew.
        for (int i = 1; i < actions.size(); ++i)
        {
            menu->removeAction(actions[i]);
            delete actions[i];
        }
        auto* group = new QActionGroup(menu);
        if (!actions.isEmpty())
        {
            actions[0]->setCheckable(true);
            actions[0]->setChecked(true);
            group->addAction(actions[0]);
        }
        for (int g = 0; g < gates; ++g)
        {
            const QString name = GateNameOf(EngineHandle, g);
            QAction* item = menu->addAction(name);
            item->setCheckable(true);
            group->addAction(item);
            connect(item, &QAction::triggered, this, [this, which, name] {
                const int plot = pmPlotActionMenu->property("plot").toInt();
                if (which == 0)
                    ApplyPlotGate(plot, name);
                else
                    ApplyPlotBackGate(plot, name);
            });
        }
    }
}

void TAEightPlotForm::UpdateGateDisplays()
{
    if (!EngineHandle)
        return;
    ZarvoCoreTable::Functions& core = Core();
    // The count gate list: kept on its gate while that still exists.
    const QSignalBlocker quiet(CbCountGate);
    CbCountGate->clear();
    CbCountGate->addItem(QStringLiteral("All Events"));
    const int gates = core.ZarvoAssayEngine_GetGateCount(EngineHandle);
    for (int g = 0; g < gates; ++g)
        CbCountGate->addItem(GateNameOf(EngineHandle, g));
    const int listed = CountGateName.isEmpty() ? -1 : CbCountGate->findText(CountGateName);
    if (listed < 0)
        CountGateName.clear();
    CbCountGate->setCurrentIndex(std::max(0, listed));
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.GateIndex = core.ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1);
        if (p.GateIndex < 0)
            p.GateIndex = -1;
        const QString back = PlotBackGateName(n);
        p.BackGateIndex = back.isEmpty() ? -1 : core.Zarvo13_FindGateNumber(EngineHandle, back.toLatin1().constData());
        if (p.BackGateIndex >= 0)
            p.BackGateColor = core.ZarvoAssayEngine_GetGateColor(EngineHandle, back.toLatin1().constData());
        const QString gate = p.GateIndex >= 0 ? GateNameOf(EngineHandle, p.GateIndex) : QString();
        ShowGateLabel(n, gate);
        if (TResultsBox* box = ResultsBoxOf(n); box && p.StatsShown)
            box->LbGatedBy->setText(gate.isEmpty() ? QStringLiteral("Not Gated") : QStringLiteral("Gated by: ") + gate);
    }
}

void TAEightPlotForm::ApplyPlotGate(int n, const QString& gate)
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return;
    if (gate.isEmpty())
        Core().ZarvoAssayEngine_RemoveGateFromPlot(EngineHandle, n - 1);
    else
        Core().ZarvoAssayEngine_ApplyGateToPlot(EngineHandle, n - 1, gate.toLatin1().constData());
    UpdateGateDisplays();
    DrawEvents(1, n);
    UpdateResultsBox(n, -1);
}

void TAEightPlotForm::ApplyPlotBackGate(int n, const QString& gate)
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return;
    if (gate.isEmpty())
        Core().ZarvoAssayEngine_RemoveBackGateFromPlot(EngineHandle, n - 1);
    else
        Core().ZarvoAssayEngine_ApplyPlotBackGate(EngineHandle, n - 1, gate.toLatin1().constData());
    UpdateGateDisplays();
    DrawEvents(1, n);
}

void TAEightPlotForm::ShowMarkerList(int plot)
{
    if (!MarkerListPanel)
        MarkerListPanel = new TMarkerListPanel(*this);
    MarkerListPanel->ShowMarkerList(plot);
}
void TAEightPlotForm::ShowOverlaySettings(int) {}
