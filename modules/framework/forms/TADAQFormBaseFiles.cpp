// The acquisition form's data files: New Data Set with its names, overwriting and appending under the
// user's permissions, each finished sample appended when the next action begins (with its FCS 2.0 copy),
// closing, and the instrument settings files.
#include "forms/TADAQFormBase.h"
#include "forms/TFormOwner.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "dialogs/IAcquisitionOwner.h"
#include "dialogs/TASessionMsg.h"
#include "dialogs/TAZarvoSettings.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoSystem.h"
#include "vcl/TVclDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QFileDialog>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace
{
// Every call into the Zarvo library goes through this table of function pointers. An entry can be
// tested for null before it is called, as OnCanCloseFileDialog does for the disk space check.
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// One limit, in megabytes, for two checks: the folder of a file chosen in a dialog, and the
// samples folder when a session opens. Falling below it gives a warning and a log entry but blocks
// nothing.
constexpr int kDriveMinimumMB = 500;

// Both kinds of slash count as separators, so the name helpers below split "C:\data\run1" and
// "/data/run1" alike.
bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Where the file-name part of a path starts.
qsizetype NameStart(const QString& path)
{
    // The search runs backwards, so the last separator decides: "C:\data\run1.FCS" gives 8, the
    // index of the "r". A path that ends in a separator gives its own length, which means an empty
    // name part.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparator(path[i]))
            return i + 1;
    // With no separator the whole string is the file name.
    return 0;
}

// The extension with its dot ("" when the file-name part has none).
QString Extension(const QString& path)
{
    const qsizetype start = NameStart(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Comparing with the start of the name keeps a dot in a folder from passing as an extension:
    // in "/data.v2/run1" the last dot is at 5 and the name starts at 9, so the result is empty.
    // With no dot at all lastIndexOf gives -1, which fails the same test.
    return dot >= start ? path.mid(dot) : QString();
}

// Replaces what follows the last dot of the name part and leaves earlier dotted parts alone, so
// "run1.ABC.FCS" becomes "run1.ABC.CSV". The new extension must bring its own dot; an empty one
// strips the old extension, and a name without an extension gets the new one appended.
QString ChangeExtension(const QString& path, const QString& ext)
{
    return path.left(path.size() - Extension(path).size()) + ext;
}

// The file system a path lies on, the nearest existing folder asked.
QString DriveOf(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    // QStorageInfo needs a path that exists, but a new data file does not exist yet, so the path
    // climbs to its parent until one does. The second test ends the loop at the root, whose parent
    // is itself.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    return QStorageInfo(existing).rootPath();
}

} // namespace

// Gives a typed name the data code and the extension. With code ABC and extension .FCS, "run1",
// "run1.fcs" and "run1.ABC" all become "run1.ABC.FCS", while "run1.txt" keeps its foreign part and
// becomes "run1.txt.ABC.FCS". A file that exists already is not given a code; just its last
// extension is exchanged.
QString TADAQFormBase::CompleteFileName(const QString& name, const QString& code, const QString& ext, bool exists)
{
    QString result = name;
    if (!exists)
    {
        const QString single = QLatin1Char('.') + code + ext;
        const QString doubled = QLatin1Char('.') + code + single;
        // A dialog's default extension can repeat a code that was already typed, so
        // "run1.ABC.ABC.FCS" shrinks to "run1.ABC.FCS". With a three-letter code the doubled
        // ending is itself 12 characters, and the length test then makes sure that some name
        // stands before it.
        if (result.size() - NameStart(result) > 12 && result.endsWith(doubled, Qt::CaseInsensitive))
            result = result.left(result.size() - doubled.size()) + single;
        if (!result.endsWith(single, Qt::CaseInsensitive))
        {
            // A lone code or a lone extension is replaced by the full ending rather than kept in
            // front of it, which would give "run1.fcs.ABC.FCS".
            const QString current = Extension(result);
            if (current.compare(QLatin1Char('.') + code, Qt::CaseInsensitive) == 0 ||
                current.compare(ext, Qt::CaseInsensitive) == 0)
                result = ChangeExtension(result, single);
            else
                result += single;
        }
    }
    // For a new name this settles the letter case of the extension, as the comparisons above
    // ignore case: "run1.ABC.fcs" ends as "run1.ABC.FCS". For an existing file it is the whole
    // change, so choosing "old.csv" leads to "old.FCS" beside it.
    return ChangeExtension(result, ext);
}

// Undoes what CompleteFileName added, outer part first: "/data/run1.ABC.FCS" loses ".FCS", then
// ".ABC", and leaves "/data/run1". The order matters, because the code becomes the last extension
// once ".FCS" is gone. A part that does not match stays in the name.
QString TADAQFormBase::FCS20BaseNameOf(const QString& fcsName, const QString& code)
{
    QString base = fcsName;
    if (Extension(base).compare(QStringLiteral(".FCS"), Qt::CaseInsensitive) == 0)
        base = ChangeExtension(base, QString());
    if (Extension(base).compare(QLatin1Char('.') + code, Qt::CaseInsensitive) == 0)
        base = ChangeExtension(base, QString());
    return base;
}

// Shortens a path for display by dropping folders from the left and keeping its root and file
// name. With a maximum of 20, "/data/runs/run1.ABC.FCS" loses "data", then "runs", and becomes
// "/.../run1.ABC.FCS". A maximum of 0 drops every folder.
QString TADAQFormBase::MinimizePathName(const QString& path, int maximum)
{
    if (path.size() <= maximum || path.size() <= 2)
        return path;
    QString head;
    // The head is the part that stays in front of the dots: a drive such as "C:\", a network
    // server with its two leading separators, or a single root separator. A relative path has an
    // empty head.
    if (path.size() > 2 && IsSeparator(path[2]) && path[1] == QLatin1Char(':'))
        head = path.left(3);
    else if (IsSeparator(path[0]) && IsSeparator(path[1]))
    {
        qsizetype server = -1;
        for (qsizetype i = 2; i < path.size() && server < 0; ++i)
            if (IsSeparator(path[i]))
                server = i;
        // A network path with nothing after the server name has no folder to drop, so it is
        // returned whole.
        if (server < 0)
            return path;
        head = path.left(server + 1);
    }
    else if (IsSeparator(path[0]))
        head = path.left(1);
    // The separator placed after the dots is the first one found in the path, so a path keeps its
    // own style. The backslash is left for a path without a separator.
    QChar separator = QLatin1Char('\\');
    for (QChar c : path)
        if (IsSeparator(c))
        {
            separator = c;
            break;
        }
    QString rest = path.mid(head.size());
    for (;;)
    {
        // The 3 is the length of the dots. The test runs before each cut, so no more folders go
        // than the maximum demands.
        if (head.size() + rest.size() + 3 <= maximum)
            break;
        qsizetype cut = -1;
        for (qsizetype i = 0; i < rest.size() && cut < 0; ++i)
            if (IsSeparator(rest[i]))
                cut = i;
        // Nothing but the file name is left, and it is not cut, so a long name may exceed the
        // maximum.
        if (cut < 0)
            break;
        rest = rest.mid(cut + 1);
    }
    // No separator is added when the rest is empty, as after a path ending in one, or when it
    // already begins with one, as after two separators in a row.
    const bool joined = rest.isEmpty() || IsSeparator(rest[0]);
    return head + QStringLiteral("...") + (joined ? QString() : QString(separator)) + rest;
}

// Makes sure the owner's write bit is set before a file is deleted, overwritten or appended to.
// True means that the bit no longer stands in the way; it does not say that the file exists or can
// be opened.
bool TADAQFormBase::ClearReadOnly(const QString& path)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    // A file that cannot be examined, in the usual case because it does not exist, has no
    // attribute to clear. Callers rely on this when they pass an FCS and CSV pair of which one is
    // missing.
    if (::stat(name.constData(), &info) != 0)
        return true;
    if (info.st_mode & S_IWUSR)
        return true;
    // Another owner's file keeps its attribute: the road that needed it is refused.
    if (info.st_uid != ::geteuid())
        return false;
    // The mode from stat also holds the file type; the mask keeps the permission bits, which are
    // what chmod takes.
    return ::chmod(name.constData(), (info.st_mode | S_IWUSR) & 07777) == 0;
}

