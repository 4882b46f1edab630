// The cleaning build's dialogs: the tray message with and without tube selection, the tray picture's
// letters and well colours, and the log form's history mode (reading, its mends, export, back to the log).
#include "TCleanLogForm.h"
#include "TCleanTray.h"

#include "app/TCommonZarvo.h"
#include "forms/TADAQFormBase.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "loader/TAutoLoaderBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace
{
// Fixture that answers dialogs from code instead of from an operator. SetUp installs a handler
// that receives the dialog requests; the tests steer it through answers and onDialog and read back
// what was asked. GoogleTest makes a new fixture object for each test, so the lists start empty
// and no dialog script carries over.
struct DialogsTest : ::testing::Test
{
    // Declared first, so it would be destroyed last, after the vectors and the function its lambda
    // uses through this. TearDown therefore ends it while those members still exist.
    std::unique_ptr<TScopedDialogHandler> handler;
    // Copies made before onDialog runs, so an answer that onDialog writes into a request does not
    // appear here. Read texts, titles and kinds from it; a dialog pointer in it is good only while
    // that dialog lives.
    std::vector<TDialogRunner::Request> asked;
    // Used from the front, one for each dialog, whatever its kind. With {2} the first dialog gets
    // 2 (Cancel) and a second one gets 1 (OK), the value given once the list is empty.
    std::vector<int> answers;
    // Plays the operator while the question is up: it may click, press keys, read sizes or throw.
    // A throw leaves the handler before an answer is taken from the list.
    std::function<void(TDialogRunner::Request&)> onDialog;

    void SetUp() override
    {
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked.push_back(request);
                if (onDialog)
                    onDialog(request);
                if (answers.empty())
                    return 1;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
    }
    void TearDown() override { handler.reset(); }
};

// Sends the key press straight to the widget, without focus or a visible window. sendEvent
// delivers before it returns, so the caller can read the dialog's result on the next line.
void Press(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}
} // namespace

