// The main window's status bar: white, the logo at its right end, the message in a large serif font.
#pragma once

#include <QStatusBar>

class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
