// The worklist editor: the operator marks the wells and tubes of a worklist for acquisition, opens worklist
// files and starts the run; the acquisition manager reads the worklist, its acquisition lists and its file
// name from here. For now it holds the tray, the "Acquire this sample" box and the Open, Run Worklist and
// Close commands; the sample and run-wide settings are edited in the worklist files.
#pragma once

#include "kit/TWellLocation.h"
#include "worklist/TTrovlaneWorklist.h"

#include <QDialog>
#include <QList>
#include <QModelIndexList>
#include <QPointer>

#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class TAcqManager;
class TTrayView;

class TTrovlaneDialog : public QDialog
{
    Q_OBJECT

public:
    TTrovlaneDialog(QWidget* parent, TAcqManager* acqManager);
    ~TTrovlaneDialog() override;

    // Shows a hidden editor (activated, raised) and hides a visible one.
    virtual void toggleVisible();

    // What the acquisition manager reads.
    TTrovlaneWorklist* worklist() const { return mWorklist.get(); }
    // True only while signalStartWorklist is emitted from the Run Worklist command.
    bool startedFromEditor() const { return mStartedFromEditor; }
    // The wells and tubes marked for acquisition.
    int markedCount() const { return mMarkedCount; }
    QString currentFileName() const { return mCurrentFile; }
    void setCurrentFileName(const QString& name);
    // The plate's marked cells and the marked tubes' numbers, each in acquisition order.
    QModelIndexList plateAcquisitionIndexes() const;
    QList<int> tubeAcquisitionNumbers() const;

    // Marks (or unmarks) one position as the "Acquire this sample" box does for a selection; a tube is
    // (-1, number - 1). Marks append to the acquisition order. False for a position the editor cannot mark.
    bool markForAcquisition(const TWellLocation& location, bool mark = true);

    // The two tables' acquisition lists rebuilt from the worklist's marks: tubes by number, wells row by row.
    void refreshTray();
    void clearAllMarks();
    void updateButtons();

    TTrayView* trayView() const { return mTrayView; }

    // The form.
    QLabel* mFileName = nullptr;
    QWidget* mTrayWidget = nullptr;
    QCheckBox* cbAcquire = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QPushButton* btOpen = nullptr;
    QPushButton* btRunWorklist = nullptr;

signals:
    void signalStartWorklist(bool bClick);

public slots:
    void slotAcquireClicked();
    void slotContextAcquireClicked();
    void slotUpdateWellFields();
    // The whole dialog from its worklist.
    void slotUpdateUI();
    // Asks for a worklist file and reads it; -1 when nothing was chosen or the file could not be read.
    int slotOpenFile();
    // Run Worklist: -1 when nothing is marked.
    int slotRunLoaded();
    void slotSortAcqList();

private:
    // The parking warning, when the tube is the one the capillary parks in.
    void warnIfParkingTube(int tube);

    TTrayView* mTrayView = nullptr;
    QPointer<TAcqManager> mAcqManager;
    std::unique_ptr<TTrovlaneWorklist> mWorklist;
    QString mCurrentFile;
    bool mStartedFromEditor = false;
    bool mRunControlsVisible = true;
    QString mLastDir;
    int mMarkedCount = 0;
};