// Probes whether a file can be opened for reading and writing with a write lock on all of it. With
// create set, a missing file is made for the probe and removed again, so the answer also tells
// whether it could be created. Without create a missing file gives false, so callers test for
// existence first.
bool TADAQFormBase::CanOpenExclusive(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    // Must be read before the open, which may create the file. Otherwise the cleanup below could
    // not tell a file made by the probe from the user's own.
    const bool existed = QFileInfo::exists(path);
    const int fd = ::open(name.constData(), O_RDWR | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return false;
    // The zeroed start and length cover the whole file, however long it grows. The zeroed process
    // id is required for locks that belong to the open file description.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Only programs that lock are seen; the probe is released at once.
    const bool free = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    if (free)
    {
        lock.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &lock);
    }
    ::close(fd);
    // Removes just what this probe created; a file that was there before stays.
    if (create && !existed)
        QFile::remove(path);
    return free;
}

// Asks whether a lock is in the way without taking one, so opening for reading is enough and a
// read-only file can be tested. A file that cannot be opened counts as not locked: this answers
// whether it is in use, not whether it is readable.
bool TADAQFormBase::LockedByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The query overwrites the structure with the conflicting lock, or sets the type to F_UNLCK
    // when a write lock could have been placed. A failed query counts as not locked.
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

bool TADAQFormBase::FolderWritable(const QString& path)
{
    // Creating a real file tests the folder as it is, including a read-only mount that permission
    // bits would not show. The temporary file deletes itself when the probe goes out of scope.
    QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/zarvo_XXXXXX.tmp"));
    return probe.open();
}

QString TADAQFormBase::FCSFilter() const
{
    // Filters are pairs of description and pattern joined by "|", the form that AskFile hands to
    // the Vcl helpers for conversion. The pattern carrying the data code comes first, so this
    // assay's files are offered before the general ones.
    return QCoreApplication::applicationName() + QStringLiteral(" FCS 3.0 files|*.") + DataCode() +
           QStringLiteral(".FCS|FCS files|*.FCS|All files|*.*");
}

QString TADAQFormBase::SettingsFilter() const
{
    return QCoreApplication::applicationName() + QStringLiteral(" Settings files|*.") + DataCode() +
           QStringLiteral(".ZST");
}

QString TADAQFormBase::CSVFilter() const
{
    return QCoreApplication::applicationName() + QStringLiteral(" CSV files|*.") + DataCode() +
           QStringLiteral(".CSV|All CSV files|*.CSV|All files|*.*");
}

namespace
{
// Qt's own file dialog, so that its accept runs the form's can-close check; refused, it stays open.
class TFormFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    // Given the chosen path, returns false to keep the dialog open. When it is not set, any choice
    // is accepted.
    std::function<bool(const QString& path)> CanClose;

    void accept() override
    {
        // The check sees the first selected file; with nothing selected it is skipped and the base
        // class decides.
        const QString chosen = selectedFiles().value(0);
        if (CanClose && !chosen.isEmpty() && !CanClose(chosen))
            return;
        QFileDialog::accept();
    }
};

