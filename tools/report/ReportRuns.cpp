/*
 * Builds the input and the off-screen state that a report printout starts from. writePlate makes
 * an FCS file of runs and grantRole leaves one role marker on disk, both of which belong before
 * the window is opened. openWindow then gives a laid-out main window, and analyseRuns opens the
 * file in it, attaches a method to the runs and points the named plots at their two parameters.
 * setPlotBodyLayout and textLayout write the XML templates for the page, the first of them called
 * by analyseRuns before the method reaches the group.
 */
#include "ReportRuns.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/TStatItemModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "shell/TMainWindow.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include "tests/main/model/FcsTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <vector>

namespace reportruns
{
bool writePlate(const QString& path, int runs, int eventsPerRun)
{
    const QList<QByteArray> names = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin"};
    std::vector<float> events(size_t(eventsPerRun) * size_t(names.size()));
    // A fixed pseudo-random spread, the same on every run.
    quint32 state = 12345;
    for (float& value : events)
    {
        // The product wraps at 32 bits, which unsigned arithmetic defines, so the series is the
        // same on every platform. The low eight bits are dropped before the remainder is taken,
        // and the values run from 0.5 to 199999.5, below the range of 262144 written further down.
        state = state * 1103515245u + 12345u;
        value = float((state >> 8) % 200000u) + 0.5f;
    }
    QList<fcstest::DataSet> sets;
    for (int i = 0; i < runs; ++i)
    {
        // Twelve wells to a row: run 0 is A01, run 11 is A12, run 12 is B01 and run 95 is H12.
        const QByteArray well =
            QByteArray(1, char('A' + i / 12)) + QByteArray::number(i % 12 + 1).rightJustified(2, '0');
        fcstest::DataSet set = fcstest::floatDataSet(names, events, {{"$WELLID", well}, {"ZRV$SAMPLEID", "S-" + well}});
        // The instrument's channel range, its parameters named without a stain.
        for (int p = 0; p < names.size(); ++p)
        {
            const QByteArray key = "$P" + QByteArray::number(p + 1);
            fcstest::setKeyword(set, key + "R", "262144");
            fcstest::setKeyword(set, key + "S", names.at(p));
        }
        sets.append(set);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(fcstest::buildFile(sets)) > 0;
}

void grantRole(const QString& role)
{
    const QString folder = QDir(qEnvironmentVariable("ZARVO_ROOT")).filePath(QStringLiteral("AccessRights"));
    QDir().mkpath(folder);
    // The role is told by which file exists, so the markers of all three roles go first; otherwise
    // a role granted earlier would stay beside the new one.
    for (const char* name : {"Administrator.txt", "Supervisor.txt", "Operator.txt"})
        QFile::remove(QDir(folder).filePath(QString::fromLatin1(name)));
    QFile marker(QDir(folder).filePath(role + QStringLiteral(".txt")));
    if (marker.open(QIODevice::WriteOnly))
        marker.write("marker\n");
}

std::unique_ptr<TMainWindow> openWindow(bool classic)
{
    QStringList options{QStringLiteral("Quorla")};
    if (classic)
        options << QStringLiteral("-classic");
    auto window = std::make_unique<TMainWindow>(true, nullptr, Qt::WindowFlags(), options);
    // Must be set before show(), or the window would appear on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->initialiseOnPolish();
    window->resize(1280, 900);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

TAnalysedGroup* analyseRuns(TMainWindow& window, const QString& fcsPath, const QString& methodPath,
                            const QStringList& plotNames, QString& error)
{
    TAssayManager* assay = window.assayManager();
    if (!assay->openDataFile(fcsPath))
    {
        error = QStringLiteral("cannot open the file ") + fcsPath;
        return nullptr;
    }
    TAnalysisMethod* method = methodPath.isEmpty() ? assay->analysisTreeModel()->newMethod()
                                                   : assay->analysisTreeModel()->openMethodFile(methodPath);
    if (!method)
    {
        error = QStringLiteral("cannot read the method document ") + methodPath;
        return nullptr;
    }
    setPlotBodyLayout(method, plotNames);
    // Opening the file has made its runs the current group. It is read here because the analysed
    // group takes over as the current one a few lines down.
    TGroup* data = assay->groupModel()->currentGroup();
    TAnalysedGroup* group = assay->analysedGroupList()->newAnalysedGroup();
    group->setAnalysisMethod(method);
    group->setGroup(data);
    assay->groupModel()->setCurrentGroup(group);
    // Lets queued work run before the group's items are read; with no items the current item is
    // left as it was.
    QCoreApplication::processEvents();
    if (!group->groupItems().isEmpty())
        assay->groupModel()->setCurrentGroupItem(group->groupItems().first());

    group->statModel()->slotRecalcStatsSynchronously();
    for (TPlotBase* plot : assay->plotList())
        if (plot && plotNames.contains(plot->plotName()))
        {
            // As a technician picks them: the choice is told, so the report items showing the plot keep it.
            plot->setXParameter(QStringLiteral("FSC-HLin"));
            plot->setYParameter(QStringLiteral("SSC-HLin"));
            plot->emitParameterChanged();
        }
    if (TTableProxyView* plate = assay->plateView())
        plate->selectAll();
    QCoreApplication::processEvents();
    return group;
}

void setPlotBodyLayout(TAnalysisMethod* method, const QStringList& plotNames)
{
    QString items;
    int x = 10;
    for (const QString& plot : plotNames)
    {
        items += QStringLiteral("<Item ItemType=\"Plot\" PlotName=\"%1\" OriginalX=\"%2\" OriginalY=\"10\" "
                                "OriginalWidth=\"300\" OriginalHeight=\"280\" ResizableHorizontally=\"true\" "
                                "ResizableVertically=\"true\" QuadLabelUL=\"Well [[{WELL}]]\" "
                                "QuadLabelUR=\"R1 Count [[Count]]\" QuadLabelLL=\"\" QuadLabelLR=\"\"/>")
                     .arg(plot)
                     .arg(x);
        // A plot is 300 wide, so the step leaves a gap of 20: the first spans 10 to 310 and the
        // second 330 to 630, inside the form width of 640.
        x += 320;
    }
    method->setPrintBodyTemplates(
        {QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"640\" OriginalFormHeight=\"300\"><Items>") +
         items + QStringLiteral("</Items></Workspace></Template></Root>")});
}

// Escaped twice because it is read twice, once as an XML attribute and once as HTML: "R&D" is
// written as "R&amp;amp;D", the attribute yields "R&amp;D" and the text box shows "R&D". The text
// is put in by the last arg call, so a "%1" within it is not taken for a place to fill.
QString textLayout(const QString& text, int height)
{
    // The text as HTML, written into an attribute.
    return QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"640\" OriginalFormHeight=\"%1\"><Items>"
                          "<Item ItemType=\"QTextEdit\" OriginalX=\"0\" OriginalY=\"0\" OriginalWidth=\"640\" "
                          "OriginalHeight=\"%1\" HTMLText=\"%2\"/></Items></Workspace></Template></Root>")
        .arg(height)
        .arg(text.toHtmlEscaped().toHtmlEscaped());
}
} // namespace reportruns
