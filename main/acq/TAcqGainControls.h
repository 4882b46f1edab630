// The floating "Gain Controls" panel of the Acquire mode: one column per detector channel (gain slider and
// edit, High switch, detector voltage), the threshold column and the five-decade and laser switches.
// Changes go to the instrument at once; the panel shows the current run's recorded settings, or for the live
// run the instrument's present values.
#pragma once

#include "kit/TFloatingPanel.h"

#include <QPointer>
#include <QStringList>

#include <vector>

class CZarvoAssayEngine;
class CZarvoRunDriver;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;
class TAcqManager;
class TGroupItem;

class TAcqGainControls : public TFloatingPanel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 14;
    static constexpr int kMaxGainSetting = 160;

    TAcqGainControls(QWidget* mainWindow, TAcqManager* manager);

    // The gain of a slider setting: 2^(v/16), v clamped to 0 .. 160.
    static double sliderToGain(int value);
    // The nearest slider setting of a gain clamped to 1 .. 1024.
    static int gainToSlider(double gain);
    // The photomultiplier a column uses with the run driver; -1 for the forward-scatter photodiode, -2 for
    // no column.
    int pmIndexOfColumn(int column) const;
    // The column that shows a detector channel under the current run's instrument configuration; -2 for none.
    int columnOfChannel(int channel) const;
    int configuration() const { return mConfiguration; }

    // The preferred channel names, in column order.
    QStringList channelNames() const { return mChannelNames; }
    static QStringList preferredChannelNames();
    // Moves the entries named in order to the top, in that order, keeping their data; the rest keep their
    // order behind them. The threshold and area/width channel lists read best with the known channels first.
    static void bringToFront(QComboBox* combo, const QStringList& order);
    // The channel name as the lists show it: without a trailing "-HLin".
    static QString listedChannelName(const QString& name);

    // Sets the column's slider; its signal is not blocked, so the gain also goes to the instrument.
    void setGainSliderValue(int column, int value);
    void showGain(int column, int value);
    // The voltage clamped to 250 .. 999; "---" for the forward-scatter column.
    void showPMTVoltage(int column, int voltage);
    void setVoltageRowVisible(bool visible);

    void setFiveDecadeAllowed(bool allowed);
    void setLaserSwitchAllowed(bool allowed);
    // The five-decade box and the threshold's range (0 .. 100000 when on, else 0 .. 10000).
    void setFiveDecadeState(bool on);
    // Reads every gain, High state and voltage, the threshold channel and value back from the instrument.
    void refreshFromInstrument();
    void setControlsLocked(bool locked);
    bool isLocked() const { return mLocked; }

    QComboBox* thresholdChannelBox() const { return mThresholdChannelBox; }
    QSlider* thresholdSlider() const { return mThresholdSlider; }
    QLineEdit* thresholdEdit() const { return mThresholdEdit; }
    QCheckBox* fiveDecadeBox() const { return mFiveDecadeBox; }
    QCheckBox* blueBox() const { return mBlueBox; }
    QCheckBox* redBox() const { return mRedBox; }
    QCheckBox* violetBox() const { return mVioletBox; }
    QLabel* columnLabel(int column) const;
    QLineEdit* gainEdit(int column) const;
    QLineEdit* voltageEdit(int column) const;
    QCheckBox* highBox(int column) const;
    QSlider* gainSlider(int column) const;

    // The compiled-in icon of a base name in its three sizes; null when the images are not built in.
    static QIcon sizedIcon(const QString& baseName);
    QIcon createIcon(const QString& text) override;
    void addHeaderMargins() override;

public slots:
    void slotThresholdChanged(int newThreshold);
    void slotThresholdChannelChanged(int newThresholdChannel);
    void slotCurrentGroupItemChanged(TGroupItem* newItem);
    void slotPMTHighGainCheckBoxClicked(int column);

protected slots:
    void slotGainSliderMoved(int value);
    void slotGainEditFinished();
    void slotPMTEditFinished();
    void slotThreshParamActivated(int index);
    void slotThreshEditFinished();
    void slotThreshSliderMoved(int value);
    void slotSwitchOnBlueLaserClicked(bool checked);
    void slotSwitchOnRedLaserClicked(bool checked);
    void slotSwitchOnVioletLaserClicked(bool checked);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The gain scale: marks across the sliders with their gains beside the first.
    void drawContents(QPainter* painter) override;

private:
    QVBoxLayout* createChannelColumn(int column);
    void linkColumns();
    // The column a sender's object name starts with, the name's marker letter after one digit; -1 for none.
    int senderColumn(QChar marker) const;
    CZarvoRunDriver* runDriver() const;
    CZarvoAssayEngine* engine() const;
    // The instrument's gain setting of a column; false when it cannot be read.
    bool readGain(CZarvoRunDriver* run, int column, int& value) const;
    void setColumnShown(int column, bool shown);
    void computeScale();

    QPointer<TAcqManager> mAcqManager;
    QLabel* mBlankLabel = nullptr;
    QLabel* mPmtLabel = nullptr;
    QLabel* mHighLabel = nullptr;
    QLabel* mGainLabel = nullptr;
    QStringList mChannelNames;
    std::vector<QLabel*> mLabels;
    std::vector<QLineEdit*> mGainEdits;
    std::vector<QLineEdit*> mVoltageEdits;
    std::vector<QCheckBox*> mHighBoxes;
    std::vector<QSlider*> mGainSliders;
    QButtonGroup* mHighGroup = nullptr;
    QComboBox* mThresholdChannelBox = nullptr;
    QLineEdit* mThresholdEdit = nullptr;
    QSlider* mThresholdSlider = nullptr;
    QLabel* mVoltagePlaceholder = nullptr;
    QLabel* mHighPlaceholder = nullptr;
    QCheckBox* mFiveDecadeBox = nullptr;
    QCheckBox* mBlueBox = nullptr;
    QCheckBox* mRedBox = nullptr;
    QCheckBox* mVioletBox = nullptr;
    int mConfiguration = 9;
    std::vector<float> mScaleValues;
    std::vector<int> mScalePositions;
    bool mLocked = false;
    bool mLaserSwitchForbidden = false;
    bool mFiveDecadeForbidden = false;
    bool mPainted = false;
};
