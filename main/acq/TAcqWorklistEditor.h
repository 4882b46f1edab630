// What the acquisition manager reads of the worklist editor: the marked wells and tubes, the worklist and
// its file, and the editor's own commands it runs. The editor (worklist/TTrovlaneDialog) sits above the
// acquisition and implements it; the main window hands it to the manager.
#pragma once

#include <QList>
#include <QModelIndexList>
#include <QString>

class QObject;
class TTrovlaneWorklist;

class TAcqWorklistEditor
{
public:
    // The editor as an object, so that the manager forgets an editor that was deleted.
    virtual QObject* editorObject() = 0;
    virtual TTrovlaneWorklist* worklist() const = 0;
    virtual bool startedFromEditor() const = 0;
    virtual int markedCount() const = 0;
    virtual QString currentFileName() const = 0;
    virtual void setCurrentFileName(const QString& name) = 0;
    virtual QModelIndexList plateAcquisitionIndexes() const = 0;
    virtual QList<int> tubeAcquisitionNumbers() const = 0;
    virtual void slotUpdateUI() = 0;
    virtual int slotOpenFile() = 0;
    virtual void toggleVisible() = 0;

protected:
    ~TAcqWorklistEditor() = default;
};
