// The floating "Miscellaneous Controls" panel of the Acquire mode: flow rate, refresh rate, area mode with its
// detector channel, and the time, area and width scales. Flow and refresh rate go to the acquisition manager
// through the two signals; scales, area channel and area mode straight to the engine.
#pragma once

#include "kit/TFloatingPanel.h"

#include <QPointer>
#include <QStringList>

#include <vector>

class CZarvoAssayEngine;
class CZarvoEventDetection;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QVBoxLayout;
class TAcqManager;
class TGroupItem;
class TRunItem;

class TAcqMiscControls : public TFloatingPanel
{
    Q_OBJECT

public:
    TAcqMiscControls(QWidget* mainWindow, TAcqManager* manager);

    // The events a refresh rate shows; 0 (all) for an index outside the table.
    int refreshCount(int index) const;
    // Clicks the refresh rate's radio as the user would; 0 stands for the last, as "Cumulative" is not offered.
    void selectRefreshRate(int index);
    // The engine's detector channels, known names first.
    void fillAreaWidthChannels();
    // The first listed channel from the given one up to 14 becomes the engine's area/width channel.
    void setAreaWidthChannel(int channel);
    // Every control from the engine, emitting nothing but the refresh rate, which the manager re-applies.
    void syncFromEngine();
    void setControlsLocked(bool locked);
    // The flow rate whose radio is checked; -1 for none.
    int checkedFlowRate() const;
    int checkedRefreshRate() const;

    QCheckBox* areaModeCheck() const { return mAreaModeCheck; }
    QComboBox* areaWidthCombo() const { return mAreaWidthCombo; }
    QComboBox* countGateChannelCombo() const { return mCountGateChannelCombo; }
    const std::vector<QRadioButton*>& flowRateButtons() const { return mFlowRateButtons; }
    const std::vector<QRadioButton*>& refreshRateButtons() const { return mRefreshRateButtons; }
    QLineEdit* timeEdit() const { return mTimeEdit; }
    QLineEdit* areaEdit() const { return mAreaEdit; }
    QLineEdit* widthEdit() const { return mWidthEdit; }
    QSlider* timeSlider() const { return mTimeSlider; }
    QSlider* areaSlider() const { return mAreaSlider; }
    QSlider* widthSlider() const { return mWidthSlider; }

    QIcon createIcon(const QString& text) override;

signals:
    void signalFlowRateChanged(int index);
    void signalRefreshRateChanged(int index);

public slots:
    void slotFlowRateButtonClicked(bool checked);
    void slotRefreshRateButtonClicked(bool checked);
    void slotCountGateComboActivated(int index);
    void slotAreaWidthComboActivated(int index);
    void slotAreaModeStateChanged(int state);
    void slotTimeSliderMoved(int value);
    void slotAreaSliderMoved(int value);
    void slotWidthSliderMoved(int value);
    void slotTimeEditingFinished();
    void slotAreaEditingFinished();
    void slotWidthEditingFinished();
    void slotCurrentGroupItemChanged(TGroupItem* newItem);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A group of radio buttons named "<index><suffix>", each clicked into slot.
    std::vector<QRadioButton*> makeRadios(QVBoxLayout* layout, const QStringList& names, const QString& suffix,
                                          void (TAcqMiscControls::*slot)(bool));
    // One scale column: the edit above the vertical slider.
    QVBoxLayout* makeScale(const QString& title, int minimum, int maximum, QLineEdit*& edit, QSlider*& slider,
                           void (TAcqMiscControls::*sliderSlot)(int), void (TAcqMiscControls::*editSlot)());
    // The radio index an object name starts with; -1 when it is no index below count.
    static int radioIndex(const QObject* sender, int count);
    void checkFlowRateOfSpeed(int speed);
    void setScaleQuietly(QLineEdit* edit, QSlider* slider, int value);
    // The time scale on the run and the range of its "Time" parameter.
    static void applyTimeScale(TRunItem* run, int value);
    static void editToSlider(QLineEdit* edit, QSlider* slider);
    CZarvoAssayEngine* engine() const;
    CZarvoEventDetection* detection() const;
    TRunItem* currentRun() const;

    QPointer<TAcqManager> mAcqManager;
    QCheckBox* mAreaModeCheck = nullptr;
    QComboBox* mCountGateChannelCombo = nullptr;
    QComboBox* mAreaWidthCombo = nullptr;
    std::vector<QRadioButton*> mFlowRateButtons;
    QStringList mFlowRateNames;
    std::vector<QRadioButton*> mRefreshRateButtons;
    QStringList mRefreshRateNames;
    std::vector<int> mRefreshCounts;
    QLineEdit* mTimeEdit = nullptr;
    QLineEdit* mAreaEdit = nullptr;
    QLineEdit* mWidthEdit = nullptr;
    QSlider* mTimeSlider = nullptr;
    QSlider* mAreaSlider = nullptr;
    QSlider* mWidthSlider = nullptr;
    // The analysis tree's current item as last announced.
    QPointer<TGroupItem> mCurrentItem;
};