// A message box owned by the file dialog, captioned with its title, through the dialog seam; true for OK or Yes.
bool FileDialogBox(QWidget* owner, const QString& title, const QString& text, bool question)
{
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, title, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = text;
    // The accepting button has to stay first in this list, because 1 is the place that counts as
    // OK or Yes below. "No" and a closed box both give false.
    request.buttons = question ? QStringList{QStringLiteral("Yes"), QStringLiteral("No")} : QStringList{QStringLiteral("OK")};
    const int result = TDialogRunner::exec(box, request);
    // The seam answers with the button's place, a user with the button.
    return result == 1 || result == QMessageBox::Yes || result == QMessageBox::Ok;
}
} // namespace

// Shows the save or open dialog in the samples folder and returns the chosen path, or an empty
// string when cancelled. The check flag adds OnCanCloseFileDialog; callers with naming rules of
// their own pass false. The result may still lack the data code, so callers run it through
// CompleteFileName where they need the full name.
QString TADAQFormBase::AskFile(bool save, const QString& title, const QString& filter, const QString& defaultExt,
                               bool check)
{
    const QString folder = ZarvoSystem::SamplesFolder();
    TFormFileDialog dialog(this, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The form's own rules ask about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(Vcl::QtNameFilters(filter));
    dialog.setDefaultSuffix(defaultExt);
    // The lambda holds the dialog by reference, which holds good because the dialog lives on this
    // stack frame as long as the callback does.
    if (check)
        dialog.CanClose = [this, &dialog, save](const QString& path) { return OnCanCloseFileDialog(dialog, save, path); };
    TDialogRunner::Request request;
    request.kind = save ? TDialogRunner::Kind::SaveFile : TDialogRunner::Kind::OpenFile;
    request.title = title;
    request.text = folder;
    request.filter = Vcl::QtFilter(filter);
    request.buttons = {save ? QStringLiteral("Save") : QStringLiteral("Open"), QStringLiteral("Cancel")};
    request.defaultResult = 0;
    for (;;)
    {
        // The request is used again in each round. An answer refused in the last round would
        // otherwise look like a new one and hide a choice made in the dialog itself.
        request.answer.clear();
        if (TDialogRunner::ask(dialog, request) != QDialog::Accepted)
            return QString();
        // A user's choice passed accept()'s check; an answer through the seam takes the default extension as
        // the dialog would and passes the same check, or is asked again.
        const bool seam = !request.answer.isEmpty();
        QString chosen = seam ? request.answer : dialog.selectedFiles().value(0);
        if (chosen.isEmpty())
            return QString();
        // A bare name belongs to the samples folder where the dialog opened, not to the working
        // directory of the process.
        if (QFileInfo(chosen).isRelative())
            chosen = folder + QLatin1Char('/') + chosen;
        if (seam && !defaultExt.isEmpty() && Extension(chosen).isEmpty())
            chosen += QLatin1Char('.') + defaultExt;
        if (seam && check && !OnCanCloseFileDialog(dialog, save, chosen))
            continue;
        return chosen;
    }
}

// Decides whether the file dialog may close with this path; false keeps it open for another
// choice. It refuses a file in use, a declined replacement and a name that cannot be written, but
// lets low disk space pass with a warning.
bool TADAQFormBase::OnCanCloseFileDialog(QFileDialog& dialog, bool save, const QString& path)
{
    const QString title = dialog.windowTitle();
    // The test must meet the file that will really be written: a typed "run1" is checked as
    // "run1.ABC.FCS" when the code is ABC. A path that exists already is taken as it stands.
    const QString name = QFileInfo::exists(path) ? path : CompleteFileName(path, DataCode(), QStringLiteral(".FCS"), false);
    if (QFileInfo::exists(name))
    {
        // A file to save must take exclusive reading and writing; one to open only must not be another
        // program's (a read-only file is no file in use).
        if (save ? !CanOpenExclusive(name, false) : LockedByAnother(name))
        {
            FileDialogBox(&dialog, title,
                          name + QStringLiteral("\r\nThis file is already in use.\r\nSelect a new name or close the "
                                                "file in use by another application."),
                          false);
            return false;
        }
        // Just analysis mode asks about replacing here. While acquiring, NewDataSetDialog and the
        // other name methods put their own question once the dialog has closed, and the user would
        // be asked twice.
        if (save && AnalysisMode &&
            !FileDialogBox(&dialog, title, name + QStringLiteral(" already exists.\r\nDo you want to replace it?"), true))
            return false;
    }
    // Refused now, not after the run: a folder that cannot be written to, or a name that leaves no room for
    // the copy written beside it, would fail the data set's close once every sample was acquired.
    if (save)
        for (const QString& written : {name, ChangeExtension(name, QStringLiteral(".CSV"))})
            if (const QString obstacle = ZarvoSystem::WriteObstacle(written); !obstacle.isEmpty())
            {
                FileDialogBox(&dialog, title,
                              QStringLiteral("The data set cannot be written: %1.\r\nSelect another name or folder.")
                                  .arg(obstacle),
                              false);
                return false;
            }
    // The library fills in the free space, which is quoted in the warning and in the log.
    int32_t freeMB = 0;
    if (Core().ZarvoUtility_IsMinimumDiskSpaceAvailable &&
        !Core().ZarvoUtility_IsMinimumDiskSpaceAvailable(QFileInfo(name).absolutePath().toUtf8().constData(),
                                                         kDriveMinimumMB, &freeMB))
    {
        FileDialogBox(&dialog, title,
                      QStringLiteral("Warning: Selected drive has only %1 MB of free disk space left.").arg(freeMB),
                      false);
        AddLogEntry(4, QStringLiteral("Selected drive {%1} has only %2 MB of free disk space left.")
                           .arg(QDir::toNativeSeparators(DriveOf(name)))
                           .arg(freeMB));
    }
    return true;
}

// Asks for the name of a new data set and settles what happens to files already there. On true,
// name is the FCS path and mode is 0 for new files or 1 for appending; on false the session must
// not open. Inside the loop, "continue" goes back to the file dialog, while "return false" gives
// up the whole action.
bool TADAQFormBase::NewDataSetDialog(QString& name, int& mode)
{
    const QString code = DataCode();
    const QString quote = QStringLiteral("\"");
    for (;;)
    {
        const QString chosen =
            AskFile(true, QStringLiteral("New Data Set Dialog"), FCSFilter(), code + QStringLiteral(".FCS"), true);
        if (chosen.isEmpty())
            return false;
        const QString fcs = CompleteFileName(chosen, code, QStringLiteral(".FCS"), QFileInfo::exists(chosen));
        const QString csv = ChangeExtension(fcs, QStringLiteral(".CSV"));
        const bool fcsExists = QFileInfo::exists(fcs);
        const bool csvExists = QFileInfo::exists(csv);

        // Without both permissions an existing FCS or CSV file can be neither replaced nor
        // extended, so a fresh name is the one way on. A folder that cannot be written to ends the
        // action instead of asking again.
        if (AppendDenied && OverwriteDenied)
        {
            if (fcsExists || csvExists)
            {
                Question(fcsExists ? QStringLiteral("Cannot overwrite the selected file.\r\n.FCS\r\nYou must pick a new name.")
                                   : QStringLiteral("Cannot overwrite the selected file.\r\n.CSV\r\nYou must pick a new name."),
                         false);
                continue;
            }
            if (!FolderWritable(fcs))
            {
                Question(QStringLiteral("Error: Cannot create or write to this file."), false);
                return false;
            }
        }
        // Both files have to be absent for a name to count as new; a leftover CSV alone still
        // leads to the question below.
        if (!fcsExists && !csvExists)
        {
            name = fcs;
            mode = 0;
            return true;
        }
        TASessionMsg question(this);
        // The two flags offer appending and overwriting as far as the user is permitted. The
        // answer 6 takes the overwrite branch and 7 the append branch; any other goes back to the
        // file dialog.
        const int answer = question.Ask(!AppendDenied, !OverwriteDenied,
                                        QStringLiteral("This  filename already exists as an FCS or a CSV file\r\ndo "
                                                       "you want to:"),
                                        false);
        if (answer == 6)
        {
            // A missing file of the pair passes, so this fails just for an existing file whose
            // write bit cannot be set. The old pair is then deleted, and the session starts with
            // new files in mode 0.
            const bool writable = ClearReadOnly(fcs) && ClearReadOnly(csv);
            if (!writable || (fcsExists && !QFile::remove(fcs)) || (csvExists && !QFile::remove(csv)))
            {
                Question(QStringLiteral("Error: Cannot delete the old FCS or CSV file.\r\nPlease choose another name."),
                         false);
                continue;
            }
            if (!FolderWritable(fcs))
            {
                Question(QStringLiteral("Error: Cannot create or write to the file.\r\nYou may not have enough access  "
                                        "privilege for this."),
                         false);
                continue;
            }
            AddLogEntry(1, QStringLiteral("Overwrite file:") + fcs);
            name = fcs;
            mode = 0;
            return true;
        }
        if (answer != 7)
            continue;
        // A maximum of 0 shortens as far as possible, so the messages show root, dots and file
        // name: "/data/runs/run1.ABC.FCS" reads "/.../run1.ABC.FCS".
        const QString shortName = MinimizePathName(fcs, 0);
        // Appending continues both files together. Data sets without their rows cannot be
        // continued, so this stops; the opposite case, a CSV file without its FCS file, goes on if
        // the user agrees.
        if (fcsExists && !csvExists)
        {
            Question(quote + QStringLiteral("Error: Cannot  Append because the CSV file for\r\n") + shortName +
                         QStringLiteral(" is missing \r\nYou can recreate it  by using the Export Spreadsheet "
                                        "function in Analysis."),
                     false);
            return false;
        }
        if (csvExists && !fcsExists &&
            Question(quote + QStringLiteral("Error: The CSV file for\r\n") + shortName +
                         QStringLiteral(" exists:\r\nDo you want to proceed?"),
                     true) != 1)
            return false;
        // A user who may append but not overwrite must leave the originals untouched, so the pair
        // is copied under a new name and the session appends to the copies.
        if (OverwriteDenied)
        {
            Question(QStringLiteral("You don't have overwrite access to the FCS/CSV files. Please select a new file "
                                    "for saving the appended results."),
                     false);
            QString copy;
            if (!ChooseOutputFileName(QStringLiteral("Specify the output file..."), FCSFilter(), true, copy,
                                      code + QStringLiteral(".FCS")))
                return false;
            // The name is completed after the choice, so the final name can differ from the one
            // tested in the dialog. QFile::copy refuses an existing target, which then ends the
            // action here.
            copy = CompleteFileName(copy, code, QStringLiteral(".FCS"), false);
            const QString copyCSV = ChangeExtension(copy, QStringLiteral(".CSV"));
            // A copy never replaces a file.
            if ((fcsExists && !QFile::copy(fcs, copy)) || (csvExists && !QFile::copy(csv, copyCSV)))
                return false;
            // QFile::copy carries the permissions over, so a read-only original gives a read-only
            // copy that could not be appended to. Giving the owner write permission corrects that
            // for each file that was copied.
            for (const QString& made : {copy, copyCSV})
                if (QFileInfo::exists(made))
                    QFile(made).setPermissions(QFile(made).permissions() | QFileDevice::WriteOwner);
            AddLogEntry(1, QStringLiteral("Append to file:") + copy);
            name = copy;
            mode = 1;
            return true;
        }
        const bool writable = ClearReadOnly(fcs) && ClearReadOnly(csv);
        // Creation is allowed in the probe because the FCS file may be missing when the user chose
        // to go on with the CSV file alone. The probe leaves no empty file behind.
        if (!writable || !CanOpenExclusive(fcs, true) || !CanOpenExclusive(csv, true))
        {
            Question(quote + QStringLiteral("Error: Cannot append to the old FCS or CSV file\r\nYou may not have "
                                            "enough access privelege for this."),
                     false);
            return false;
        }
        AddLogEntry(1, QStringLiteral("Append to file:") + fcs);
        name = fcs;
        mode = 1;
        return true;
    }
}

// Gets a name that is not in use and offers no overwriting: a taken name leads to Retry or Cancel.
// With checkCSV set, a CSV file beside the chosen name counts as taken too. On false the caller's
// name is unchanged.
bool TADAQFormBase::ChooseOutputFileName(const QString& title, const QString& filter, bool checkCSV, QString& name,
                                         const QString& ext)
{
    for (;;)
    {
        // The session dialog without its can-close check.
        const QString chosen = AskFile(true, title, filter, ext, false);
        if (chosen.isEmpty())
            return false;
        if (QFileInfo::exists(chosen) || (checkCSV && QFileInfo::exists(ChangeExtension(chosen, QStringLiteral(".CSV")))))
        {
            TAZarvoMsg message(this);
            if (message.ShowMsg(QStringLiteral("This file already exists, either as an FCS or a CSV file. You must "
                                               "pick a new name."),
                                QStringLiteral("Retry"), true, QStringLiteral("Cancel")) == 1)
                continue;
            return false;
        }
        name = chosen;
        return true;
    }
}

// Settles the name under which changed data are written: the current data file again, or another
// one. It clears read-only attributes and probes the CSV file but deletes nothing, so after true
// the old contents are still there for the caller to replace.
bool TADAQFormBase::CheckNewDataFileNames(const QString& title, const QString& filter, QString& name,
                                          const QString& ext)
{
    const QString code = DataCode();
    // Without overwrite permission the question is left out, since saving over the current file is
    // the choice it offers.
    if (!OverwriteDenied)
    {
        TASessionMsg question(this);
        if (question.Ask(false, true, QStringLiteral("Do you want to:"), true) == 6)
        {
            const QString fcs = DataFileName;
            const QString csv = ChangeExtension(fcs, QStringLiteral(".CSV"));
            if (!ClearReadOnly(fcs) || !ClearReadOnly(csv))
            {
                Question(QStringLiteral("Error: Cannot delete the old FCS or CSV file."), false);
                return false;
            }
            // A missing CSV file is no obstacle; an existing one must open for writing and be free
            // of other locks.
            if (QFileInfo::exists(csv) && !CanOpenExclusive(csv, false))
            {
                Question(QStringLiteral("Error: Cannot open the old FCS or CSV file."), false);
                return false;
            }
            AddLogEntry(1, QStringLiteral("Overwrite file:") + fcs);
            name = fcs;
            return true;
        }
    }
    for (;;)
    {
        const QString chosen = AskFile(true, title, filter, ext, true);
        if (chosen.isEmpty())
            return false;
        // An existing choice keeps its name apart from the extension, so picking the CSV file of a
        // pair leads to its FCS file.
        const QString fcs = CompleteFileName(chosen, code, QStringLiteral(".FCS"), QFileInfo::exists(chosen));
        const QString csv = ChangeExtension(fcs, QStringLiteral(".CSV"));
        if (!QFileInfo::exists(fcs))
        {
            name = fcs;
            return true;
        }
        if (OverwriteDenied)
        {
            Question(QStringLiteral("Cannot overwrite the selected file.\r\n.FCS\r\nYou must pick a new name."), false);
            continue;
        }
        if (!ClearReadOnly(fcs))
        {
            Question(QStringLiteral("Error: Cannot delete the old FCS or CSV file.\r\nPlease choose another name."),
                     false);
            continue;
        }
        if (!ClearReadOnly(csv))
        {
            Question(QStringLiteral("Error: Cannot delete the old FCS or CSV file."), false);
            continue;
        }
        // The FCS file needs no probe at this point, as the dialog's own check has covered an
        // existing one; the CSV file beside it has not been tested for use.
        if (QFileInfo::exists(csv) && !CanOpenExclusive(csv, false))
        {
            Question(QStringLiteral("Error: Cannot open the old FCS or CSV file."), false);
            continue;
        }
        AddLogEntry(1, QStringLiteral("Overwrite file:") + fcs);
        name = fcs;
        return true;
    }
}

// Gets the name for a CSV export and does not overwrite. The withCode flag changes the dialog's
// default extension; the completion adds the data code to a new name in either case. Existence is
// tested on the completed name, so typing "run1" finds an existing "run1.ABC.CSV".
bool TADAQFormBase::GetCSVFileName(const QString& title, QString& name, bool withCode)
{
    const QString code = DataCode();
    for (;;)
    {
        const QString chosen =
            AskFile(true, title, CSVFilter(), withCode ? code + QStringLiteral(".CSV") : QStringLiteral("CSV"), false);
        if (chosen.isEmpty())
            return false;
        const QString csv = CompleteFileName(chosen, code, QStringLiteral(".CSV"), QFileInfo::exists(chosen));
        if (QFileInfo::exists(csv))
        {
            TAZarvoMsg message(this);
            if (message.ShowMsg(QStringLiteral("This file already exists. You must pick a new name."),
                                QStringLiteral("Retry"), true, QStringLiteral("Cancel")) == 1)
                continue;
            return false;
        }
        name = csv;
        return true;
    }
}

// Starts a data set in a fixed order: append the pending sample, close the old files, clear the
// display, settle the name, then open the FCS and CSV files together. The session counts as open
// just when both handles are valid, whatever the dialog returned.
void TADAQFormBase::ActionNewSessionExecute()
{
    if (!InstrumentAvailable)
        return;
    // A failed save has already closed the files itself, so they are closed here just after a good
    // one.
    if (SaveCurrentSample())
        CloseDataFiles(QString(), false);
    ResetPlots();
    ClearResults();
    ClearErrorCounts();
    int mode = 0;
    // A file named on the command line skips the dialog and with it the questions about
    // overwriting and appending, so the mode for it is settled further down.
    if (CommandLineDataFile.isEmpty())
        SessionOpen = NewDataSetDialog(DataFileName, mode);
    else
    {
        DataFileName = CommandLineDataFile;
        SessionOpen = true;
    }
    const QString code = DataCode();
    if (SessionOpen && !DataFileName.isEmpty())
    {
        const QString fcs = ChangeExtension(DataFileName, QStringLiteral(".FCS"));
        const QString csv = ChangeExtension(DataFileName, QStringLiteral(".CSV"));
        // A "-d" file that exists already is appended to: creating its CSV file would drop the rows of the
        // samples its FCS file keeps, and number them from 1 again.
        if (!CommandLineDataFile.isEmpty() && QFileInfo::exists(fcs))
            mode = 1;
        FCS20BaseName = FCS20BaseNameOf(fcs, code);
        // The log and the base name of the FCS 2.0 copies follow the data file, so "run1.ABC.FCS"
        // gets "run1.ABC.LOG" and copies based on "run1".
        LogFileName = ChangeExtension(fcs, QStringLiteral(".LOG"));
        const QByteArray fcsName = fcs.toUtf8();
        const QByteArray csvName = csv.toUtf8();
        if (mode == 0)
        {
            SessionHandle = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, fcsName.constData(), 3, false, false);
            CSVHandle = Core().ZarvoAssayEngine_OpenCSVFile(EngineHandle, csvName.constData(), 0);
        }
        else
        {
            SessionHandle = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, fcsName.constData(), 3, true, false);
            // The two failures are told apart: -1 is a file that does not fit the assay, 0 one
            // that could not be opened or read. In both cases the CSV file is left closed, so no
            // rows can be added without their data sets.
            if (SessionHandle == -1)
                Question(QStringLiteral("System cannot append to the selected FCS file. It is incompatible with the "
                                        "current assay. "),
                         false);
            else if (SessionHandle == 0)
            {
                // A file that cannot be read is told, with the reader's reason, rather than left unsaid.
                const QString problem = LastFileProblem();
                Question(problem.isEmpty()
                             ? QStringLiteral("Error occurred while trying to open the FCS file.\r\nCannot append to "
                                              "the selected file.")
                             : QStringLiteral("System cannot append to the selected FCS file. It could not be read: "
                                              "%1.")
                                   .arg(problem),
                         false);
            }
            else
                CSVHandle = Core().ZarvoAssayEngine_OpenCSVFile(EngineHandle, csvName.constData(), 2);
        }
        if (SessionHandle > 0)
        {
            const QString samples = ZarvoSystem::SamplesFolder();
            int32_t freeMB = 0;
            // The file dialog looks at the drive of the chosen file. This adds the drive of the
            // samples folder, and just when it is a different one, to spare the user two warnings
            // about the same drive.
            if (DriveOf(samples) != DriveOf(fcs) &&
                !Core().ZarvoUtility_IsMinimumDiskSpaceAvailable(samples.toUtf8().constData(), kDriveMinimumMB, &freeMB))
            {
                Question(QStringLiteral("Warning: Your system has only %1 MB of free disk space left.").arg(freeMB),
                         false);
                AddLogEntry(4, QStringLiteral("System has only %1 MB of free disk space left.").arg(freeMB));
            }
        }
        if (SessionHandle > 0 && CSVHandle > 0)
        {
            AddLogEntry(1, QStringLiteral("Data file opened ") + fcs);
            setWindowTitle(BaseCaption + QStringLiteral(" [") + DataFileName + QLatin1Char(']'));
            SessionOpen = true;
            UpdateControlStates();
            if (mode == 0)
            {
                // A spin box limits its value to its maximum, so the maximum is set first. The
                // engine's counter starts at 0, one behind the sample number shown.
                ESampleNb->setMaximum(1);
                ESampleNb->setValue(1);
                EditSampleNo->setValue(1);
                Core().ZarvoAssayEngine_SetSampleCounter(EngineHandle, 0);
                SampleCount = 0;
                PhaseAfterRun = QStringLiteral("Ready For First Sample");
                LAutoTitle->setText(PhaseAfterRun);
            }
            else
            {
                SetBusy(true);
                SampleListBox->clear();
                // The library reports the file's data sets through a static callback, which gets
                // the form back from the integer passed as context. The list is cleared first
                // because its count gives the number of data sets.
                Core().ZarvoFCSSession_PopulateFCSSamplesList(SessionHandle, reinterpret_cast<intptr_t>(this),
                                                              &TADAQFormBase::OnSampleListEntry);
                CurrentDataset = SampleListBox->count() - 1;
                ResetPlots();
                // The last data set is read back without its events, so the session goes on from
                // its settings. An empty file gives an index of -1 and is treated as a failure, as
                // there is nothing to continue from.
                if (CurrentDataset < 0 ||
                    Core().ZarvoAssayEngine_ReadFCSDatasetNoEvents(EngineHandle, SessionHandle, CurrentDataset) != 0)
                {
                    CloseDataFiles(QString(), true);
                    SetBusy(false);
                    Question(QStringLiteral("Error occurred while trying to open the FCS file.\r\nCannot append to "
                                            "the selected file."),
                             false);
                }
                else
                {
                    ShowCurrentSample();
                    // What was just read from the file is not a change by the user, so the
                    // modified flag is taken back after the read.
                    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, false);
                    LPeakNb->setValue(Core().ZarvoAssayEngine_GetTerminationCount(EngineHandle));
                    // The next sample follows the file's data sets.
                    ESampleNb->setMaximum(CurrentDataset + 2);
                    ESampleNb->setValue(CurrentDataset + 2);
                    EditSampleNo->setValue(CurrentDataset + 1);
                    // The field first holds the number of the last sample, which the engine's
                    // counter takes, and then moves to the next. With three data sets in the file,
                    // CurrentDataset is 2, the counter becomes 3, the field ends at 4 and
                    // SampleCount is 3.
                    Core().ZarvoAssayEngine_SetSampleCounter(EngineHandle, EditSampleNo->value());
                    EditSampleNo->setValue(EditSampleNo->value() + 1);
                    EditSampleID->clear();
                    SampleCount = ESampleNb->maximum() - 1;
                    SetBusy(false);
                }
            }
        }
        else
        {
            // One of the two did not open: the other is closed again through the library.
            if (SessionHandle > 0 || CSVHandle > 0)
            {
                SessionOpen = true;
                CloseDataFiles(QString(), false);
            }
            SessionHandle = 0;
            CSVHandle = 0;
        }
    }
    // The handles have the last word: a name chosen in the dialog does not make a session when one
    // of the files failed to open.
    SessionOpen = SessionHandle > 0 && CSVHandle > 0;
    if (SessionOpen)
    {
        SettingsAdjusted = false;
        PhaseAfterRun = QStringLiteral("Ready for Adjust Settings");
        LAutoTitle->setText(PhaseAfterRun);
        // Log counts at the start of the session are kept as bases. Severity 8 is the one
        // SaveFCS20Copy logs its error with, and 4 the one used for the disk space warnings.
        ErrorBase = Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity(EngineHandle, 8);
        WarningBase = Core().ZarvoAssayEngine_GetNumLogEntriesBySeverity(EngineHandle, 4);
    }
    UpdateControlStates();
    ResultsShown = false;
}

