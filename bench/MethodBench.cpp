// Method documents: writing and reading a method with 20 regions, 32 gates and 20 stats.
#include "kit/TDialogRunner.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Times a method document going from text to objects and back through TAnalysisTreeModel. Both
// benchmarks start from the text built by methodText: the read parses it anew each round, the
// write parses it once and then serialises the same method again and again. Both hold a dialog
// handler for their whole run that answers each request with its default result.
QByteArray methodText()
{
    QString regions;
    for (int i = 0; i < 20; ++i)
        regions += QStringLiteral("<region class='TRectRegion' objectName='' regionName='R%1' type='rectangle' "
                                  "regionIndex='%2' color='#ff0000' xMin='0' xMax='1000' yMin='0' yMax='1000' "
                                  "xsPar='FSC-HLin' ysPar='SSC-HLin'/>")
                       .arg(i + 1)
                       .arg(i);
    QString gates;
    // Each gate names four different regions, and the remainder by 20 keeps them within R1 to R20.
    // Gate index 18 gives R19 AND (R2 OR NOT R6) AND R10. From index 20 on the definitions repeat
    // those of index 0 onwards, under new gate names.
    for (int i = 0; i < 32; ++i)
        gates += QStringLiteral("<gate class='TGate' objectName='' gateIndex='%1' gateName='G%2' "
                                "definition='R%3 AND (R%4 OR NOT R%5) AND R%6' colorGate='false' color='#000000'/>")
                     .arg(i)
                     .arg(i + 1)
                     .arg(i % 20 + 1)
                     .arg((i + 3) % 20 + 1)
                     .arg((i + 7) % 20 + 1)
                     .arg((i + 11) % 20 + 1);
    QString stats;
    // The metric number cycles through 0 to 5. Statistic i + 1 refers to region and gate i + 1,
    // which exist because there are 20 regions and 32 gates.
    for (int i = 0; i < 20; ++i)
        stats += QStringLiteral("<stat index='0' statName='S%1' metric='%2' units='' regionName='R%3' quadRegion='0' "
                                "paramStr='GRN-HLog' gateName='G%4' expression=''/>")
                     .arg(i + 1)
                     .arg(i % 6)
                     .arg(i + 1)
                     .arg(i + 1);
    // The three texts are put in by one arg call, which replaces the markers in a single pass, so
    // nothing inside an inserted text is taken for a marker. The gates come before the regions
    // that their definitions name.
    return QStringLiteral("<ZarvoQuorlaMethod version='2.0'><analysisMethod class='TAnalysisMethod' objectName='' "
                          "analysisName='Bench' metric='kPercent' meanParamString='GRN-HLog' logDisplay='false' "
                          "requiredParams='FSC-HLin;SSC-HLin' statGate='G1' controlGate='G2'>"
                          "<gateManager class='TGateManager' objectName=''>%1"
                          "<regionManager class='TRegionManager' objectName='regionManager'>%2</regionManager>"
                          "</gateManager><statTemplate><showStat/><visualItem visualOrder='0,1,2,3,4,5,6,7,8'/>%3"
                          "</statTemplate></analysisMethod></ZarvoQuorlaMethod>")
        .arg(gates, regions, stats)
        .toUtf8();
}

void BM_MethodDocumentRead(benchmark::State& state)
{
    TScopedDialogHandler quiet([](TDialogRunner::Request& request) { return request.defaultResult; });
    const QByteArray bytes = methodText();
    TAnalysisTreeModel model;
    for (auto _ : state)
    {
        // The method is owned here and freed at the end of the round, so it is taken out of the
        // model first; otherwise the model could keep a pointer to a deleted item. The removal is
        // part of the measured time.
        std::unique_ptr<TAnalysisMethod> method(model.readMethod(bytes, {}));
        benchmark::DoNotOptimize(method.get());
        if (method)
            model.removeTopLevelItem(method.get());
    }
}
BENCHMARK(BM_MethodDocumentRead)->Unit(benchmark::kMillisecond);

void BM_MethodDocumentWrite(benchmark::State& state)
{
    TScopedDialogHandler quiet([](TDialogRunner::Request& request) { return request.defaultResult; });
    TAnalysisTreeModel model;
    TAnalysisMethod* method = model.readMethod(methodText(), {});
    for (auto _ : state)
    {
        QDomDocument document;
        model.writeMethodDocument(document, method);
        // The time covers both building the DOM tree and turning it into text, indented by one
        // space a level.
        QByteArray text = document.toByteArray(1);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_MethodDocumentWrite)->Unit(benchmark::kMillisecond);
} // namespace
