// "Prepare For Acquisition": the session file to write, and the method, settings and compensation to take
// from other files. Reads no file itself: every file question goes to the owner through a signal.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TAnalysisMethod;

// The dialog's form, built in code.
class Ui_TAcqPrepareDialogClass
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QHBoxLayout* datasetLayout = nullptr;
    QPushButton* mSelectOutputFCSFileButton = nullptr;
    QLabel* mDatasetPathLabel = nullptr;
    QGroupBox* mAnalysisMethodPanel = nullptr;
    QGridLayout* methodLayout = nullptr;
    QCheckBox* mOverrideAnalysisMethodCB = nullptr;
    QPushButton* mChooseAnalysisMethodOverrideButton = nullptr;
    QLabel* mAcquisitionTemplateLabel = nullptr;
    QGroupBox* mSettingsPanel = nullptr;
    QGridLayout* settingsLayout = nullptr;
    QCheckBox* mOverrideSettingsCB = nullptr;
    QPushButton* mChooseSettingsOverrideButton = nullptr;
    QLabel* mSettingsOverridePathLabel = nullptr;
    QGroupBox* mCompensationPanel = nullptr;
    QGridLayout* compensationLayout = nullptr;
    QCheckBox* mOverrideCompensationCB = nullptr;
    QPushButton* mChooseCompensationOverrideButton = nullptr;
    QLabel* mCompensationOverridePathLabel = nullptr;
    QHBoxLayout* buttonLayout = nullptr;
    QPushButton* mCancelButton = nullptr;
    QPushButton* mSkipAdjustSettingsButton = nullptr;
    QPushButton* mGoButton = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TAcqPrepareDialog : public QDialog, public Ui_TAcqPrepareDialogClass
{
    Q_OBJECT

public:
    explicit TAcqPrepareDialog(QWidget* parent = nullptr);

    void setDatasetPath(const QString& path);
    // A method taken from a data file brings that file's settings and compensation along, each unless
    // the user already chose a file for it. The owner calls this while answering the method request.
    void takeOverridesFromDataFile(const QString& path);

    // Read after acceptance.
    QString datasetPath() const;
    bool overrideAnalysisMethod() const;
    QString methodOverridePath() const;
    bool overrideSettings() const;
    QString settingsOverridePath() const;
    bool overrideCompensation() const;
    QString compensationOverridePath() const;
    bool skipAdjustSettings() const { return mSkipAdjustSettings; }
    bool appendMode() const { return mAppendMode; }
    // The chosen session file exists and is to be replaced; the owner replaces it only after acceptance.
    bool overwriteMode() const { return mOverwriteMode; }
    TAnalysisMethod* loadedMethod() const { return mLoadedMethod; }

signals:
    void signalRequestDatasetFile(QString& datasetPath, bool& appendMode);
    void signalRequestOpenAnalysisMethodFile(const QString& filePath, TAnalysisMethod** method);
    void signalStateChanged();
    void signalCheckForOldFile(QString& filePath, bool& isOld);

public slots:
    void slotSkipAdjustSettings();
    void slotOverrideAnalysisMethod(bool checked);
    void slotOverrideSettings(bool checked);
    void slotOverrideCompensation(bool checked);
    void slotSelectOutputFCSFile();
    void slotChooseOverrideAnalysisMethodFile();
    void slotChooseOverrideSettingsFile();
    void slotChooseOverrideCompensationFile();
    void slotUpdateValidation();

private:
    void overrideToggled(bool checked, QCheckBox* check, const QLabel* label,
                         void (TAcqPrepareDialog::*choose)());
    bool loadMethod(const QString& path);
    void forgetMethod();
    // The settings and compensation choosers: one road, two sets of texts and widgets.
    struct OverrideFile;
    void chooseOverrideFile(const OverrideFile& file);

    bool mSkipAdjustSettings = false;
    bool mAppendMode = false;
    QString mDatasetDir;
    QString mLastMethodDir;
    TAnalysisMethod* mLoadedMethod = nullptr;
    bool mOverwriteMode = false;
};