QString TADAQFormBase::ChangeFileExtension(const QString& path, const QString& ext)
{
    return ChangeExtension(path, ext);
}

// Appends the finished sample that is still held in the engine. False means that an append failed,
// the files are already closed and the worklist was halted, so callers must not close again. With
// nothing pending, or after an abort, nothing is written and the result is true.
bool TADAQFormBase::SaveCurrentSample()
{
    bool result = true;
    if (SamplePending && !Aborted)
    {
        // The sample ID as typed goes with the sample (only a pending one: a start sets its own).
        StoreSampleInfo();
        // Cleared before the append, so that whatever runs below, such as closing the files after
        // a failure, finds no sample pending and the same one is not appended twice.
        SamplePending = false;
        // The data set first, the row once it is linked: a crash between them leaves a data set without a
        // row, which the recovery can still give, never a row whose data are missing.
        if (SessionHandle > 0)
        {
            if (Core().ZarvoAssayEngine_AppendFCSDataset(EngineHandle, SessionHandle) != 0)
            {
                CloseDataFiles(QString(), true);
                HaltWorklist(true);
                result = false;
            }
            else if (AutoSaveFCS20)
                SaveFCS20Copy();
        }
        if (result && CSVHandle > 0)
        {
            const int32_t r = Core().ZarvoAssayEngine_AppendCSVDataset(EngineHandle, CSVHandle);
            if (r != 0)
            {
                // Closing gets true as its second argument for each failure but result 12.
                CloseDataFiles(QString(), r != 12);
                HaltWorklist(true);
                result = false;
            }
        }
    }
    // Also reached when nothing was appended, so an aborted sample is dropped here and cannot be
    // saved by a later action.
    SamplePending = false;
    AutoSaveFCS20 = false;
    return result;
}

