// The loader frames: the tray picture's selection rules and colours, the tray message's questions through
// the dialog seam, the loader frame's buttons and status, and the loader command component on a device form.
#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "kit/TDialogRunner.h"
#include "loader/TAAutoLoaderMsg.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "loader/TAutoManager.h"
#include "vcl/TVclControls.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The colour drawn at the centre of a well of the plate picture.
QColor WellPixel(TAutoLoaderBase& frame, int row, int column)
{
    // The whole frame is grabbed, so the picture's own offset is added to the well's position. The
    // grid has 13 by 9 cells because column 0 and row 0 are headings. At 234 by 162 a cell is 18
    // by 18, and the centre of row 8, column 12 lies at 225, 153 within the picture.
    const QImage image = frame.grab().toImage();
    const int cw = frame.PBWells->width() / 13;
    const int rh = frame.PBWells->height() / 9;
    return image.pixelColor(frame.PBWells->x() + column * cw + cw / 2, frame.PBWells->y() + row * rh + rh / 2);
}

// The same centre as in WellPixel but relative to the picture, without its offset, since
// PBWellsMouseUp takes picture coordinates.
QPoint WellPoint(const TAutoLoaderBase& frame, int row, int column)
{
    const int cw = frame.PBWells->width() / 13;
    const int rh = frame.PBWells->height() / 9;
    return {column * cw + cw / 2, row * rh + rh / 2};
}

// Calls the mouse handler directly, so it works on a frame that is not on the screen.
void ClickWell(TAutoLoaderBase& frame, int row, int column)
{
    const QPoint p = WellPoint(frame, row, column);
    frame.PBWellsMouseUp(p.x(), p.y());
}
} // namespace

// Follows one frame through a series of clicks. Each step starts from the selection the previous
// one left, so the order of the table matters.
TEST(LoaderBase, ClicksSelectWellsAndTubesAndHeadingsKeepTheSelection)
{
    TAutoLoaderBase frame;
    EXPECT_EQ(frame.size(), QSize(234, 234));
    EXPECT_EQ(frame.PBWells->size(), QSize(234, 162));
    int fired = 0;
    frame.OnSelectionChanged = [&] { ++fired; };
    // Not selectable: a click selects nothing and fires nothing.
    ClickWell(frame, 2, 3);
    EXPECT_EQ(frame.SelColumn, 0);
    EXPECT_EQ(fired, 0);
    frame.SetSelectable(true);
    // Making the frame selectable fires the callback once by itself, so later counts start from 1
    // and not from 0.
    EXPECT_EQ(fired, 1);
    struct Click
    {
        const char* what;
        // One field serves both kinds of click: -7 means tube place 7, and y is then unused.
        int x, y;      // on the plate picture; x < 0: tube place -x
        // A tube is selected as row 0 with its place as the column, so tube 7 gives 0, 7, while a
        // well has a row from 1 to 8.
        int row, column; // the selection after it
    };
    // Both come to 18. Well B3 is clicked at 58, 40, and dividing by 18 gives column 3, row 2. The
    // point right of the grid is at x 235, outside the 234 pixels, and gives no column.
    const int cw = 234 / 13, rh = 162 / 9;
    const Click clicks[] = {
        {"well B3", 3 * cw + 4, 2 * rh + 4, 2, 3},
        {"row heading", 4, 5 * rh + 4, 2, 3},
        {"column heading", 7 * cw + 4, 4, 2, 3},
        {"corner", 2, 2, 2, 3},
        {"tube 7", -7, 0, 0, 7},
        {"well H12", 12 * cw + 4, 8 * rh + 4, 8, 12},
        {"right of the grid", 13 * cw + 1, 4 * rh + 4, 8, 12},
        {"wash place 12, not selectable", -12, 0, 8, 12},
    };
    int expectedFired = fired;
    for (const Click& c : clicks)
    {
        SCOPED_TRACE(c.what);
        if (c.x < 0)
        {
            frame.GetTubeShape(-c.x)->OnMouseUp(frame.GetTubeShape(-c.x));
            // A tube that is not selectable stays silent, as wash place 12 does here.
            if (frame.GetTubeShape(-c.x)->Selectable)
                ++expectedFired;
        }
        else
        {
            frame.PBWellsMouseUp(c.x, c.y);
            // A click on the picture fires the callback even when it hits a heading or misses the
            // grid, so a listener can be called with the selection unchanged.
            ++expectedFired;
        }
        EXPECT_EQ(frame.SelRow, c.row);
        EXPECT_EQ(frame.SelColumn, c.column);
        EXPECT_EQ(fired, expectedFired);
    }
    // The selected well is red, the old one light green again; a selected tube is red.
    EXPECT_EQ(WellPixel(frame, 8, 12), TAutoLoaderBase::kRed);
    EXPECT_EQ(WellPixel(frame, 2, 3), TAutoLoaderBase::kLightGreen);
    // Wells and tubes share one selection: picking tube 5 clears well H12, and picking tube 6 then
    // clears tube 5.
    frame.GetTubeShape(5)->OnMouseUp(frame.GetTubeShape(5));
    EXPECT_EQ(frame.GetTubeShape(5)->Brush(), TAutoLoaderBase::kRed);
    EXPECT_EQ(WellPixel(frame, 8, 12), TAutoLoaderBase::kLightGreen);
    frame.GetTubeShape(6)->OnMouseUp(frame.GetTubeShape(6));
    EXPECT_EQ(frame.GetTubeShape(5)->Brush(), TAutoLoaderBase::kLightGreen);
    // SetSelection does not fire.
    const int before = fired;
    // Setting the selection from code repaints the well but leaves the callback alone, so a
    // listener may call it without being called again.
    frame.SetSelection(4, 4);
    EXPECT_EQ(fired, before);
    EXPECT_EQ(WellPixel(frame, 4, 4), TAutoLoaderBase::kRed);
    // Places run from 1 to 16. Numbers just outside give null, which a caller has to check before
    // using the shape.
    EXPECT_EQ(frame.GetTubeShape(0), nullptr);
    EXPECT_EQ(frame.GetTubeShape(17), nullptr);
}

