// The splash window of a module program: frameless, centred, its picture's key colour (the colour of the
// top-left pixel) see-through.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

class TALogo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 652;
    static constexpr int kHeight = 429;

    // The colour of the label under the picture, unless a program asks for another.
    static constexpr QRgb kLabelColour = 0xffbed7f0;

    explicit TALogo(QWidget* parent = nullptr, QRgb label = kLabelColour);

    // The window's region of a picture: the whole rectangle less, in each row, every run of pixels of the
    // top-left pixel's colour.
    static QRegion RegionOf(const QImage& picture);
    // The program's own picture, its label in the colour given.
    static QImage Picture(QRgb label = kLabelColour);

    const QImage& Bitmap() const { return mBitmap; }
    const QRegion& Region() const { return mRegion; }
    // Shows the window and paints it at once.
    void ShowAndPaint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mBitmap;
    QRegion mRegion;
};
