// A label for a file's path: a path longer than the room it is given is shown with its middle left out
// ("/data/…/Samples/run1.PRO.zwl"), the whole path in its tool tip. Its text() stays the whole path, so
// whoever reads the label reads what was set; the window's layout never widens for a long path.
#pragma once

#include <QLabel>

class TPathLabel : public QLabel
{
public:
    explicit TPathLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