TEST(LoaderBase, TrayTypesColourTheRackAndSetItsLetters)
{
    const QColor G = TAutoLoaderBase::kLightGreen, A = TAutoLoaderBase::kAqua, Y = TAutoLoaderBase::kYellow,
                 P = TAutoLoaderBase::kPurple, S = TAutoLoaderBase::kSilver, O = TAutoLoaderBase::kOrange;
    struct Row
    {
        int type;
        std::vector<QColor> colours; // places 1 to 16
        const char* letters;         // places 11 to 16
        bool cShown;                 // place 10's "C"
    };
    // Type 4 differs from types 0 and 7 only at place 10, which is orange and shows its letter.
    // Types 2 and 3 have their own colours and a W at each place from 11 to 16.
    const Row rows[] = {
        {2, {A, Y, P, P, G, G, G, G, G, S, A, A, A, A, A, A}, "WWWWWW", false},
        {3, {G, G, G, G, G, G, G, G, G, G, P, A, A, P, A, A}, "WWWWWW", false},
        {4, {G, G, G, G, G, G, G, G, G, O, Y, A, Y, A, A, Y}, "BWSQWS", true},
        {0, {G, G, G, G, G, G, G, G, G, G, Y, A, Y, A, A, Y}, "BWSQWS", false},
        {7, {G, G, G, G, G, G, G, G, G, G, Y, A, Y, A, A, Y}, "BWSQWS", false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.type);
        // A new frame for each type, so no colour or letter can be left over from the row before.
        TAutoLoaderBase frame;
        frame.SetTrayType(r.type);
        for (int place = 1; place <= 16; ++place)
            EXPECT_EQ(frame.TubeColor(place), r.colours[size_t(place - 1)]) << place;
        QString letters;
        for (int place = 11; place <= 16; ++place)
            letters += frame.PlaceLetter(place)->text();
        EXPECT_EQ(letters, QLatin1String(r.letters));
        // The frame is never shown, so its children would not count as visible in any case.
        // isHidden tells whether the letter itself was hidden, which is what the tray type
        // decides.
        EXPECT_EQ(!frame.PlaceLetter(10)->isHidden(), r.cShown);
        EXPECT_EQ(frame.PlaceLetter(10)->text(), QStringLiteral("C"));
    }
}

namespace
{
// Runs the tray message without its event loop: the handler passes the open form to answer, which
// acts as the operator, and what answer returns becomes the dialog's result.
struct TrayMessageTest : ::testing::Test
{
    std::function<int(TAAutoLoaderMsg&)> answer;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::vector<QString> titles;

