#include "CZarvoExcelUtilDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
constexpr QByteArrayView kSoftwareNameMarker = "Software Name -";
constexpr QByteArrayView kVersionMarker = "Version Number -";

// The longer names come before the names they begin with. "SolvaneZOD" is how the 3.0 plate expression
// engines spell their name: it belongs with "Solvane ZOD", not with the "Solvane" it would otherwise reach.
const std::array<CZarvoExcelUtilDoc::AssayRow, 10> kAssays{{
    {"Software Name - FerrowinRCS", 7, "RCS"},
    {"Software Name - Ferrowin", 1, "FRW"},
    {"Software Name - Tramo", 2, "TRM"},
    {"Software Name - Solvane ZOD", 8, "ZOD"},
    {"Software Name - SolvaneZOD", 8, "ZOD"},
    {"Software Name - Solvane", 3, "SLV"},
    {"Software Name - MultiDrevane", 4, "DRV"},
    {"Software Name - MARLO", 5, "MRL"},
    {"Software Name - Orbanel", 6, "ORB"},
    {"Software Name - Halbrin4", 9, "HBX"},
}};

// 2.5 and unknown versions share the R21 templates: there is no R25.
const std::array<CZarvoExcelUtilDoc::VersionRow, 5> kVersions{{
    {"Version Number - 2.0", 1, "R20"},
    {"Version Number - 2.1", 2, "R21"},
    {"Version Number - 2.5", 3, "R21"},
    {"Version Number - 2.6", 4, "R26"},
    {"Version Number - 2.2", 5, "R22"},
}};

const QString kNoSpreadsheet = u"no spreadsheet program found; set ZARVO_SPREADSHEET_CMD"_s;

// The row of the first text that the first line holding `marker` contains; -1 for none, -2 when the
// read fails. A line is taken whole however long it is (a name never falls between two pieces), yet read
// in blocks: of a line's text only the last bytes that could begin a match are kept for the next block.
int firstLineMatch(QIODevice& in, QByteArrayView marker, std::span<const QByteArrayView> texts)
{
    qsizetype longest = marker.size();
    for (QByteArrayView text : texts)
        longest = std::max(longest, text.size());
    const qsizetype carry = longest - 1;

    std::vector<char> found(texts.size(), 0);
    bool holdsMarker = false;
    const auto answer = [&]() -> int
    {
        const auto it = std::find(found.begin(), found.end(), 1);
        return it == found.end() ? -1 : int(it - found.begin());
    };
    QByteArray window;
    const auto scan = [&]()
    {
        holdsMarker = holdsMarker || window.contains(marker);
        for (std::size_t i = 0; i < texts.size(); ++i)
            found[i] = found[i] || window.contains(texts[i]);
    };

    std::vector<char> block(64 * 1024);
    for (;;)
    {
        const qint64 n = in.read(block.data(), qint64(block.size()));
        if (n < 0)
            return -2;
        if (n == 0)
            break;
        const char* const begin = block.data();
        const char* const end = begin + n;
        const char* pos = begin;
        while (pos < end)
        {
            const char* const lineEnd =
                static_cast<const char*>(std::memchr(pos, '\n', std::size_t(end - pos)));
            window.append(pos, (lineEnd ? lineEnd : end) - pos);
            scan();
            if (!lineEnd)
            {
                if (window.size() > carry)
                    window.remove(0, window.size() - carry);
                break;
            }
            if (holdsMarker)
                return answer();
            window.clear();
            std::fill(found.begin(), found.end(), 0);
            pos = lineEnd + 1;
        }
    }
    return holdsMarker ? answer() : -1;
}

template <typename Row, std::size_t N>
int readCode(QIODevice& csv, QByteArrayView marker, const std::array<Row, N>& table)
{
    std::array<QByteArrayView, N> texts;
    std::transform(table.begin(), table.end(), texts.begin(), [](const Row& row) { return row.text; });
    const int row = firstLineMatch(csv, marker, texts);
    if (row == -2)
        return -1;
    return row < 0 ? 0 : table[std::size_t(row)].code;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(u"/proc/self/exe"_s).canonicalFilePath().section(u'/', 0, -2);
}

