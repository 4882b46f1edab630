// A method with named regions and gates for the statistics tests, and a row of the template as text.
#pragma once

#include "../model/AnalysedFixtures.h"

#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TQuadRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatItem.h"
#include "regions/TStatTemplate.h"

#include <QStringList>

// Regions R1 (a rectangle on FSC-HLin x GRN-B-HLin, slot 0) and Q1 (a quadrant region, slot 1); gate G1
// defined as R1.
struct TStatMethod
{
    TStatMethod()
    {
        r1 = new TTestRectRegion(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"), 0.0, 50.0, -1e9, 1e9);
        r1->setName(QStringLiteral("R1"));
        method.regionManager()->setRegion(r1, 0);
        q1 = new TQuadRegion;
        q1->setName(QStringLiteral("Q1"));
        q1->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
        method.regionManager()->setRegion(q1, 1);
        g1 = defineGate(0, QStringLiteral("G1"), QStringLiteral("R1"));
    }

    TGate* defineGate(int slot, const QString& name, const QString& definition)
    {
        auto* gate = new TGate;
        method.gateManager()->setGate(gate, slot);
        gate->setName(name);
        gate->setDefinition(definition);
        return gate;
    }

    TStatTemplate* statTemplate() const { return method.statTemplate(); }

    TAnalysisMethod method;
    TTestRectRegion* r1 = nullptr;
    TQuadRegion* q1 = nullptr;
    TGate* g1 = nullptr;
};

// The texts of a template row's nine cells, with the metric code, region, gate and quadrant bits.
inline QString rowText(const TStatTemplate& statTemplate, int row)
{
    QStringList cells;
    for (int c = 0; c < TStatTemplate::kColumnCount; ++c)
    {
        const QStandardItem* cell = statTemplate.item(row, c);
        cells.append(cell ? cell->text() : QStringLiteral("<none>"));
    }
    const TRegion* region = statTemplate.regionAt(row);
    const TGate* gate = statTemplate.gateAt(row);
    cells.append(QStringLiteral("code=%1 bits=%2 region=%3 gate=%4 param=%5 expr=%6")
                     .arg(statTemplate.metricAt(row))
                     .arg(statTemplate.quadrantsAt(row))
                     .arg(region ? region->name() : QStringLiteral("-"), gate ? gate->name() : QStringLiteral("-"),
                          statTemplate.parameterAt(row), statTemplate.expressionAt(row)));
    return cells.join(QLatin1Char('|'));
}