    void SetUp() override
    {
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                titles.push_back(request.title);
                // The cast gives null for any other dialog. That case, and a test without an
                // answer, returns 0, the result of a form that could not be shown.
                auto* form = qobject_cast<TAAutoLoaderMsg*>(request.dialog);
                return form && answer ? answer(*form) : 0;
            });
    }
};
} // namespace

TEST_F(TrayMessageTest, AskWellShowsThePresetWellButWaitsForAClick)
{
    TAAutoLoaderMsg form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tray Message"));
    EXPECT_EQ(form.size(), QSize(470, 265));
    // Each flag starts with the opposite of the value expected later, so the test also fails if
    // the answer is never called.
    bool okBefore = true, okAfter = false, tenSelectable = true;
    QColor preset, ten;
    answer = [&](TAAutoLoaderMsg& f)
    {
        // State is read while the question is open, since colours and the selectable flags can
        // change once it ends.
        okBefore = f.BtOK->isEnabled();
        preset = WellPixel(*f.AutoLoaderBase, 3, 5);
        ten = f.AutoLoaderBase->TubeColor(10);
        tenSelectable = f.AutoLoaderBase->GetTubeShape(10)->Selectable;
        EXPECT_EQ(f.LMsg->text(), QStringLiteral("Select the well to adjust settings on."));
        EXPECT_EQ(f.Label1->text(), QString());
        EXPECT_FALSE(f.AutoLoaderBase->PlaceLetter(10)->isHidden());
        ClickWell(*f.AutoLoaderBase, 6, 9);
        okAfter = f.BtOK->isEnabled();
        return 1;
    };
    // Row and column work both ways: 3, 5 is shown in red as the preset, and the clicked 6, 9
    // comes back. The preset alone leaves OK disabled, so the operator has to click a well before
    // confirming.
    int row = 3, column = 5;
    EXPECT_EQ(form.AskWell(QStringLiteral("Select the well to adjust settings on."), row, column), 1);
    EXPECT_FALSE(okBefore);
    EXPECT_EQ(preset, TAutoLoaderBase::kRed);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(ten, TAutoLoaderBase::kOrange);
    EXPECT_FALSE(tenSelectable);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("Tray Message")});
}

TEST_F(TrayMessageTest, WashPlaceQuestionsEnableOkForAPresetPlace)
{
    struct Case
    {
        const char* what;
        bool backflush;
        int presetColumn;
        bool okAtOnce;
    };
    // Backflush uses place 11 and quick clean place 14. Unlike AskWell, these questions accept a
    // preset as it is; with column 0 nothing is selected and OK stays off.
    const Case cases[] = {
        {"backflush at w1", true, 11, true},
        {"backflush with nothing preset", true, 0, false},
        {"quick clean at w4", false, 14, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TAAutoLoaderMsg form;
        bool ok = false, washSelectable = false;
        const int wash = c.backflush ? 11 : 14;
        answer = [&](TAAutoLoaderMsg& f)
        {
            ok = f.BtOK->isEnabled();
            // The wash place a question asks about has to be made selectable for it, as wash
            // places otherwise ignore clicks.
            washSelectable = f.AutoLoaderBase->GetTubeShape(wash)->Selectable;
            return 2;
        };
        int row = 0, column = c.presetColumn;
        const int result = c.backflush ? form.AskBackflushPlace(QStringLiteral("Where?"), row, column)
                                       : form.AskQuickCleanPlace(QStringLiteral("Where?"), row, column);
        EXPECT_EQ(result, 2);
        EXPECT_EQ(ok, c.okAtOnce);
        EXPECT_TRUE(washSelectable);
        // Nothing was clicked, so the place that comes back is the one that went in.
        EXPECT_EQ(row, 0);
        EXPECT_EQ(column, c.presetColumn);
    }
}

TEST_F(TrayMessageTest, CancelReturnsTheFramesSelectionAndAFailureKeepsTheCallers)
{
    TAAutoLoaderMsg form;
    answer = [](TAAutoLoaderMsg& f)
    {
        f.AutoLoaderBase->GetTubeShape(4)->OnMouseUp(f.AutoLoaderBase->GetTubeShape(4));
        return 2;
    };
    int row = 1, column = 1;
    // A cancelled question still writes the place clicked before the cancel: 1, 1 goes in and tube
    // 4 comes back as 0, 4. A caller must look at the result before using the place.
    EXPECT_EQ(form.AskWell(QStringLiteral("Pick"), row, column), 2);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 4);
    // The form could not be shown: AskWell keeps what it received, the wash questions give their place.
    answer = [](TAAutoLoaderMsg& f)
    {
        ClickWell(*f.AutoLoaderBase, 2, 2);
        return 0;
    };
    row = 5, column = 6;
    EXPECT_EQ(form.AskWell(QStringLiteral("Pick"), row, column), 0);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 6);
    // Set again so that this question starts from the same values whatever the one before did. It
    // does not keep them: a result of 0 still gives row 0, column 14.
    row = 5, column = 6;
    EXPECT_EQ(form.AskQuickCleanPlace(QStringLiteral("Pick"), row, column), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 14);
}

