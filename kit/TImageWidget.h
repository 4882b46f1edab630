// A label showing one image, scaled in proportion to fit (or not), at a chosen alignment.
#pragma once

#include <QImage>
#include <QLabel>

class TImageWidget : public QLabel
{
    Q_OBJECT
public:
    explicit TImageWidget(QWidget* parent = nullptr);

    virtual QImage image() const { return mImage; }
    virtual bool isStretchingImage() const { return mStretching; }
    virtual int imageAlignment() const { return mImageAlignment; }
    // Draws the image as it is shown in a widget of rect's size.
    virtual void paintImage(QPainter* painter, const QRect& rect);

public slots:
    virtual void slotSetImage(QImage image);
    virtual void slotSetStretchingImage(bool doStretch);

public:
    virtual void setImageAlignment(int alignment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    QImage mImage;
    bool mStretching = true;
    int mImageAlignment = Qt::AlignCenter;
};