// A program word with a slash names a file (relative to the working folder); one without is looked up
// on the PATH. Empty when it cannot be run.
QString executable(const QString& word)
{
    if (word.isEmpty())
        return {};
    if (!word.contains(u'/'))
        return QStandardPaths::findExecutable(word);
    const QFileInfo info(word);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

const std::array<CZarvoExcelUtilDoc::AssayRow, 10>& CZarvoExcelUtilDoc::AssayTable()
{
    return kAssays;
}

const std::array<CZarvoExcelUtilDoc::VersionRow, 5>& CZarvoExcelUtilDoc::VersionTable()
{
    return kVersions;
}

int CZarvoExcelUtilDoc::ReadAssayType(QIODevice& csv)
{
    return readCode(csv, kSoftwareNameMarker, kAssays);
}

int CZarvoExcelUtilDoc::ReadSoftwareVersion(QIODevice& csv)
{
    return readCode(csv, kVersionMarker, kVersions);
}

QString CZarvoExcelUtilDoc::TemplateCode(int assay)
{
    for (const AssayRow& row : kAssays)
        if (row.code == assay)
            return QString::fromLatin1(row.templateCode);
    return {};
}

QString CZarvoExcelUtilDoc::ReleaseCode(int version)
{
    for (const VersionRow& row : kVersions)
        if (row.code == version)
            return QString::fromLatin1(row.releaseCode);
    return u"R21"_s;
}

QString CZarvoExcelUtilDoc::TemplateFolder()
{
    // As for every folder beside a program, ZARVO_ROOT moves it.
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    return QDir::cleanPath(QDir(root.isEmpty() ? programFolder() : root).absolutePath() + u"/Templates"_s);
}

QString CZarvoExcelUtilDoc::TemplatePath(const QString& folder, int assay, int version)
{
    return folder + u'/' + ReleaseCode(version) + TemplateCode(assay) + u".xls"_s;
}

QString CZarvoExcelUtilDoc::TransferFilePath()
{
    // Empty when TMPDIR names no folder: Qt then answers an empty folder, which must not become "/".
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? QString() : folder + u"/ZarvoExcelXfer.txt"_s;
}

CZarvoExcelUtilDoc::Choice CZarvoExcelUtilDoc::ChooseTemplate(const QString& csvPath,
                                                              const QString& templateFolder)
{
    Choice choice;
    choice.csvPath = QFileInfo(csvPath).absoluteFilePath();
    // The transfer file holds one line: a path with a line end in it would hand over another file.
    if (choice.csvPath.contains(u'\n') || choice.csvPath.contains(u'\r'))
    {
        choice.error = u"cannot hand over %1: its path holds a line end"_s.arg(choice.csvPath);
        return choice;
    }
    // Only a regular file: a device or a pipe could be read for ever.
    if (!QFileInfo(choice.csvPath).isFile())
    {
        choice.error = QFileInfo::exists(choice.csvPath)
                           ? u"cannot read %1: not a regular file"_s.arg(choice.csvPath)
                           : u"cannot read %1: no such file"_s.arg(choice.csvPath);
        return choice;
    }
    QFile csv(choice.csvPath);
    const bool opened = csv.open(QIODevice::ReadOnly);
    const int assay = opened ? ReadAssayType(csv) : -1;
    const int version = assay > 0 && csv.seek(0) ? ReadSoftwareVersion(csv) : -1;
    if (assay < 0 || (assay > 0 && version < 0))
    {
        choice.error = u"cannot read %1: %2"_s.arg(choice.csvPath, csv.errorString());
        return choice;
    }
    if (assay == 0)
    {
        choice.error = u"no known software name in %1"_s.arg(choice.csvPath);
        return choice;
    }
    const QString path = TemplatePath(templateFolder, assay, version);
    QFile templ(path);
    if (!QFileInfo(path).isFile())
        choice.error = u"template not found: %1"_s.arg(path);
    else if (!templ.open(QIODevice::ReadOnly))
        choice.error = u"cannot read the template %1: %2"_s.arg(path, templ.errorString());
    else
        choice.templatePath = path;
    return choice;
}

CZarvoExcelUtilDoc::Command CZarvoExcelUtilDoc::SpreadsheetCommand()
{
    Command command;
    const QString configured = qEnvironmentVariable("ZARVO_SPREADSHEET_CMD").trimmed();
    if (!configured.isEmpty())
    {
        // Split as a shell would split words, but no shell ever sees it.
        QStringList words = QProcess::splitCommand(configured);
        const QString word = words.isEmpty() ? QString() : words.takeFirst();
        command.program = executable(word);
        command.arguments = words;
        if (command.program.isEmpty())
            command.error = kNoSpreadsheet + u" (\"%1\" cannot be run)"_s.arg(word);
        return command;
    }
    for (const QString& name : {u"soffice"_s, u"libreoffice"_s})
    {
        command.program = QStandardPaths::findExecutable(name);
        if (!command.program.isEmpty())
            return command;
    }
    command.error = kNoSpreadsheet;
    return command;
}

QString CZarvoExcelUtilDoc::WriteTransferFile(const QString& path, const QByteArray& content)
{
    // The name is fixed and its folder shared: whatever another user left there (a link towards one of our
    // files) must be replaced, never written through. So the content goes into a new file of our own,
    // created exclusively beside it, which rename() then puts in its place.
    const QByteArray target = QFile::encodeName(path);
    QByteArray fresh;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        fresh = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return u"cannot write the transfer file %1: %2"_s.arg(path, systemError(errno));

    int error = 0;
    for (qsizetype done = 0; done < content.size() && !error;)
    {
        const ssize_t n = ::write(fd, content.constData() + done, std::size_t(content.size() - done));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += n;
    }
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(fresh.constData(), target.constData()) != 0)
        error = errno;
    if (error)
    {
        ::unlink(fresh.constData());
        return u"cannot write the transfer file %1: %2"_s.arg(path, systemError(error));
    }
    return {};
}

QString CZarvoExcelUtilDoc::OpenInSpreadsheet(const QString& csvPath)
{
    const Choice choice = ChooseTemplate(csvPath, TemplateFolder());
    if (!choice.error.isEmpty())
        return choice.error;
    const Command command = SpreadsheetCommand();
    if (!command.error.isEmpty())
        return command.error;

    const QString transfer = TransferFilePath();
    if (transfer.isEmpty())
        return u"cannot write the transfer file: the temporary folder %1 does not exist"_s.arg(
            qEnvironmentVariable("TMPDIR"));
    const QString written = WriteTransferFile(transfer, QFile::encodeName(choice.csvPath) + '\n');
    if (!written.isEmpty())
        return written;

    // Detached: the spreadsheet outlives the utility, which never waits for it.
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments + QStringList{choice.templatePath});
    if (!process.startDetached())
    {
        // Nothing will read the transfer file now.
        QFile::remove(transfer);
        return u"cannot start %1: %2"_s.arg(command.program, process.errorString());
    }
    return {};
}
