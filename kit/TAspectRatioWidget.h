// A frame holding one child at the width-to-height ratio the child asks for, placed by an alignment.
#pragma once

#include <QFrame>
#include <QPointer>

class TAspectRatioWidget : public QFrame
{
    Q_OBJECT
public:
    explicit TAspectRatioWidget(QWidget* parent = nullptr);

    void setWidget(QWidget* child);
    QWidget* widget() const { return mChild; }

    virtual void updateLayout();
    virtual void setAlignment(int alignment);
    virtual int alignment() const { return mAlignment; }

    QSize minimumSizeHint() const override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> mChild;
    int mAlignment = Qt::AlignLeft | Qt::AlignTop;
};
