// A combo box whose list never opens: pressing it only announces the wish, and the owner shows a menu of
// its own in its place.
#pragma once

#include <QComboBox>

class TPopupMenu : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void signalShowPopup();
};