TEST_F(TrayMessageTest, ATrayMessageLeavesPlaceTenLightGreenWithoutItsLetter)
{
    TAAutoLoaderMsg form;
    bool ok = false, selectable = true, cShown = false;
    QColor ten;
    answer = [&](TAAutoLoaderMsg& f)
    {
        ok = f.BtOK->isEnabled();
        selectable = f.AutoLoaderBase->Selectable();
        cShown = !f.AutoLoaderBase->PlaceLetter(10)->isHidden();
        ten = f.AutoLoaderBase->TubeColor(10);
        // Changed on purpose while the message is open. Finding Q at place 14 afterwards shows
        // that the letters are set again when the message ends, not just left as they were.
        f.AutoLoaderBase->PlaceLetter(14)->setText(QStringLiteral("W"));
        return 1;
    };
    EXPECT_EQ(form.ShowTrayMessage(QStringLiteral("Put the cleaning tube in place 10.")), 1);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(selectable);
    EXPECT_TRUE(cShown);
    EXPECT_EQ(ten, TAutoLoaderBase::kOrange);
    // The orange colour and the C belong to the open message. Afterwards the form is back at the
    // plain layout, so its next use does not inherit them.
    EXPECT_TRUE(form.AutoLoaderBase->PlaceLetter(10)->isHidden());
    EXPECT_EQ(form.AutoLoaderBase->TubeColor(10), TAutoLoaderBase::kLightGreen);
    EXPECT_EQ(form.AutoLoaderBase->GetTubeShape(10)->Brush(), TAutoLoaderBase::kLightGreen);
    EXPECT_EQ(form.AutoLoaderBase->PlaceLetter(14)->text(), QStringLiteral("Q"));
    EXPECT_EQ(form.AutoLoaderBase->TubeColor(11), TAutoLoaderBase::kYellow);
    EXPECT_EQ(form.AutoLoaderBase->TubeColor(12), TAutoLoaderBase::kAqua);
}

