/*
 * One dialog serves two views, switched by visibility: the engine's event log as text in a memo,
 * and a history file as rows in a grid. ShowLog and ShowHistoryLog each store the engine, set the
 * mode and fill their view before the modal question starts. In the log view a click on a check
 * box fetches the whole text again under a new filter; in the history view the file is read from
 * disk, split into cells and shown in reverse order. The Export button looks at the same mode flag
 * to choose its way of writing.
 */
#include "dialogs/TAFCSLogForm.h"

#include "app/TZarvoCore.h"
#include "vcl/TFrameworkLook.h"
#include "app/TModuleStart.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoSystem.h"
#include "vcl/TModalChoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAFCSLogForm::TAFCSLogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AFCSLogForm"));
    setWindowTitle(QStringLiteral("Event Log"));
    resize(800, 600);
    ApplyFrameworkLook(this);
    MemoEventLog = new QPlainTextEdit(this);
    MemoEventLog->setObjectName(QStringLiteral("MemoEventLog"));
    MemoEventLog->setReadOnly(true);
    // A long entry (the advice after a warning) wraps at the memo's edge: nobody has to scroll sideways.
    MemoEventLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoEventLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoEventLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"), 13);
    courier.setStyleHint(QFont::Monospace);
    MemoEventLog->setFont(courier);
    CBError = new QCheckBox(QStringLiteral("Errors"), this);
    CBError->setObjectName(QStringLiteral("CBError"));
    CBWarning = new QCheckBox(QStringLiteral("Warnings"), this);
    CBWarning->setObjectName(QStringLiteral("CBWarning"));
    CBStatus = new QCheckBox(QStringLiteral("Status"), this);
    CBStatus->setObjectName(QStringLiteral("CBStatus"));
    CBAction = new QCheckBox(QStringLiteral("Action"), this);
    CBAction->setObjectName(QStringLiteral("CBAction"));
    Button1 = new QPushButton(QStringLiteral("Export"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QCheckBox* box : {CBError, CBWarning, CBStatus, CBAction})
    {
        box->setChecked(true);
        // The signal is clicked, which Qt emits for the user's click but not for setChecked.
        // FormShow can therefore set all four boxes and refresh once.
        connect(box, &QCheckBox::clicked, this, &TAFCSLogForm::RefreshLog);
    }
    for (QPushButton* button : {Button1, BtnClose})
    {
        // With auto-default on, Enter could press one of these buttons.
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    connect(Button1, &QPushButton::clicked, this, &TAFCSLogForm::Button1Click);
    connect(BtnClose, &QPushButton::clicked, this, &TAFCSLogForm::BtnCloseClick);
    auto* bottom = new QHBoxLayout;
    for (QCheckBox* box : {CBError, CBWarning, CBStatus, CBAction})
        bottom->addWidget(box);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(BtnClose);
    // The history grid: four columns, no fixed column, the first row the fixed header.
    LogList = new QTableWidget(2, 4, this);
    LogList->setObjectName(QStringLiteral("LogList"));
    LogList->horizontalHeader()->hide();
    LogList->verticalHeader()->hide();
    LogList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {216, 120, 96, 149};
    for (int column = 0; column < 4; ++column)
        LogList->setColumnWidth(column, widths[column]);
    LogList->hide();
    ClearLogList();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoEventLog, 1);
    layout->addWidget(LogList, 1);
    layout->addLayout(bottom);
}

int TAFCSLogForm::ShowLog(ZarvoHandle engine)
{
    mEngine = engine;
    // The mode has to be set before FormShow, which returns at once in history mode and would
    // leave the memo empty.
    SetHistoryMode(false);
    // Shown or answered, the form is what the operator would see.
    FormShow();
    return AskModalChoice(*this, windowTitle(), {{BtnClose, BtnClose->text(), 2}});
}

// A relative name is joined to the samples folder as plain text: "log.txt" becomes the folder plus
// "/log.txt", while "/tmp/log.txt" comes back unchanged. Nothing here tests whether the file
// exists.
QString TAFCSLogForm::InSamplesFolder(const QString& file)
{
    return QFileInfo(file).isRelative() ? ZarvoSystem::SamplesFolder() + QLatin1Char('/') + file : file;
}

