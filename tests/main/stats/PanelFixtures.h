// An analysed group of eight runs in wells A01 to A08 with three template stats, a plain main window with a
// PDF printer, and the answers the panels' dialogs get.
#pragma once

#include "StatFixtures.h"

#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TStatItemModel.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The serial number a stored run reads from its $CYTSN keyword.
class TSerialRun : public TTestRun
{
public:
    QString serialNumber() const override { return mKeywords.value(QStringLiteral("$CYTSN")); }
};

// A titled window with a printer that writes PDF.
class TPrintingMainWindow : public TPlainMainWindow
{
public:
    TPrintingMainWindow()
    {
        window()->setWindowTitle(QStringLiteral("Quorla - Plate 7"));
        window()->setGeometry(10, 10, 900, 700);
        mPrinter.setOutputFormat(QPrinter::PdfFormat);
    }
    QPrinter* printer() override { return &mPrinter; }

    // As the main window's printer: printouts are laid out in screen pixels.
    QPrinter mPrinter{QPrinter::ScreenResolution};
};

// Every question the panels ask, kept with the answer given.
struct TDialogLog
{
    QList<TDialogRunner::Request> requests;
    std::function<int(TDialogRunner::Request&)> answer;
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request) {
        const int result = answer ? answer(request) : request.defaultResult;
        requests.append(request);
        return result;
    }};
    QStringList texts() const
    {
        QStringList all;
        for (const auto& r : requests)
            all.append(r.text);
        return all;
    }
};

// Run k has 100 + 10k events with FSC-HLin e; R1 takes FSC-HLin below 50.
class EightRunGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
        mSource.setName(0, QStringLiteral("Plate 7"));
        for (int k = 0; k < 8; ++k)
        {
            auto* run = new TSerialRun;
            run->setSampleId(sampleIds().value(k));
            run->setRow(0);
            run->setColumn(k);
            run->setKeyword(QStringLiteral("$CYTSN"), QStringLiteral("QX-%1").arg(4711 + k));
            run->fill(100 + 10 * k, [k](int e, int p) { return float(p == 1 ? 2 * e + k : e); });
            mSource.appendChild(run);
            runs.append(run);
        }
        mSource.setCurrentItem(runs[2]);
        group.setName(0, QStringLiteral("Donors, week 3"));
        stats().addStat(QStringLiteral("Live"), m.r1, nullptr, QString(), TStatTemplate::kPercent, {}, false,
                        QString(), -1);
        stats().addStat(QStringLiteral("MeanFSC"), m.r1, m.g1, QStringLiteral("FSC-HLin"), TStatTemplate::kMean, {},
                        false, QString(), -1);
        stats().addStat(QStringLiteral("Events"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                        QString(), -1);
        group.setAnalysisMethod(&m.method);
        group.setGroup(&mSource);
        table = group.statModel();
        items = group.analysedItems();
        settle();
    }
    void TearDown() override
    {
        group.setGroup(nullptr);
        group.setAnalysisMethod(nullptr);
    }
    // A comma, a Latin-1 letter and one outside Latin-1 among the sample IDs.
    static QStringList sampleIds()
    {
        return {QStringLiteral("Donor 1"),         QStringLiteral("Smith, J."),   QStringLiteral("Zo\u00eb 3"),
                QStringLiteral("Donor 4"),         QStringLiteral("\u03b1-Donor 5"), QStringLiteral("Donor 6"),
                QStringLiteral("Donor 7"),         QStringLiteral("Donor 8")};
    }
    // The queued requests, and a pass split into slices to its end (a loaded machine splits it into more).
    void settle()
    {
        for (int i = 0; i < 3 || (table && table->isRecalculatingInSlices()); ++i)
            QCoreApplication::processEvents();
    }
    TStatTemplate& stats() { return *m.statTemplate(); }

    TPrintingMainWindow mainWindow;
    TStatMethod m;
    TGroup mSource;
    QList<TSerialRun*> runs;
    TAnalysedGroup group;
    TStatItemModel* table = nullptr;
    QList<TAnalysedGroupItem*> items;
};
