// The heat-map band of one group: its 100 % value and the upper and lower thresholds in percent, shown as
// numbers and set with two vertical sliders (10 steps per percent). The panel keeps no values of its own.
#pragma once

#include <QGroupBox>
#include <QPointer>

class QLabel;
class QSlider;
class QVBoxLayout;
class QStyle;
class TGroup;

class TThresholdPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit TThresholdPanel(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    TGroup* group() const { return mGroup; }
    // Follows the group's changes; the owner enables and disables the panel.
    void setGroup(TGroup* group);
    // The group's values; the sliders go to the whole percents of its thresholds.
    void updateValues();

signals:
    void signalSliderReleased();

public slots:
    void slotGroupDisplayChanged();
    void slotSliderReleased();
    void slotMaxThresholdChanged(int newValue);
    void slotMinThresholdChanged(int newValue);
    void slotSectorChanged(int newSector, int oldSector);
    void slotThresholdsChanged(int newSector);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMaximum();

    QPointer<TGroup> mGroup;
    QLabel* mTitleLabel = nullptr;
    QLabel* mValueLabel = nullptr;
    QLabel* mUpperLabel = nullptr;
    QLabel* mLowerLabel = nullptr;
    QSlider* mUpperSlider = nullptr;
    QSlider* mLowerSlider = nullptr;
    QVBoxLayout* mLayout = nullptr;
};
