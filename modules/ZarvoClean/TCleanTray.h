// The cleaning build's tray: its well colours, tubes picked apart from wells in blue, and the tray
// message with the tube selection the cleaning set-up and the parking ask through.
#pragma once

#include "loader/TAAutoLoaderMsg.h"

#include <QColor>

class TAutoLoaderBase;

// The brush of a well state: 0 white, 1 blue, 2 $00BB3BFD, 3 and 7 aqua, 4 and 6 yellow, 5 purple.
QColor CleanWellColour(int state);
// The cleaning build's picture: its colours, and tubes picked only while tube selection is on.
void ApplyCleanTray(TAutoLoaderBase& tray);

class TCleanTrayMessage : public TAAutoLoaderMsg
{
    Q_OBJECT
public:
    explicit TCleanTrayMessage(QWidget* parent = nullptr);

    // The window's layout of the dialog: 560 x 550, the message 285 x 315, the picture and its hint at
    // 310, OK at 160 and Cancel at 260.
    void SetCleaningLayout();
    // Shows the message over the cleaning tray; with tubeSelection one of tubes 5 to 9 may be picked
    // and OK waits for it. Gives the dialog's result (1 OK, 2 Cancel, 0 when it could not run); with
    // tubeSelection column and row take the pick (0 and 0 for none) unless it could not run.
    int ShowTrayMessage(const QString& message, bool tubeSelection, int& column, int& row);
};