int TAFCSLogForm::ShowHistoryLog(ZarvoHandle engine)
{
    mEngine = engine;
    SetHistoryMode(true);
    ShowLogList();
    return AskModalChoice(*this, windowTitle(), {{BtnClose, BtnClose->text(), 2}});
}

void TAFCSLogForm::SetHistoryMode(bool on)
{
    mHistoryMode = on;
    for (QCheckBox* box : {CBError, CBWarning, CBStatus, CBAction})
        box->setVisible(!on);
    LogList->setVisible(on);
    MemoEventLog->setVisible(!on);
    // Only the width depends on the mode; the present height is kept.
    resize(on ? 600 : 800, height());
    // ShowLogList sets the history title, so just the way back to the log has to restore one here.
    if (!on)
        setWindowTitle(QStringLiteral("Event Log"));
}

void TAFCSLogForm::ClearLogList()
{
    LogList->clearContents();
    LogList->setRowCount(1);
    const char* const header[] = {"User", "Date", "Time", "Status"};
    for (int column = 0; column < 4; ++column)
    {
        auto* item = new QTableWidgetItem(QString::fromLatin1(header[column]));
        // Enabled without the selectable flag: the header cells look normal but cannot be
        // selected.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        LogList->setItem(0, column, item);
    }
}

// An empty text splits into one empty piece, which is dropped, so it gives no rows. A blank line
// between others is kept as a row with one empty cell.
QList<QStringList> TAFCSLogForm::HistoryRows(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    // A last line end makes no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    for (QByteArray line : lines)
    {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString shown = QString::fromLatin1(line);
        // The test is on the rows kept so far, not on the line's index: several heading lines at
        // the top are all skipped, while the same words further down count as data. "User, Date,
        // Time" matches; "Date,Time" does not, for want of the blank.
        if (rows.isEmpty() && shown.toUpper().contains(QLatin1String("DATE, ")))
            continue;
        // Blanks inside a cell stay: "John Smith" is one user.
        QStringList cells = shown.split(QLatin1Char(','));
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows.append(cells);
    }
    return rows;
}

void TAFCSLogForm::ShowLogList()
{
    setWindowTitle(QStringLiteral("Clean History"));
    LogList->show();
    MemoEventLog->hide();
    // A missing file must not leave the rows of an earlier showing.
    ClearLogList();
    const QString path = HistoryFileName();
    // No name or no file is not an error: the grid stays with its header row and nothing is told.
    // Only a failure to read an existing file brings a message.
    if (path.isEmpty() || !QFile::exists(path))
        return;
    // Read through the system's calls: a failure is told by the system's own error code.
    QByteArray text;
    // Stays 0 while all goes well. Each failure copies errno at once, before a later call such as
    // close can overwrite it.
    int code = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        code = errno;
    else
    {
        char buffer[65536];
        for (;;)
        {
            // A read broken off by a signal is simply repeated. Any other negative result is
            // recorded and then leaves the loop by the same test as 0, the end of the file.
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                code = errno;
            if (got <= 0)
                break;
            text.append(buffer, got);
        }
        ::close(fd);
    }
    if (code != 0)
    {
        // Whatever was read before the failure is dropped, so a partial history is never shown.
        ModuleMsg().ShowMsg(QStringLiteral("I/O error %1").arg(code));
        return;
    }
    const QList<QStringList> rows = HistoryRows(text);
    LogList->setRowCount(int(rows.size()) + 1);
    // The newest run in row 1.
    for (int i = 0; i < rows.size(); ++i)
    {
        // With three rows, i = 0 takes rows[2] into grid row 1 and i = 2 takes rows[0] into grid
        // row 3; grid row 0 is the header.
        const QStringList& cells = rows[rows.size() - 1 - i];
        // Short lines are filled up with empty cells, and cells after the fourth are not shown.
        for (int column = 0; column < 4; ++column)
            LogList->setItem(i + 1, column, new QTableWidgetItem(column < cells.size() ? cells[column] : QString()));
    }
}

// Brings back the filter kept by the last BtnCloseClick. Closing the form in another way does not
// store the boxes, so the earlier choices return at the next showing.
void TAFCSLogForm::FormShow()
{
    if (mHistoryMode)
        return;
    CBError->setChecked(mChoices[0]);
    CBWarning->setChecked(mChoices[1]);
    CBStatus->setChecked(mChoices[2]);
    CBAction->setChecked(mChoices[3]);
    RefreshLog();
}

