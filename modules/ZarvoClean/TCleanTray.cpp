/*
 * Colours the cleaning tray and asks questions over it. ApplyCleanTray sets the picture up once,
 * while ShowTrayMessage rearranges the same dialog for one question, runs it and then gives it a
 * fixed resting layout, so one window can serve many calls. A tube pick is read from the picture
 * after the dialog has closed.
 */
#include "TCleanTray.h"

#include "loader/TAutoLoaderBase.h"
#include "vcl/TModalChoice.h"
#include "vcl/TVclFormat.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

namespace
{
QColor Named(const char* name)
{
    Vcl::TColor colour = Vcl::clWhite;
    Vcl::StringToColor(QLatin1String(name), colour);
    return Vcl::ToQColor(colour);
}
} // namespace

QColor CleanWellColour(int state)
{
    switch (state)
    {
    case 0: return Named("clWhite");
    case 1: return Named("clBlue");
    case 2: return Vcl::ToQColor(12270589);
    case 3:
    case 7: return Named("clAqua");
    case 4:
    case 6: return Named("clYellow");
    case 5: return Named("clPurple");
    default: return Named("clWhite");
    }
}

void ApplyCleanTray(TAutoLoaderBase& tray)
{
    tray.WellColour = &CleanWellColour;
    tray.SeparateTubeSelection = true;
    tray.TubeSelection = false;
    tray.SelectedTubeColour = CleanWellColour(1);
}

TCleanTrayMessage::TCleanTrayMessage(QWidget* parent) : TAAutoLoaderMsg(parent)
{
    ApplyCleanTray(*AutoLoaderBase);
}

void TCleanTrayMessage::SetCleaningLayout()
{
    setFixedSize(560, 550);
    LMsg->resize(285, 315);
    AutoLoaderBase->move(310, AutoLoaderBase->y());
    BtOK->move(160, BtOK->y());
    BtCancel->move(260, BtCancel->y());
    Label1->move(310, Label1->y());
}

int TCleanTrayMessage::ShowTrayMessage(const QString& message, bool tubeSelection, int& column, int& row)
{
    const QString hint = Label1->text();
    Label1->setText(tubeSelection ? QStringLiteral("Click on a tube to select it.") : QString());
    setFixedHeight(350);
    // 158 pixels high, but ending above OK and Cancel at 278: from its top at 125 the label would reach under
    // them.
    LMsg->resize(LMsg->width(), std::min(158, 278 - 4 - LMsg->y()));
    // The texts break their lines with a line feed and a carriage return; the label breaks at the first.
    LMsg->setText(QString(message).replace(QLatin1String("\n\r"), QLatin1String("\n")));
    BtOK->move(BtOK->x(), 278);
    BtCancel->move(BtCancel->x(), 278);

    AutoLoaderBase->SetTrayType(2);
    AutoLoaderBase->SetTrayLetters(2);
    // Places 1 to 4 hold the cleaning liquids and place 10 is not offered, so a pick can only be
    // one of 5 to 9.
    for (int place = 1; place <= 10; ++place)
        AutoLoaderBase->SetTubeEnabled(place, place >= 5 && place <= 9);
    AutoLoaderBase->TubeSelection = false;
    AutoLoaderBase->SetSelectable(false);
    AutoLoaderBase->TubeSelection = tubeSelection;
    BtOK->setEnabled(!tubeSelection);

    bool failed = false;
    const int result = AskModalChoice(
        *this, message, {{BtOK, QStringLiteral("&OK"), 1}, {BtCancel, QStringLiteral("Cancel"), 2}}, 1, &failed);
    const bool ran = !failed;
    // A dialog that could not run leaves the caller's column and row as they were.
    if (tubeSelection && ran)
    {
        column = AutoLoaderBase->SelColumn;
        row = AutoLoaderBase->SelRow;
    }

    // The hint comes back from the copy taken on entry. The heights and button rows get fixed
    // values, so each call ends in the same layout whatever it began with.
    Label1->setText(hint);
    LMsg->resize(LMsg->width(), 100);
    BtOK->move(BtOK->x(), 220);
    BtCancel->move(BtCancel->x(), 220);
    setFixedHeight(292);
    AutoLoaderBase->TubeSelection = false;
    return result;
}