// Must follow a successful append, because the library copies the last data set of the session. A
// failure is logged and goes no further: the sample is already in the main file, and the run
// continues.
void TADAQFormBase::SaveFCS20Copy()
{
    if (SessionHandle <= 0 || FCS20BaseName.isEmpty())
        return;
    const int32_t time = Core().Zarvo13_FindParameterNum(EngineHandle, "TIME");
    if (Core().ZarvoAssayEngine_SaveLastDatasetToFCS20(EngineHandle, SessionHandle,
                                                       FCS20BaseName.toUtf8().constData(), time) != 0)
        AddLogEntry(8, QStringLiteral("Error occurred while trying to generate FCS 2.0 file for the sample no. ") +
                           QString::number(EditSampleNo->value()));
}

// Prepares the files for closing the form. An open session is saved and closed, and the answer is
// true even if the save failed, since that has closed the files as well. For an analysis file
// SaveAnalysisChanges decides and can return false.
bool TADAQFormBase::CloseFilesForClose()
{
    if (SessionOpen && !AnalysisFileOpen)
    {
        if (SaveCurrentSample())
            CloseDataFiles(QString(), false);
    }
    else if (AnalysisFileOpen && !SessionOpen)
        return SaveAnalysisChanges();
    return true;
}

// Takes over an edited sample ID when the field is left. It needs an engine and a current data
// set; an ID that did not change is not written again.
void TADAQFormBase::ESampleIDExit()
{
    if (!EngineHandle || CurrentDataset < 0)
        return;
    // The zeroed buffer is larger than the length passed, so the text stays terminated even when
    // the ID fills it.
    char id[256] = {};
    Core().ZarvoAssayEngine_GetSampleID(EngineHandle, id, 254);
    const QString typed = EditSampleID->text();
    if (typed == QString::fromUtf8(id))
        return;
    if (SessionOpen || AnalysisFileOpen)
        Core().ZarvoAssayEngine_SetSampleID(EngineHandle, typed.toLatin1().constData());
    // The line keeps its sample number ("0001:").
    if (AnalysisMode && AnalysisFileOpen && !SessionOpen)
        if (QListWidgetItem* line = SampleListBox->item(CurrentDataset))
            line->setText(line->text().left(5) + typed);
}