void TAFCSLogForm::RefreshLog()
{
    // Each box has its own bit: Errors and Warnings alone give 8 + 4 = 12, all four give 15. With
    // no box checked the engine is still asked, with 0.
    const int filter = (CBAction->isChecked() ? 1 : 0) + (CBStatus->isChecked() ? 2 : 0) +
                       (CBWarning->isChecked() ? 4 : 0) + (CBError->isChecked() ? 8 : 0);
    // Cleared first, so that an absent library function or a null result leaves an empty memo and
    // not the entries of the previous filter.
    MemoEventLog->clear();
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    if (!core.ZarvoAssayEngine_GetAllLogEntries)
        return;
    char* text = nullptr;
    core.ZarvoAssayEngine_GetAllLogEntries(mEngine, filter, &text);
    if (!text)
        return;
    // The conversion makes its own copy of the text, so the library's buffer can be given back
    // right after, and not before.
    MemoEventLog->setPlainText(QString::fromLatin1(text));
    if (core.FreeLogBuffer)
        core.FreeLogBuffer(text);
}

// The indices must match those in FormShow, which reads the same array back.
void TAFCSLogForm::BtnCloseClick()
{
    mChoices[0] = CBError->isChecked();
    mChoices[1] = CBWarning->isChecked();
    mChoices[2] = CBStatus->isChecked();
    mChoices[3] = CBAction->isChecked();
    done(2);
}

void TAFCSLogForm::Button1Click()
{
    if (mHistoryMode)
    {
        const QString chosen = TDialogRunner::getSaveFileName(
            this, QStringLiteral("Save Log Dialog"), ZarvoSystem::SamplesFolder() + QStringLiteral("/HistoryLog.csv"),
            QStringLiteral(" CSV files (*.csv)"));
        if (chosen.isEmpty())
            return;
        QString target = InSamplesFolder(chosen);
        // Only the file name is tested, so a dot in a folder's name does not count: "run7" gets
        // ".csv", "run7.txt" stays as it is.
        if (!QFileInfo(target).fileName().contains(QLatin1Char('.')))
            target += QStringLiteral(".csv");
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int result = ExportHistory(target);
        // The cursor is restored before a message can open, or the operator would answer it under
        // the wait cursor.
        QApplication::restoreOverrideCursor();
        // A failed copy must not pass for a written one.
        if (result != 0)
            ModuleMsg().ShowMsg(QStringLiteral("The history log could not be exported to ") + target);
        return;
    }
    // Without a proposed name the dialog opens with none, and its answer is later used as given,
    // not moved to the samples folder.
    const QString proposed = EventLogFileName.isEmpty() ? QString() : InSamplesFolder(EventLogFileName);
    const QString file = TDialogRunner::getSaveFileName(this, QStringLiteral("Save Log Dialog"), proposed,
                                                        QStringLiteral(" Text files (*.txt)"));
    if (file.isEmpty())
        return;
    QString path = EventLogFileName.isEmpty() ? file : InSamplesFolder(file);
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".txt");
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An absent export function counts as a failure: -1 takes the same path to the message as an
    // error status of the library.
    const int32_t status = core.ZarvoAssayEngine_ExportLog
                               ? core.ZarvoAssayEngine_ExportLog(mEngine, QFile::encodeName(path).constData())
                               : -1;
    QApplication::restoreOverrideCursor();
    // The library tells a failure by its status alone: the operator would take a missing file for a
    // written one.
    if (status != 0)
    {
        ModuleMsg().ShowMsg(QStringLiteral("The event log could not be exported to ") + path);
    }
}

// Subtracting the form's own centre turns the screen's centre into a top-left corner: on a free
// area of 1920 x 1080 at the origin, a form of 800 x 600 goes to (959 - 399, 539 - 299) = (560,
// 240).
void TAFCSLogForm::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TAFCSLogForm::hideEvent(QHideEvent* event)
{
    // The log text is not kept while the form is hidden; the next ShowLog fetches it again through
    // FormShow.
    MemoEventLog->clear();
    QDialog::hideEvent(event);
}