// Every row asks through a new dialog. The state of OK has to be read inside the handler, since it
// matters while the question is up; the result and the two output values are read after
// ShowTrayMessage has returned.
TEST_F(DialogsTest, TheTrayMessageTakesATubeOfFiveToNineOnlyWithTubeSelection)
{
    struct Row
    {
        const char* what;
        bool selection;
        std::vector<int> clicks;
        int answer;
        // The expected return value and outputs. With selection and no valid pick the outputs
        // become 0 and 0; without selection the caller's 42 and 43 must come back untouched.
        int result, column, row;
        bool okAfterClicks;
    };
    const Row rows[] = {
        {"tube 7", true, {7}, 1, 1, 7, 0, true},
        {"the last click counts", true, {5, 9}, 1, 1, 9, 0, true},
        {"reserved tubes and 10 take no click", true, {1, 2, 3, 4, 10}, 1, 0, 0, 0, false},
        {"a wash place takes no click", true, {11, 16}, 2, 2, 0, 0, false},
        {"cancel keeps the pick", true, {6}, 2, 2, 6, 0, true},
        {"without selection OK at once, nothing picked", false, {7}, 1, 1, 42, 43, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        TCleanTrayMessage dialog;
        dialog.SetCleaningLayout();
        const std::vector<int> clicks = r.clicks;
        bool okBefore = false;
        bool okAfter = false;
        onDialog = [&](TDialogRunner::Request& request)
        {
            // The cast also proves that the tray message itself was asked. A fatal assertion
            // leaves just this lambda, so the handler would still give its answer and the test
            // would go on to the checks below.
            auto* d = qobject_cast<TCleanTrayMessage*>(request.dialog);
            ASSERT_NE(d, nullptr);
            okBefore = d->BtOK->isEnabled();
            // The mouse-up method is called with the tube's shape directly, so the test depends on
            // no screen coordinates.
            for (int tube : clicks)
                d->AutoLoaderBase->WellTMouseUp(d->AutoLoaderBase->GetTubeShape(tube));
            okAfter = d->BtOK->isEnabled();
        };
        answers = {r.answer};
        // 42 and 43 are neither 0 nor a tube, so an output that was overwritten can be told from
        // one that was left alone.
        int column = 42;
        int row = 43;
        EXPECT_EQ(dialog.ShowTrayMessage(QStringLiteral("Which tube?"), r.selection, column, row), r.result);
        // With selection OK must start disabled and wait for a pick; without it OK is usable at
        // once. The clicks 1, 2, 3, 4 and 10 then leave it disabled, while 5 followed by 9 enables
        // it and gives column 9.
        EXPECT_EQ(okBefore, !r.selection);
        EXPECT_EQ(okAfter, r.okAfterClicks);
        EXPECT_EQ(column, r.column);
        EXPECT_EQ(row, r.row);
        // A picked tube is drawn blue.
        if (r.selection && r.column >= 5 && r.column <= 9) {
            EXPECT_EQ(dialog.AutoLoaderBase->GetTubeShape(r.column)->Brush(), CleanWellColour(1));
        }
        // Selection mode must be off again after the question, after OK as well as after Cancel.
        EXPECT_FALSE(dialog.AutoLoaderBase->TubeSelection);
    }
}

// The values during the question are captured by the handler, those after it are read from the
// dialog. Both passes use the same dialog, so a size not put back by the first would upset the
// second.
TEST_F(DialogsTest, TheTrayMessageSizesItselfForTheQuestionAndPutsItsSizesBack)
{
    TCleanTrayMessage dialog;
    dialog.SetCleaningLayout();
    // Gives the hint a known text first, so that its return after the question can be checked
    // against something other than the text shown meanwhile.
    dialog.Label1->setText(QStringLiteral("Click on a well or tube to select it."));
    struct Shown
    {
        int height, labelHeight, okTop, cancelTop;
        QString hint, label;
    } shown{};
    onDialog = [&](TDialogRunner::Request& request)
    {
        auto* d = static_cast<TCleanTrayMessage*>(request.dialog);
        shown = {d->height(), d->LMsg->height(), d->BtOK->y(), d->BtCancel->y(), d->Label1->text(), d->LMsg->text()};
    };
    int column = 0;
    int row = 0;
    for (const bool selection : {true, false})
    {
        SCOPED_TRACE(selection);
        dialog.ShowTrayMessage(QStringLiteral("first line \n\rsecond line"), selection, column, row);
        // The window grows from 292 to 350 and the buttons move from 220 to 278. With the label's
        // top at 125 its height is 278 - 4 - 125 = 149; 158 would end at 283, below the buttons'
        // upper edge.
        EXPECT_EQ(shown.height, 350);
        // The message ends above the buttons (158 pixels from its top at 125 would reach under them).
        EXPECT_EQ(shown.labelHeight, 278 - 4 - dialog.LMsg->y());
        EXPECT_EQ(shown.okTop, 278);
        EXPECT_EQ(shown.cancelTop, 278);
        EXPECT_EQ(shown.hint, selection ? QStringLiteral("Click on a tube to select it.") : QString());
        // The label breaks the line once; the question itself keeps the text as written.
        EXPECT_EQ(shown.label, QStringLiteral("first line \nsecond line"));
        EXPECT_EQ(asked.back().text, QStringLiteral("first line \n\rsecond line"));
        // From here on the values are those after the question, which must equal the ones before
        // it.
        EXPECT_EQ(dialog.height(), 292);
        EXPECT_EQ(dialog.LMsg->height(), 100);
        EXPECT_EQ(dialog.BtOK->y(), 220);
        EXPECT_EQ(dialog.BtCancel->y(), 220);
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Click on a well or tube to select it."));
        // The window's layout stays.
        EXPECT_EQ(dialog.width(), 560);
        EXPECT_EQ(dialog.AutoLoaderBase->x(), 310);
        EXPECT_EQ(dialog.BtOK->x(), 160);
        EXPECT_EQ(dialog.BtCancel->x(), 260);
    }
}

// Return has to respect the same rule as the OK button: without a pick it may not close the
// question with a result. Escape counts as Cancel, result 2, with no pick needed.
TEST_F(DialogsTest, ReturnBeforeATubeIsPickedDoesNothingAndEscapeCancels)
{
    TCleanTrayMessage dialog;
    // -1 is no result the test expects, so a handler that did not run would show up in the checks.
    int resultAfterEarlyReturn = -1;
    int resultAfterReturn = -1;
    onDialog = [&](TDialogRunner::Request& request)
    {
        auto* d = static_cast<TCleanTrayMessage*>(request.dialog);
        // Sets a known result first; a Return that was wrongly accepted would turn this 0 into 1.
        d->setResult(0);
        Press(d, Qt::Key_Return);
        resultAfterEarlyReturn = d->result();
        d->AutoLoaderBase->WellTMouseUp(d->AutoLoaderBase->GetTubeShape(8));
        // Sent to the tray picture and not to the dialog: after a click there, Return must still
        // reach the dialog.
        Press(d->AutoLoaderBase, Qt::Key_Return);
        resultAfterReturn = d->result();
    };
    int column = 0;
    int row = 0;
    dialog.ShowTrayMessage(QStringLiteral("Pick"), true, column, row);
    EXPECT_EQ(resultAfterEarlyReturn, 0);
    EXPECT_EQ(resultAfterReturn, 1);
    EXPECT_EQ(column, 8);

    // The handler itself still answers 1 here, so the effect of Escape is read from the dialog's
    // own result and not from what ShowTrayMessage returns.
    int escaped = -1;
    onDialog = [&](TDialogRunner::Request& request)
    {
        Press(request.dialog, Qt::Key_Escape);
        escaped = request.dialog->result();
    };
    dialog.ShowTrayMessage(QStringLiteral("Pick"), true, column, row);
    EXPECT_EQ(escaped, 2);
}

// An exception during the question must not leave ShowTrayMessage. It gives 0, a value apart from
// OK (1) and Cancel (2), keeps the caller's 3 and 4 although tube 6 was clicked, and still
// restores height and selection mode.
TEST_F(DialogsTest, AFailingDialogGivesZeroAndLeavesThePickAsItWas)
{
    TCleanTrayMessage dialog;
    onDialog = [](TDialogRunner::Request& request)
    {
        auto* d = static_cast<TCleanTrayMessage*>(request.dialog);
        d->AutoLoaderBase->WellTMouseUp(d->AutoLoaderBase->GetTubeShape(6));
        throw std::runtime_error("no screen");
    };
    int column = 3;
    int row = 4;
    EXPECT_EQ(dialog.ShowTrayMessage(QStringLiteral("Pick"), true, column, row), 0);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(dialog.height(), 292);
    EXPECT_FALSE(dialog.AutoLoaderBase->TubeSelection);
}

TEST_F(DialogsTest, TheTrayLettersFollowTheTrayType)
{
    // Places by their labels: w4, w2, w5, w1, w3, w6, then tubes 1 to 4.
    const int places[] = {14, 12, 15, 11, 13, 16, 1, 2, 3, 4};
    // The letters are in the order of the places above. Type 3 reads CWWCSS and four dashes: w4 C,
    // w2 W, w5 W, w1 C, w3 S, w6 S, and the letters of tubes 1 to 4 hidden.
    struct Row
    {
        int type;
        const char* letters; // one a place, "-" hidden
    };
    const Row rows[] = {
        {2, "WWWWWWWBCC"},
        {3, "CWWCSS----"},
        // Other types change nothing: the picture's own letters.
        {0, "QWWBSS----"},
        {4, "QWWBSS----"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.type);
        // A new picture for each type; with a shared one, types 0 and 4 would show the letters of
        // the type before instead of the picture's own.
        TAutoLoaderBase tray;
        tray.SetTrayLetters(r.type);
        QString letters;
        for (int place : places)
            letters += tray.PlaceLetter(place)->isHidden() ? QStringLiteral("-") : tray.PlaceLetter(place)->text();
        EXPECT_EQ(letters.toStdString(), r.letters);
    }
}

// Paints single wells into an image in memory and checks pixels, so no window has to be shown.
TEST_F(DialogsTest, TheCleaningWellsArePaintedInTheirStateColours)
{
    TAutoLoaderBase tray;
    ApplyCleanTray(tray);
    const int width = tray.PBWells->width();
    const int height = tray.PBWells->height();
    // The picture is a grid of 13 columns by 9 rows, in which column 0 and row 0 hold no wells.
    // Well row 3, column 5 therefore has its centre at 5 * cw + cw / 2 across and 3 * rh + rh / 2
    // down.
    const int cw = width / 13;
    const int rh = height / 9;
    struct Row
    {
        int state;
        QColor colour;
    };
    // States 3 and 7 share a colour, and so do 4 and 6.
    const Row rows[] = {{0, Qt::white},          {1, Qt::blue},          {2, QColor(253, 59, 187)},
                        {3, Qt::cyan},           {7, Qt::cyan},          {4, Qt::yellow},
                        {6, Qt::yellow},         {5, QColor(128, 0, 128)}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.state);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read.
            QPainter painter(&image);
            tray.PaintWell(painter, 3, 5, r.state);
        }
        EXPECT_EQ(image.pixelColor(5 * cw + cw / 2, 3 * rh + rh / 2), r.colour);
        // The circle is inset: the cell's corner stays unpainted.
        EXPECT_EQ(image.pixelColor(5 * cw + 1, 3 * rh + 1), QColor(Qt::black));
    }
    // Outside rows 1 to 8 and columns 1 to 12 nothing is painted.
    for (const auto& [row, column] : {std::pair{0, 1}, {9, 1}, {1, 0}, {1, 13}})
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            tray.PaintWell(painter, row, column, 1);
        }
        QImage black(width, height, QImage::Format_RGB32);
        black.fill(Qt::black);
        // Comparing whole images catches a stray pixel anywhere, not just in the cell asked for.
        // Rows 0 and 9 and columns 0 and 13 are the first places past each edge.
        EXPECT_EQ(image, black) << row << "," << column;
    }
    // Without the cleaning colours a well is the base's.
    TAutoLoaderBase plain;
    EXPECT_EQ(TAutoLoaderBase::BaseWellColour(0), TAutoLoaderBase::kLightGreen);
    EXPECT_EQ(TAutoLoaderBase::BaseWellColour(1), TAutoLoaderBase::kRed);
}

