// The worklist editor: the operator marks the wells and tubes of a worklist for acquisition, edits their
// settings and the run-wide and companion-program settings, opens, saves and exports worklist files and
// starts the run; the acquisition manager reads the worklist, its acquisition lists and its file name here.
#pragma once

#include "acq/TAcqWorklistEditor.h"
#include "kit/TWellLocation.h"
#include "model/TTrovlaneWorklist.h"

#include <QDialog>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QList>
#include <QModelIndexList>
#include <QPointer>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class TAcqManager;
class TTrayView;
class TTrovlaneTableView;

// Refuses a number outside its range, and a "+", while it is typed.
class TTrovlaneIntValidator : public QIntValidator
{
public:
    TTrovlaneIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}
    State validate(QString& input, int& position) const override;
};

class TTrovlaneDoubleValidator : public QDoubleValidator
{
public:
    TTrovlaneDoubleValidator(double bottom, double top, int decimals, QObject* parent)
        : QDoubleValidator(bottom, top, decimals, parent)
    {
    }
    State validate(QString& input, int& position) const override;
};

class TTrovlaneDialog : public QDialog, public TAcqWorklistEditor
{
    Q_OBJECT

public:
    TTrovlaneDialog(QWidget* parent, TAcqManager* acqManager);
    ~TTrovlaneDialog() override;

    // Shows a hidden editor (activated, raised) and hides a visible one.
    void toggleVisible() override;
    virtual void readSettings(QSettings* settings);
    virtual void writeSettings(QSettings* settings);

    // What the acquisition manager reads.
    QObject* editorObject() override { return this; }
    TTrovlaneWorklist* worklist() const override { return mWorklist.get(); }
    // True only while signalStartWorklist is emitted from the Run Worklist command.
    bool startedFromEditor() const override { return mStartedFromEditor; }
    // The wells and tubes marked for acquisition.
    int markedCount() const override { return mMarkedCount; }
    QString currentFileName() const override { return mCurrentFile; }
    void setCurrentFileName(const QString& name) override;
    // The plate's marked cells and the marked tubes' numbers, each in acquisition order.
    QModelIndexList plateAcquisitionIndexes() const override;
    QList<int> tubeAcquisitionNumbers() const override;
    // Whether marks or settings changed since the worklist was last opened, saved or reset.
    bool hasUnsavedChanges() const { return mUnsaved; }

    // Marks (or unmarks) one position as the "Acquire this sample" box does for a selection; a tube is
    // (-1, number - 1). A mark moves the position to the end of the acquisition order, listed once. False
    // for a position the editor cannot mark.
    bool markForAcquisition(const TWellLocation& location, bool mark = true);

    // The two tables' acquisition lists rebuilt from the worklist's marks: tubes by number, wells row by row.
    void refreshTray();
    void clearAllMarks();
    void updateButtons();
    void loadZarvoLinkFields();
    void storeZarvoLinkFields();

    TTrayView* trayView() const { return mTrayView; }