// Gets the name for a settings file, completed with the data code and ".ZST". A new name is
// accepted at once. An existing one needs overwrite permission, the user's consent, a write bit
// that can be set and a successful lock probe; failing any of these leads back to the dialog, and
// just cancelling there returns false.
bool TADAQFormBase::ChooseSettingsFileName(const QString& title, const QString& filter, QString& name,
                                           const QString& ext)
{
    for (;;)
    {
        const QString chosen = AskFile(true, title, filter, ext, false);
        if (chosen.isEmpty())
            return false;
        const QString completed = CompleteFileName(chosen, DataCode(), QStringLiteral(".ZST"), QFileInfo::exists(chosen));
        if (!QFileInfo::exists(completed))
        {
            name = completed;
            return true;
        }
        if (OverwriteDenied)
        {
            Question(QStringLiteral("Cannot overwrite the selected file.\r\n.ZST\r\nYou must pick a new name."), false);
            continue;
        }
        TASessionMsg question(this);
        if (question.Ask(false, true, QStringLiteral("This  filename already exists\r\ndo you want to:"), true) != 6)
            continue;
        if (!ClearReadOnly(completed))
        {
            Question(QStringLiteral("Error: Cannot delete the old ZST file.\r\nPlease choose another name."), false);
            continue;
        }
        if (!CanOpenExclusive(completed, false))
        {
            Question(QStringLiteral("Error: Cannot open the old FCS or CSV file."), false);
            continue;
        }
        AddLogEntry(1, QStringLiteral("Overwrite file:") + completed);
        name = completed;
        return true;
    }
}