// HistoryRows turns the raw bytes of the file into rows of cells. A header counts as one just
// while no row has been kept; the same words after the tech line are data and come out as a row.
TEST_F(DialogsTest, TheHistoryRowsSkipOnlyALeadingHeaderAndKeepBlanksInsideCells)
{
    using Rows = QList<QStringList>;
    struct Row
    {
        const char* what;
        // Bytes and not a QString, because decoding is part of what is tested: the single byte
        // 0xE9 must come out as one Latin-1 letter, though alone it is not valid UTF-8.
        QByteArray text;
        Rows rows;
    };
    const QStringList john{QStringLiteral("John Smith"), QStringLiteral("28-DEC-2026"), QStringLiteral("17:02:11"),
                           QStringLiteral("Complete")};
    const QStringList tech{QStringLiteral("tech"), QStringLiteral("29-DEC-2026"), QStringLiteral("08:00:00"),
                           QStringLiteral("Aborted")};
    const Row rows[] = {
        {"header only", "User, Date, Time, Status\r\n", {}},
        {"nothing", "", {}},
        {"no header", "John Smith, 28-DEC-2026, 17:02:11, Complete\r\ntech, 29-DEC-2026, 08:00:00, Aborted\r\n",
         {john, tech}},
        {"a header in any case", "user, date, time, status\r\ntech, 29-DEC-2026, 08:00:00, Aborted", {tech}},
        {"a header line after a kept line stays",
         "tech, 29-DEC-2026, 08:00:00, Aborted\r\nUser, Date, Time, Status\r\n",
         {tech, {QStringLiteral("User"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Status")}}},
        {"blanks around cells go, LF alone ends a line", "  John Smith ,28-DEC-2026,  17:02:11 , Complete\n", {john}},
        {"Latin-1", "Jos\xe9 M, 28-DEC-2026, 17:02:11, Complete\r\n",
         {{QString::fromLatin1("Jos\xe9 M"), QStringLiteral("28-DEC-2026"), QStringLiteral("17:02:11"),
           QStringLiteral("Complete")}}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(TAFCSLogForm::HistoryRows(r.text), r.rows);
    }
}

namespace
{
// Replaces the two methods that touch the history file, so that a test chooses the path that is
// read and the outcome of an export, and sees which paths the export was given.
struct HistoryForm : TAFCSLogForm
{
    QString file;
    // 0 means written; other values, positive or negative, mean failure.
    int exportResult = 0;
    QStringList exported;
    QString HistoryFileName() const override { return file; }
    int ExportHistory(const QString& path) override
    {
        exported << path;
        return exportResult;
    }
};

// Flattens the table to one text a row, the header in row 0 included. A cell without an item reads
// as empty, since item() gives a null pointer there.
QStringList Grid(const QTableWidget& grid)
{
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r)
    {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Opening with WriteOnly truncates, so a second call replaces the content. The file is closed when
// the QFile goes out of scope, which puts the content in place before the form reads it.
void Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

// One form is shown three times: with two runs, with the file gone, and with a header alone. The
// file has the oldest run first and the list must turn that round, tech above John Smith.
TEST_F(DialogsTest, TheHistoryListShowsTheNewestFirstAndAMissingFileLeavesOnlyTheHeader)
{
    QTemporaryDir folder;
    HistoryForm form;
    form.file = folder.filePath(QStringLiteral("ZarvoCleanHistoryLog.csv"));
    const QString header = QStringLiteral("User|Date|Time|Status");
    Write(form.file, "User, Date, Time, Status\r\nJohn Smith, 28-DEC-2026, 17:02:11, Complete\r\n"
                     "tech, 29-DEC-2026, 08:00:00, Aborted\r\n");
    form.ShowHistoryLog(5);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Clean History"));
    EXPECT_EQ(Grid(*form.LogList), (QStringList{header, QStringLiteral("tech|29-DEC-2026|08:00:00|Aborted"),
                                                QStringLiteral("John Smith|28-DEC-2026|17:02:11|Complete")}));
    EXPECT_TRUE(form.MemoEventLog->isHidden());
    EXPECT_TRUE(form.CBAction->isHidden());
    EXPECT_EQ(form.width(), 600);

    // The file gone: the earlier rows must not pass for the history.
    QFile::remove(form.file);
    form.ShowHistoryLog(5);
    EXPECT_EQ(Grid(*form.LogList), QStringList{header});

    Write(form.file, "User, Date, Time, Status\r\n");
    form.ShowHistoryLog(5);
    EXPECT_EQ(Grid(*form.LogList), QStringList{header});
    // Three requests for three showings: neither the missing nor the empty history may raise a
    // message of its own.
    EXPECT_TRUE(asked.size() == 3u && asked.back().title == QStringLiteral("Clean History"));
}

TEST_F(DialogsTest, AnUnreadableHistoryIsAnInputOutputErrorTheOperatorIsTold)
{
    QTemporaryDir folder;
    HistoryForm form;
    // A folder of that name: it exists, but reading it fails (EISDIR).
    form.file = folder.filePath(QStringLiteral("ZarvoCleanHistoryLog.csv"));
    ASSERT_TRUE(QDir().mkpath(form.file));
    form.ShowHistoryLog(5);
    // The error message comes first and the history dialog follows it, so the operator is told and
    // still gets the list, with its header alone.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.front().text, QStringLiteral("I/O error 21"));
    EXPECT_EQ(Grid(*form.LogList), QStringList{QStringLiteral("User|Date|Time|Status")});
}

TEST_F(DialogsTest, AFailedHistoryExportIsToldWithTheFileAndAWrittenOneIsNot)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("HistoryLog.csv"));
    for (const int result : {0, 1, -1})
    {
        SCOPED_TRACE(result);
        HistoryForm form;
        form.exportResult = result;
        asked.clear();
        // This handler is entered again from within itself: the history dialog's button click asks
        // for a file name, and a failed export then asks with a message. The chosen path goes back
        // through request.answer, while the number returned accepts the dialog.
        onDialog = [&](TDialogRunner::Request& request)
        {
            if (request.kind == TDialogRunner::Kind::SaveFile)
                request.answer = target;
            else if (request.title == QStringLiteral("Clean History"))
                static_cast<HistoryForm*>(request.dialog)->Button1->click();
        };
        form.ShowHistoryLog(5);
        EXPECT_EQ(form.exported, QStringList{target});
        QStringList messages;
        // The history dialog and the file question are left out, so what remains is what the
        // operator was told about the export.
        for (const TDialogRunner::Request& request : asked)
            if (request.kind == TDialogRunner::Kind::Message && request.title != QStringLiteral("Clean History"))
                messages << request.text;
        if (result == 0)
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(messages, QStringList{QStringLiteral("The history log could not be exported to ") + target});
        onDialog = nullptr;
    }
}

// The same form serves both modes, so what the history hides or resizes must be undone when the
// event log is shown again.
TEST_F(DialogsTest, TheEventLogModeAfterTheHistoryHasItsBoxesMemoAndWidthBack)
{
    HistoryForm form;
    form.CBStatus->setChecked(false);
    form.ShowLog(5);
    form.ShowHistoryLog(5);
    // Shows that the history mode did hide the boxes; otherwise the checks below would prove
    // nothing.
    EXPECT_TRUE(form.CBError->isHidden());
    form.ShowLog(5);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Event Log"));
    EXPECT_EQ(form.width(), 800);
    EXPECT_FALSE(form.MemoEventLog->isHidden());
    EXPECT_TRUE(form.LogList->isHidden());
    for (QCheckBox* box : {form.CBAction, form.CBStatus, form.CBWarning, form.CBError})
        EXPECT_FALSE(box->isHidden()) << box->objectName().toStdString();
}

TEST_F(DialogsTest, TheCleaningLogFormProposesItsFilesInTheSamplesFolder)
{
    TCleanLogForm form;
    EXPECT_EQ(form.EventLogFileName, QStringLiteral("CleanEventLog.txt"));
    EXPECT_TRUE(TAFCSLogForm::InSamplesFolder(QStringLiteral("CleanEventLog.txt"))
                    .endsWith(QStringLiteral("/CleanEventLog.txt")));
    EXPECT_FALSE(QFileInfo(TAFCSLogForm::InSamplesFolder(QStringLiteral("CleanEventLog.txt"))).isRelative());
    // A path that is already absolute is passed through, whereas a bare name is placed in the
    // samples folder.
    EXPECT_EQ(TAFCSLogForm::InSamplesFolder(QStringLiteral("/tmp/x.txt")), QStringLiteral("/tmp/x.txt"));
}

TEST_F(DialogsTest, APromptBreaksItsLinesOnScreenAtEachCarriageReturn)
{
    TAZarvoMsg form;
    const QString question = TProtocolPrompt::Question(QStringLiteral("Load Sample Tube with DI Water"));
    form.ShowMsg(question, QStringLiteral("OK"), true, QStringLiteral("Cancel"));
    ASSERT_EQ(asked.size(), 1u);
    // The request keeps the question as composed, carriage returns included; the label alone gets
    // the converted line breaks.
    EXPECT_EQ(asked.front().text, question);
    EXPECT_EQ(form.LMsg->text(), QStringLiteral("Load Sample Tube with DI Water\n\nClick \"OK\" to continue\n"
                                                "or \"Cancel\" to stop the process"));
    // A carriage return with a line feed is one break: two lines, without an empty one between
    // them.
    form.ShowMsg(QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(form.LMsg->text(), QStringLiteral("one\ntwo"));
}
