// A caption, a numeric edit box and a vertical slider kept in step, for one whole or decimal value. The
// controls are children of the given parent; the owner puts the column layout into its own layout.
#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

class TEditSlider : public QFrame
{
    Q_OBJECT
public:
    TEditSlider(const QString& title, int minimum, int maximum, QWidget* parent);
    TEditSlider(const QString& title, double minimum, double maximum, int decimals, QWidget* parent);

    // Shows the value in both controls; emits nothing.
    void setValue(double value);
    QVBoxLayout* sliderLayout() const { return vbox; }

    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QSlider* slider = nullptr;
    QVBoxLayout* vbox = nullptr;
    int scale = 0; // slider steps per unit; 0 for whole numbers

signals:
    void signalValueChanged(double newValue);

protected slots:
    void slotEditFinished();
    void slotSliderMoved(int value);

private:
    void createControls(const QString& title, QWidget* parent);
    void startSlider();
};