bool TADAQFormBase::BtnSaveSettingsClick()
{
    // Comes before the dialog and the write, so the termination count is applied before the
    // settings are stored.
    ApplyTerminationCount();
    QString name;
    if (!ChooseSettingsFileName(QStringLiteral("Save Instrument Settings Dialog"), SettingsFilter(), name,
                                DataCode() + QStringLiteral(".ZST")))
        return false;
    // A settings file is written through the same session calls as a data file, but as a session
    // of its own: the handle stays local, and an open data set keeps its SessionHandle.
    const ZarvoHandle h = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, name.toUtf8().constData(), 0, false, true);
    if (h <= 0)
    {
        Question(QStringLiteral("Failed to open: ") + name, false);
        return false;
    }
    AddLogEntry(1, QStringLiteral("Save settings to file :") + name);
    // Stores one data set without events, which is what BtnRetrieveSettingsClick reads back as
    // data set 0.
    if (Core().ZarvoAssayEngine_AppendFCSDatasetNoEvents(EngineHandle, h) != 0)
    {
        // The session is given back to the library all the same.
        Core().ZarvoAssayEngine_CloseFCSSession(EngineHandle, h, nullptr);
        Question(QStringLiteral("Failed to save settings to file :") + name, false);
        return false;
    }
    Core().ZarvoAssayEngine_CloseFCSSession(EngineHandle, h, nullptr);
    return true;
}

