// The colour triangle with sliders and fields for red, green and blue and for hue, saturation and
// brightness, and swatches of the colour it was opened with and the colour now chosen.
#pragma once

#include <QColor>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;
class QHBoxLayout;
class QtColorTriangle;

class TColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TColorPicker(QWidget* parent = nullptr);

    // Shows the colour in the old swatch and hands it to the triangle.
    void setOldColor(const QColor& color);
    QColor color() const;

    virtual void equaliseLabelWidths();

    QtColorTriangle* mColorTriangle = nullptr;
    QFrame* mOldColor = nullptr;
    QFrame* mNewColor = nullptr;
    QLabel* mOldColorLabel = nullptr;
    QLabel* mNewColorLabel = nullptr;
    QTabWidget* mTabWidget = nullptr;
    QWidget* mRGBWidget = nullptr;
    QWidget* mHSVWidget = nullptr;
    QSlider* mRedSlider = nullptr;
    QSlider* mGreenSlider = nullptr;
    QSlider* mBlueSlider = nullptr;
    QSlider* mHueSlider = nullptr;
    QSlider* mSaturationSlider = nullptr;
    QSlider* mValueSlider = nullptr;
    QLineEdit* mRedEdit = nullptr;
    QLineEdit* mGreenEdit = nullptr;
    QLineEdit* mBlueEdit = nullptr;
    QLineEdit* mHueEdit = nullptr;
    QLineEdit* mSaturationEdit = nullptr;
    QLineEdit* mValueEdit = nullptr;
    QLabel* mRedLabel = nullptr;
    QLabel* mGreenLabel = nullptr;
    QLabel* mBlueLabel = nullptr;
    QLabel* mHueLabel = nullptr;
    QLabel* mSaturationLabel = nullptr;
    QLabel* mValueLabel = nullptr;

public slots:
    void setColor(const QColor& color);
    void sliderChanged(int value);
    void editChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void addColumn(QHBoxLayout* row, QLabel* label, QLineEdit* edit, QSlider* slider, int maximum);
    void compose(QObject* control, int value);

    bool mLabelsEqualised = false;
};
