// What the models below the plots ask of the analysis workspace that owns them (TAssayManager, which lives
// with the plots above them): the group model its group lists and method tree, a method its plot set-up.
// They find it on their Qt parent or as the program's one workspace, through this interface.
#pragma once

#include <QObject>
#include <QString>

class TAnalysedGroupList;
class TAnalysisMethod;
class TAnalysisTreeModel;
class TAssayManager;
class THeatMapGroupList;
class TPlotSetup;

class TAnalysisWorkspace
{
public:
    virtual ~TAnalysisWorkspace() = default;

    // The program's workspace; null before it is made and after it is gone.
    static TAnalysisWorkspace* instance();
    // The object as a workspace; null for anything else.
    static TAnalysisWorkspace* of(QObject* object);

    virtual TAssayManager* assayManager() = 0;
    virtual TAnalysedGroupList* analysedGroupList() const = 0;
    virtual THeatMapGroupList* heatMapGroupList() const = 0;
    virtual TAnalysisTreeModel* analysisTreeModel() const = 0;
    // Follows an analysed group's changes; false for anything else.
    virtual bool connectAnalysedGroup(QObject* group) = 0;
    // A new plot set-up for the method; null without a method.
    virtual TPlotSetup* createPlotSetup(TAnalysisMethod* method) = 0;
    // The layout a new method starts with; empty without one.
    virtual QString defaultLayoutXml() const = 0;

protected:
    // The workspace made last is the program's; it gives the place up when it goes.
    static void setInstance(TAnalysisWorkspace* workspace);
    static void releaseInstance(TAnalysisWorkspace* workspace);
};

Q_DECLARE_INTERFACE(TAnalysisWorkspace, "org.zarvo.Quorla.TAnalysisWorkspace")