// Loads instrument settings from a file and refreshes the form. A cancelled dialog, a failed save
// or a file that does not open ends it early; a file that opens but cannot be read still goes
// through the refresh and then returns false.
bool TADAQFormBase::BtnRetrieveSettingsClick()
{
    const QString name = AskFile(false, QStringLiteral("Retrieve Instrument Settings Dialog"),
                                 SettingsFilter() + QStringLiteral("|All settings files|*.zst;*.fcs|All Files|*.*"),
                                 DataCode() + QStringLiteral(".ZST"), true);
    if (name.isEmpty())
        return false;
    // The pending sample must be appended first, because reading the file replaces data in the
    // engine that the sample still needs. If that fails, the settings are not loaded.
    if (!SaveCurrentSample())
        return false;
    ResetPlots();
    ClearResults();
    static const QString wrong = QStringLiteral(
        "Sorry, this settings file does not appear to be the correct type for this Assay, or there was a problem "
        "reading it.");
    const ZarvoHandle h = Core().ZarvoAssayEngine_OpenFCSSession(EngineHandle, name.toUtf8().constData(), 1, false, true);
    if (h == 0 || h == -1)
    {
        Question(wrong, false);
        return false;
    }
    AddLogEntry(1, QStringLiteral("Retrieve settings from file:") + name);
    bool result = true;
    // The settings are in the first data set, index 0. The handle is closed on both branches, in
    // the failing one before the message waits for the user.
    if (Core().ZarvoAssayEngine_ReadFCSDatasetNoEvents(EngineHandle, h, 0) != 0)
    {
        Core().ZarvoAssayEngine_CloseFCSSession(EngineHandle, h, nullptr);
        Question(wrong, false);
        result = false;
    }
    else
        Core().ZarvoAssayEngine_CloseFCSSession(EngineHandle, h, nullptr);
    // Runs after a failed read too, so the form shows what the engine now holds.
    ShowInstrumentSettings();
    UpdateAnalysisControls();
    RedrawPlots(true);
    UpdateDisplays();
    SettingsAdjusted = false;
    UpdateControlStates();
    // Kept for code that asks later whether the settings came from a file; SettingsButtonClicked
    // resets it before each new choice.
    SettingsRetrieved = result;
    return result;
}

// Offers the settings choice until something was done or the user leaves. The answers 8, 9 and 10
// retrieve, adjust and save. A retrieve or save that fails or is cancelled shows the choice again,
// while any other answer closes it.
void TADAQFormBase::SettingsButtonClicked()
{
    SettingsRetrieved = false;
    TFormOwner owner(*this);
    for (;;)
    {
        TAZarvoSettings choice(owner, this);
        const int result = choice.AskSettingsChoice();
        if (result == 8)
        {
            if (BtnRetrieveSettingsClick())
            {
                // Retrieved settings lead straight into the same threshold step as adjusting by
                // hand, so the user can check them.
                ActionThresholdExecute(this);
                return;
            }
        }
        else if (result == 9)
        {
            ActionThresholdExecute(this);
            AddLogEntry(1, QStringLiteral("Adjust Settings button Clicked"));
            return;
        }
        else if (result == 10)
        {
            if (BtnSaveSettingsClick())
                return;
        }
        else
            return;
    }
}
