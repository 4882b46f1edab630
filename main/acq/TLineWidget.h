// A one-pixel grey separator: a line from the widget's top-left corner down its full height.
#pragma once

#include <QWidget>

class TLineWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TLineWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