// Uses no dialog handler, so the form runs its own event loop and gets real key events.
TEST(LoaderFrame, KeysOfTheTrayMessage)
{
    TAAutoLoaderMsg form;
    form.show();
    int row = 0, column = 0;
    // Enter with OK disabled does nothing; Escape cancels.
    QTimer::singleShot(0, &form,
                       [&]
                       {
                           QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                           QCoreApplication::sendEvent(&form, &enter);
                           EXPECT_TRUE(form.isVisible());
                           ClickWell(*form.AutoLoaderBase, 1, 1);
                           // The same event can be sent twice: sendEvent delivers it at once and
                           // does not take ownership, so it may live on the stack. The first Enter
                           // found OK disabled; the click on A1 enabled it, and this one accepts.
                           QCoreApplication::sendEvent(&form, &enter);
                       });
    EXPECT_EQ(form.AskWell(QStringLiteral("Pick"), row, column), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    QTimer::singleShot(0, &form,
                       [&]
                       {
                           QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                           QCoreApplication::sendEvent(&form, &escape);
                       });
    EXPECT_EQ(form.AskWell(QStringLiteral("Pick"), row, column), 2);
    // The form sees Enter first, also on the focused Cancel button.
    QTimer::singleShot(0, &form,
                       [&]
                       {
                           form.BtCancel->setFocus();
                           QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                           QCoreApplication::sendEvent(form.BtCancel, &enter);
                       });
    // The preset gives the wash question something to confirm without a click. The result 1 then
    // tells the form's handling of Enter from a press of the focused Cancel button, which would
    // give 2.
    row = 2, column = 2;
    EXPECT_EQ(form.AskBackflushPlace(QStringLiteral("Where?"), row, column), 1);
}

namespace
{
// Notes the name of each command called by the frame, so a test can check both which command came
// and how many.
struct Recorder : IAutoLoaderClicks
{
    std::vector<std::string> calls;
    void OpenSettings() override { calls.push_back("OpenSettings"); }
    void StartStopWorklist() override { calls.push_back("StartStopWorklist"); }
    void PauseResumeWorklist() override { calls.push_back("PauseResumeWorklist"); }
    void NextStep() override { calls.push_back("NextStep"); }
    void AbortWorklist() override { calls.push_back("AbortWorklist"); }
    void StartBackflush() override { calls.push_back("StartBackflush"); }
    void StartQuickClean() override { calls.push_back("StartQuickClean"); }
    void LoadEjectTray() override { calls.push_back("LoadEjectTray"); }
    void OpenWorklistEditor() override { calls.push_back("OpenWorklistEditor"); }
};
} // namespace

TEST(LoaderFrame, EachButtonIsOneCommandOfItsOwner)
{
    TAutoLoader frame;
    EXPECT_EQ(frame.size(), QSize(355, 260));
    Recorder recorder;
    frame.Clicks = &recorder;
    struct Row
    {
        QPushButton* button;
        const char* caption;
        const char* call;
    };
    const Row rows[] = {
        {frame.BtTrovlane, "Worklist Editor", "OpenWorklistEditor"},
        {frame.BtStartStop, "Start Worklist", "StartStopWorklist"},
        {frame.BtThreshold, "Settings", "OpenSettings"},
        {frame.BtPauseResume, "Pause", "PauseResumeWorklist"},
        {frame.BtNext, "Next", "NextStep"},
        {frame.BtAbort, "Abort", "AbortWorklist"},
        {frame.BtBackflush, "Backflush", "StartBackflush"},
        {frame.BtQuickClean, "Quick Clean", "StartQuickClean"},
        {frame.BtLoadEject, "Load Tray", "LoadEjectTray"},
        {frame.BtMaybeClean, "Clean && Rinse", "StartQuickClean"},
    };
    int top = -1;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(r.button->text(), QLatin1String(r.caption));
        EXPECT_LE(r.button->geometry().right(), 122);
        // This button lies exactly over BtQuickClean and starts hidden, so it has no place of its
        // own in the order from top to bottom.
        if (r.button != frame.BtMaybeClean)
        {
            EXPECT_GT(r.button->y(), top); // top to bottom
            top = r.button->y();
        }
        // Cleared before each click, so comparing with a list of one element shows that the button
        // gave its command once and no other.
        recorder.calls.clear();
        r.button->click();
        EXPECT_EQ(recorder.calls, std::vector<std::string>{r.call});
    }
    EXPECT_TRUE(frame.BtMaybeClean->isHidden());
    EXPECT_EQ(frame.BtMaybeClean->geometry(), frame.BtQuickClean->geometry());

    // Comes after the clicks, since click() does nothing on a disabled button. BtMaybeClean is the
    // exception and stays enabled.
    frame.DisableAllButtons();
    for (const Row& r : rows)
        EXPECT_EQ(r.button->isEnabled(), r.button == frame.BtMaybeClean) << r.caption;

    EXPECT_EQ(frame.SB->height(), 19);
    // The panels (280, 2 and 150 wide) share the frame's 355 pixels in their proportions, none over the next.
    const std::pair<const char*, int> panels[] = {{"Action", 280}, {"Position", 2}, {"Eject/loaded", 150}};
    int together = 0;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(frame.SB->Panel(i)->objectName(), QLatin1String(panels[i].first));
        // The wanted widths add up to 432 and are scaled to 355, multiplying before the
        // whole-number division: 280 becomes 230, 2 becomes 1 and 150 becomes 123. Rounding down
        // makes the sum 354, which cannot exceed the frame.
        EXPECT_EQ(frame.SB->Panel(i)->width(), panels[i].second * 355 / 432);
        together += frame.SB->Panel(i)->width();
    }
    EXPECT_LE(together, frame.width());
    EXPECT_EQ(frame.OpenWorklistDialog->windowTitle(), QStringLiteral("Select a Worklist"));
    EXPECT_EQ(frame.OpenWorklistDialog->nameFilters(), QStringList{QStringLiteral("Zarvo Worklist files (*.zwl) (*.zwl)")});
    EXPECT_EQ(frame.OpenWorklistDialog->defaultSuffix(), QStringLiteral("ZWL"));
}
