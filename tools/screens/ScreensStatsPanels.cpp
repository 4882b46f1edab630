// The statistics panels with an analysed group of eight generated runs: "Current Run Stats" and its set-up
// dialog, "Group Stats" and its set-up dialog.
#include "TScreenRegistry.h"

#include "kit/TAccessRights.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TStatTemplate.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatItemTableSetupDialog.h"
#include "stats/TStatItemTableView.h"
#include "stats/TStatRunItemPanel.h"
#include "stats/TStatRunItemSetupDialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace
{
// FSC and GRN-B, linear, one cloud of events whose centre moves with the well.
class TPanelRun : public TRunItem
{
public:
    explicit TPanelRun(int k)
    {
        for (const char* name : {"FSC-HLin", "GRN-B-HLin"})
        {
            // The parameter count is read before the append, so it is the index of the new entry:
            // FSC-HLin gets source index 0 and byte offset 0, GRN-B-HLin gets 1 and 4.
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.bytes = 4;
            info.bits = 32;
            info.range = 1024.0;
            info.sourceIndex = int16_t(mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        // Two parameters of 4 bytes each; a third parameter would need this size, the offsets and
        // the event loop below to change together.
        mEventSize = 8;
        // The seed is fixed for each run, so repeated builds of the screen draw the same events
        // and show the same statistics, while the eight runs differ from each other.
        std::mt19937 random(7 + k);
        // From k = 0 to k = 7 the FSC centre rises from 300 to 475 and the GRN-B centre falls from
        // 90 to 48, which gives the statistics a visible trend over the wells.
        std::normal_distribution<float> fsc(300.0f + 25.0f * k, 40.0f), grn(90.0f - 6.0f * k, 15.0f);
        std::vector<float> data;
        const int events = 2000 + 150 * k;
        for (int e = 0; e < events; ++e)
        {
            // Values are interleaved per event, FSC first, to agree with the byte offsets 0 and 4.
            data.push_back(fsc(random));
            data.push_back(grn(random));
        }
        // QByteArray copies the bytes, so the vector may go at the end of the constructor. For k =
        // 0 this is 2000 events x 2 values x 4 bytes = 16000 bytes, which is 2000 times the event
        // size.
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mEventCount = events;
        // The dose doubles from well to well: 0.25, 0.5, 1 and so on up to 32 for k = 7.
        setSampleId(QStringLiteral("Compound B %1 uM").arg(0.25 * (1 << k)));
        // Padded to two digits, so k = 0 gives B01 and k = 7 gives B08. The id is set before
        // parseWellPosition is called.
        setWellId(QStringLiteral("B%1").arg(k + 1, 2, 10, QLatin1Char('0')));
        parseWellPosition();
    }
};

// The plate, the method and the analysed group, living as long as the screen that shows them.
struct TEightRunGroup : QObject
{
    TEightRunGroup()
    {
        plate.setName(0, QStringLiteral("Plate 3 - Compound B"));
        method.setName(0, QStringLiteral("Viability"));
        for (int k = 0; k < 8; ++k)
            plate.appendChild(new TPanelRun(k));
        TStatTemplate* stats = method.statTemplate();
        // Count and the custom expression take an empty parameter name; the three between them
        // name one of the parameters of TPanelRun and must match its spelling.
        stats->addStat(QStringLiteral("Events"), nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false,
                       QString(), -1);
        stats->addStat(QStringLiteral("MeanFSC"), nullptr, nullptr, QStringLiteral("FSC-HLin"),
                       TStatTemplate::kMean, {}, false, QString(), -1);
        stats->addStat(QStringLiteral("MedGRN"), nullptr, nullptr, QStringLiteral("GRN-B-HLin"),
                       TStatTemplate::kMedian, {}, false, QString(), -1);
        stats->addStat(QStringLiteral("CVFSC"), nullptr, nullptr, QStringLiteral("FSC-HLin"),
                       TStatTemplate::kPercentCV, {}, false, QString(), -1);
        // The expression refers to two statistics above by name. At the centres of the first run
        // it comes to about 300 / 90 = 3.3, at those of the last to about 475 / 48 = 9.9.
        stats->addStat(QStringLiteral("Ratio"), nullptr, nullptr, QString(), TStatTemplate::kCustomExpression, {},
                       false, QStringLiteral("[[MeanFSC]] / [[MedGRN]]"), -1);
        group.setName(0, QStringLiteral("Compound B series"));
        group.setAnalysisMethod(&method);
        group.setGroup(&plate);
        // Runs, statistics, method and plate are all in place by now. Calculating synchronously
        // means the values exist when the constructor returns, so a panel can be filled at once.
        group.statModel()->slotRecalcStatsSynchronously();
    }
    ~TEightRunGroup() override
    {
        // The group is detached while plate and method still exist; the members themselves are
        // destroyed after this body.
        group.setGroup(nullptr);
        group.setAnalysisMethod(nullptr);
    }
    // Members are destroyed in reverse order, so the group, which points to the other two, goes
    // first. Keep it declared last.
    TAnalysisMethod method;
    TGroup plate;
    TAnalysedGroup group;
};

template <typename Widget>
Widget* owning(Widget* widget, TEightRunGroup* data)
{
    // The signal is sent from the base class destructor, so the data is still there while the
    // destructor of the widget's own class runs. Connect just one widget to each data object, or
    // it would be deleted twice.
    QObject::connect(widget, &QObject::destroyed, [data] { delete data; });
    return widget;
}

QWidget* makeCurrentRunPanel()
{
    auto* data = new TEightRunGroup;
    auto* panel = owning(new TStatItemTablePanel(nullptr), data);
    // Index 2 is the third analysed item; in plate order that is well B03 with 2300 events. The
    // columns are fitted afterwards, when there are values to measure.
    panel->slotCurrentGroupItemChanged(data->group.analysedItems().value(2));
    panel->view()->resizeColumnsToContents();
    panel->resize(720, 300);
    return panel;
}

// Builds as an administrator, who is offered every button: only the administrator's marker file is readable.
template <typename Make>
auto asAdministrator(Make make)
{
    // The folder and its marker files last until this function returns, which covers both
    // initialize and make.
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("AccessRights"));
    QDir().mkpath(folder);
    for (const char* marker : {"Operator.txt", "Supervisor.txt", "Administrator.txt"})
    {
        QFile file(QDir(folder).filePath(QString::fromLatin1(marker)));
        file.open(QIODevice::WriteOnly);
    }
    // State left by an earlier screen is cleared first, and the file check is installed before
    // initialize, which is to see it.
    TAccessRights::resetProgramState();
    TAccessRights::setFileAccess({[folder](const QString& path) {
                                      // Paths outside the marker folder are answered by really
                                      // trying to open the file.
                                      if (path.startsWith(folder))
                                          return path.endsWith(QLatin1String("Administrator.txt"));
                                      return QFile(path).open(QIODevice::ReadOnly);
                                  },
                                  {}});
    TAccessRights::initialize(root.path());
    // The rights hold during this call alone; the reset below returns later screens to the default
    // state, so make has to do whatever depends on them.
    auto made = make();
    TAccessRights::resetProgramState();
    TAccessRights::setFileAccess({});
    return made;
}

QWidget* makeCurrentRunSetup()
{
    auto* data = new TEightRunGroup;
    auto* panel = asAdministrator([] { return new TStatItemTablePanel(nullptr); });
    panel->slotCurrentGroupItemChanged(data->group.analysedItems().value(2));
    TStatItemTableSetupDialog* dialog = panel->setupDialog();
    // The dialog comes from the panel and is detached to stand as a window of its own. Ownership
    // then turns round: the dialog's end releases the data and schedules the panel for deletion.
    dialog->setParent(nullptr);
    owning(dialog, data);
    QObject::connect(dialog, &QObject::destroyed, panel, &QObject::deleteLater);
    dialog->refreshTemplate();
    dialog->resize(900, 360);
    return dialog;
}

QWidget* makeGroupPanel()
{
    auto* data = new TEightRunGroup;
    auto* panel = owning(new TStatRunItemPanel(nullptr), data);
    // The panel is given the address of a member of data, valid until the panel's destruction
    // deletes data.
    panel->slotCurrentGroupChanged(&data->group);
    panel->resize(760, 330);
    return panel;
}

QWidget* makeGroupSetup()
{
    auto* data = new TEightRunGroup;
    auto* panel = new TStatRunItemPanel(nullptr);
    panel->slotCurrentGroupChanged(&data->group);
    // Here the dialog is created without a parent and works on a panel that is not shown, which
    // therefore has to live as long as the dialog does.
    auto* dialog = owning(new TStatRunItemSetupDialog(nullptr, panel), data);
    QObject::connect(dialog, &QObject::destroyed, panel, &QObject::deleteLater);
    dialog->resize(480, 360);
    return dialog;
}

// Screen names are kept apart from the builder names; these four join the same "stats" group as
// the lists and the text editor.
TScreenRegistry::Add currentRunPanel("stats", "current-run-stats", makeCurrentRunPanel);
TScreenRegistry::Add currentRunSetup("stats", "current-run-stats-setup", makeCurrentRunSetup);
TScreenRegistry::Add groupPanel("stats", "group-stats", makeGroupPanel);
TScreenRegistry::Add groupSetup("stats", "group-stats-setup", makeGroupSetup);
} // namespace