    // The form.
    QLabel* capFile = nullptr;
    QLabel* mFileName = nullptr;
    QGroupBox* group = nullptr;
    QCheckBox* mMixing = nullptr;
    QGroupBox* grOrder = nullptr;
    QRadioButton* mByRow = nullptr;
    QRadioButton* mByCol = nullptr;
    QButtonGroup* buttonGroup = nullptr;
    QGroupBox* groupMix = nullptr;
    QLabel* lbmix = nullptr;
    QComboBox* mWash = nullptr;
    QComboBox* mClean = nullptr;
    QComboBox* mQCFreq = nullptr;
    QLineEdit* mConc = nullptr;
    QCheckBox* mParking = nullptr;
    QComboBox* mParkingTube = nullptr;
    QGroupBox* groupWell = nullptr;
    QCheckBox* cbAcquire = nullptr;
    QWidget* grSample = nullptr;
    QLabel* lbSID = nullptr;
    QLineEdit* mSampleID = nullptr;
    QLineEdit* mEvents = nullptr;
    QLineEdit* mTime = nullptr;
    QLineEdit* mDilution = nullptr;
    QLineEdit* mVolume = nullptr;
    QCheckBox* mAutoSave = nullptr;
    QComboBox* mReplicate = nullptr;
    QWidget* mixBox = nullptr;
    QComboBox* mMixTime = nullptr;
    QComboBox* mMixSpeed = nullptr;
    QWidget* mTrayWidget = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QPushButton* btOpen = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btExport = nullptr;
    QPushButton* btRunWorklist = nullptr;
    QCheckBox* mIsZarvoLink = nullptr;
    QGroupBox* gbZarvoLink = nullptr;
    QLineEdit* mSettingsFile = nullptr;
    QPushButton* mBrowse = nullptr;
    QCheckBox* mEnableClogDetection = nullptr;
    QLineEdit* mClogThreshold = nullptr;
    QComboBox* mClogAction = nullptr;
    QLineEdit* mAdjustSettingsWell = nullptr;
    QLineEdit* mBackflushWell = nullptr;
    QLineEdit* mQuickCleanWell = nullptr;
    QComboBox* mWashingTubes = nullptr;
    QCheckBox* mAllowApendFCS = nullptr;
    QCheckBox* mRunCleanShutdown = nullptr;
    QComboBox* mParkingLocation = nullptr;

signals:
    void signalStartWorklist(bool bClick);

public slots:
    void slotAcquireClicked();
    void slotContextAcquireClicked();
    void slotUpdateWellFields();
    // The whole dialog from its worklist.
    void slotUpdateUI() override;
    void slotSampleIdExit();
    void slotEventsExit();
    void slotTimeExit();
    void slotDilutionExit();
    void slotVolumeExit();
    void slotMixSpeedExit(int index);
    void slotMixTimeExit(int index);
    void slotReplicateExit(int index);
    void slotAutoSaveChange(bool on);
    void slotConcExit();
    void slotAcqOrderChange(bool byRow);
    void slotDoMixChange(bool on);
    void slotQuickCleanFreqChange(int index);
    void slotCleanTypeChange(int index);
    void slotWashTypeChange(int index);
    void slotDoParking(bool on);
    void slotParkingTubeChange(int index);
    // Asks for a worklist file and reads it; -1 when nothing was chosen or the file could not be read.
    int slotOpenFile() override;
    void slotSaveFile();
    void slotExportCSV();
    void slotReset();
    // Run Worklist: -1 when nothing is marked.
    int slotRunLoaded();
    void slotSetMenuText();
    void slotToolTipInfo(int row, int column);
    void slotSortAcqList();
    void slotPlateClicked(const QModelIndex& index);
    void slotTubeClicked(const QModelIndex& index);
    void slotWellClicked(const QModelIndex& index);
    void slotZarvoLinkClicked();
    void slotSettingBrowseClicked();
    void slotEnableClogDetection();
    void slotAdjustSettingsWellExit();
    void slotBackflushWellExit();
    void slotQuickCleanWellExit();
    void slotClogThresoldExit();
    void slotWashTubesChange(int index);
    void slotDoCleanZarvoLink(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    // The form scrolls inside the dialog on a screen too small for it.
    void fitToScreen();
    void connectForm();
    // The parking warning, when the tube is the one the capillary parks in.
    void warnIfParkingTube(int tube);
    // The positions selected in the tray that are marked for acquisition.
    QList<TSampleContainer*> selectedMarkedSamples() const;
    // Writes a value into every selected marked sample and notes the change.
    template <typename Apply>
    void applyToSelection(Apply apply);
    bool protocolRunning() const;
    void disableForProtocol();
    // Writes the worklist to the file as CSV or XML by its name; false after telling the user why.
    bool writeWorklist(const QString& name);
    // The location fields' exit corrections: a tube up to maxTube, a wash position "w" up to 6.
    void correctLocationField(QLineEdit* field, int maxTube, bool washAllowed, const QString& fallback);

    TTrayView* mTrayView = nullptr;
    QPointer<TAcqManager> mAcqManager;
    std::unique_ptr<TTrovlaneWorklist> mWorklist;
    QString mCurrentFile;
    bool mStartedFromEditor = false;
    bool mRunControlsVisible = true;
    QString mLastDir;
    int mMarkedCount = 0;
    bool mUnsaved = false;
    QPushButton* mResetButton = nullptr;
};
