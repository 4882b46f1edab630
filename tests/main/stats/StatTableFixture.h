// An analysed group of three runs in wells A01, A02 and B01 with a method whose template the tests fill.
#pragma once

#include "StatFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TStatItemModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

// Run k has 100 + 10k events; event e has FSC-HLin e, GRN-B-HLin 2e + k, GRN-B-HLog log10(1 + e) and
// Time e. R1 takes FSC-HLin below 50, so 50 events of every run.
class StatTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int wells[][2] = {{0, 0}, {0, 1}, {1, 0}};
        for (int k = 0; k < 3; ++k)
        {
            auto* run = new TTestRun;
            run->setSampleId(QStringLiteral("Donor %1").arg(k + 1));
            run->setRow(wells[k][0]);
            run->setColumn(wells[k][1]);
            run->setVolume(20.0 + k);
            run->fill(events(k), [k](int e, int p) {
                switch (p)
                {
                case 1:
                    return float(2 * e + k);
                case 2:
                    return float(std::log10(1.0 + e));
                default:
                    return float(e);
                }
            });
            mSource.appendChild(run);
            runs.append(run);
        }
        group.setAnalysisMethod(&m.method);
        group.setGroup(&mSource);
        table = group.statModel();
        items = group.analysedItems();
    }
    void TearDown() override
    {
        group.setGroup(nullptr);
        group.setAnalysisMethod(nullptr);
    }

    static int events(int k) { return 100 + 10 * k; }
    TStatTemplate& stats() { return *m.statTemplate(); }
    void add(const QString& name, int metric, TRegion* region = nullptr, TGate* gate = nullptr,
             const QString& parameter = QString(), const QString& expression = QString())
    {
        stats().addStat(name, region, gate, parameter, metric, {}, false, expression, -1);
    }
    // Serves every queued request, and a pass split into slices to its end: its slices have a time budget,
    // so a loaded machine splits it into more of them.
    void settle()
    {
        do
            QCoreApplication::processEvents();
        while (table && table->isRecalculatingInSlices());
    }
    QVariant value(int run, const QString& stat) const { return table->valueAt(items.value(run), stat); }

    TStatMethod m;
    TGroup mSource;
    QList<TTestRun*> runs;
    TAnalysedGroup group;
    TStatItemModel* table = nullptr;
    QList<TAnalysedGroupItem*> items;
};
