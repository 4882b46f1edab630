// ZarvoExcelUtil's choice of template: the assay and version tables in their order, the headers the suite's
// legacy engines write, and header lines of any length.
#include "CZarvoExcelUtilDoc.h"
#include "ExcelUtilHeaders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Feeds header text to CZarvoExcelUtilDoc through in-memory buffers and compares the answers with
// expected rows. A header yields an assay code and a version code; each becomes a three-character
// part, and the two joined, release first, name a template. The table tests check each step by
// itself, then the long-line tests repeat the search with the marker at awkward offsets. The last
// test works on real files in a temporary folder, where ChooseTemplate gives either a path or an
// error text.
int assayOf(const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return CZarvoExcelUtilDoc::ReadAssayType(buffer);
}

// Opens its own buffer on the bytes, so the search starts at the first line wherever the assay
// search stopped.
int versionOf(const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return CZarvoExcelUtilDoc::ReadSoftwareVersion(buffer);
}

QString templateNameOf(const QByteArray& text)
{
    const int assay = assayOf(text);
    // Both 0 (no known name) and -1 (unreadable) give an empty name. The version needs no such
    // check, since code 0 still maps to R21: MARLO without a version line gives "R21MRL".
    if (assay <= 0)
        return {};
    return CZarvoExcelUtilDoc::ReleaseCode(versionOf(text)) + CZarvoExcelUtilDoc::TemplateCode(assay);
}

// A failed ASSERT leaves only this helper, so the calling test runs on without the file. The
// content is flushed when the QFile goes out of scope, before the caller reads the path.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}
} // namespace

TEST(ExcelUtilTables, EveryAssayRowInItsOrder)
{
    struct Case
    {
        const char* line;
        int code;
        const char* templateCode;
    };
    // Each name is preceded by the rows it must not reach: "FerrowinRCS" also holds "Ferrowin", "Solvane ZOD"
    // and "SolvaneZOD" also hold "Solvane".
    const Case cases[] = {
        {"Software Name - FerrowinRCS", 7, "RCS"},
        {"Software Name - Ferrowin", 1, "FRW"},
        {" Software Name - Ferrowin for ZarvoLink Automation Server", 1, "FRW"},
        {"Software Name - Tramo", 2, "TRM"},
        {"Software Name - Solvane ZOD", 8, "ZOD"},
        {"Software Name - SolvaneZOD", 8, "ZOD"},
        {"Software Name - Solvane", 3, "SLV"},
        {"Software Name - Solvane Plus", 3, "SLV"},
        {"Software Name - MultiDrevane", 4, "DRV"},
        {" Software Name - MARLO", 5, "MRL"},
        {"Software Name - Orbanel", 6, "ORB"},
        {"Software Name - Halbrin4", 9, "HBX"},
        // No match.
        {"Software Name - Merivolta", 0, ""},
        {"Software Name - marlo", 0, ""},
        {"Software Name -MARLO", 0, ""},
        {"Software Name: Quorla", 0, ""},
    };
    for (const Case& c : cases)
    {
        // The line under test stands second, so the search has to pass over a line without the
        // marker first.
        const QByteArray text =
            QByteArray("Instrument Serial Number - 0042\r\n") + c.line + "\r\nVersion Number - 2.6\r\n";
        EXPECT_EQ(assayOf(text), c.code) << c.line;
        EXPECT_EQ(CZarvoExcelUtilDoc::TemplateCode(c.code).toStdString(), c.templateCode) << c.line;
    }
}

TEST(ExcelUtilTables, EveryVersionRowInItsOrder)
{
    struct Case
    {
        const char* line;
        int code;
        const char* releaseCode;
    };
    // Codes 2 and 3 share R21, so the release part alone cannot tell 2.1 from 2.5; the code check
    // does. An unlisted version such as 3.0 gets code 0 and falls back to R21.
    const Case cases[] = {
        {"Version Number - 2.0.3", 1, "R20"},    {"Version Number - 2.1.4", 2, "R21"},
        {" Version Number - 2.5.0.1", 3, "R21"}, {"Version Number - 2.6.0.0", 4, "R26"},
        {"Version Number - 2.2.0.4", 5, "R22"},  {"Version Number - 3.0.1.2", 0, "R21"},
        {"Version Number - ", 0, "R21"},
    };
    for (const Case& c : cases)
    {
        const QByteArray text =
            QByteArray("Instrument Serial Number - 0042\r\nSoftware Name - MARLO\r\n") + c.line + "\r\n";
        EXPECT_EQ(versionOf(text), c.code) << c.line;
        EXPECT_EQ(CZarvoExcelUtilDoc::ReleaseCode(c.code).toStdString(), c.releaseCode) << c.line;
    }
    // No version line at all: the R21 templates, as for 2.5.
    EXPECT_EQ(versionOf("Instrument Serial Number - 0042\r\n Software Name - MARLO\r\n\r\n 1, A1,\r\n"), 0);
}

TEST(ExcelUtilTables, HeadersOfTheLegacyEngines)
{
    for (const ExcelUtilHeader& header : kLegacyHeaders)
        EXPECT_EQ(templateNameOf(header.text).toStdString(), header.templateName) << header.writer;
}

TEST(ExcelUtilTables, TheFirstLineHoldingTheMarkerDecides)
{
    // The marker with nothing after it settles the answer as 0; the search must not go on to the
    // MARLO line.
    EXPECT_EQ(assayOf("Software Name - \r\nSoftware Name - MARLO\r\n"), 0);
    EXPECT_EQ(versionOf("Software Name - MARLO\r\nVersion Number - \r\nVersion Number - 2.6\r\n"), 0);
    // The line ends where "\n" is: a lone "\r" does not end it, and the last line needs no line end.
    EXPECT_EQ(assayOf("Serial - 1\rSoftware Name - Tramo"), 2);
    // The explicit length keeps the zero byte and what follows it: 16 for the marker, 1, 5 for the
    // name and 2 for the line end make 24. A zero byte between marker and name spoils the match;
    // in the next check, zero bytes around them do not.
    EXPECT_EQ(assayOf(QByteArray("Software Name - \0Tramo\r\n", 24)), 0);
    EXPECT_EQ(assayOf(QByteArray("\0\xff Software Name - Tramo\0\r\n", 27)), 2);
}

TEST(ExcelUtilTables, NamesAreFoundAnywhereInALongLine)
{
    // Read in pieces of 63 characters, this line would be cut inside the name.
    const QByteArray oneLine =
        "Date - 05-MAR-2005, Instrument Serial Number - 0123456789, Software Name - FerrowinRCS, "
        "Version Number - 2.6.0.0\r\n";
    // Guards the premise of the test: the marker starts at offset 59 and the name at 75, on either
    // side of 63. An edit to the text that moves them fails here.
    ASSERT_GT(oneLine.indexOf("FerrowinRCS"), 63);
    ASSERT_LT(oneLine.indexOf("Software Name"), 63);
    EXPECT_EQ(assayOf(oneLine), 7);
    EXPECT_EQ(versionOf(oneLine), 4);

    // However long the line, and wherever the reading blocks end within it or within its name.
    for (int padding : {65536 - 40, 65536 - 28, 65536 - 27, 65536 - 16, 65536 - 11, 65536 - 1, 65536,
                        131072 - 20, 10 * 1024 * 1024})
    {
        // Marker and name take 27 bytes, so the paddings move offset 65536 through them: with
        // 65536 - 27 the name ends exactly there, with - 16 it begins there, with - 11 the marker
        // is split. 131072 - 20 splits the name after four letters at the next multiple.
        const QByteArray line =
            QByteArray(padding, 'x') + "Software Name - FerrowinRCS, Version Number - 2.2";
        EXPECT_EQ(assayOf(line), 7) << padding;
        EXPECT_EQ(versionOf(line + "\r\n"), 5) << padding;
        // A marker that ends one long line must not join a name on the next.
        EXPECT_EQ(assayOf(QByteArray(padding, 'x') + "Software Name -\nSoftware Name - Tramo\n"), 0)
            << padding;
        // A name broken by a line end is no match, and Orbanel on the third line must not be taken
        // instead.
        EXPECT_EQ(assayOf(QByteArray(padding, 'x') + "Software Name - Tra\nmo\nSoftware Name - Orbanel\n"), 0)
            << padding;
    }
}

TEST(ExcelUtilTables, AnUnreadableDeviceIsNoAnswer)
{
    // Never opened, so the answer is -1, kept apart from 0 for a readable file without a known
    // name.
    QFile closed(QStringLiteral("/nonexistent/x.csv"));
    EXPECT_EQ(CZarvoExcelUtilDoc::ReadAssayType(closed), -1);
}

TEST(ExcelUtilChoice, TemplatePathOrTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString templates = dir.filePath(QStringLiteral("Templates"));
    ASSERT_TRUE(QDir().mkpath(templates));
    // The only template in the folder, so a recognised file that needs another one runs into the
    // "template not found" case.
    writeFile(templates + "/R21MRL.xls", "template");

    const QString marlo = QStringLiteral(ZARVO_SOURCE_DIR "/tests/excel_util/data/marlo25.csv");
    const CZarvoExcelUtilDoc::Choice chosen = CZarvoExcelUtilDoc::ChooseTemplate(marlo, templates);
    EXPECT_EQ(chosen.error.toStdString(), "");
    EXPECT_EQ(chosen.templatePath, templates + "/R21MRL.xls");
    EXPECT_EQ(chosen.csvPath, QFileInfo(marlo).absoluteFilePath());

    // A relative path is made absolute against the working folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(ZARVO_SOURCE_DIR "/tests")));
    EXPECT_EQ(
        CZarvoExcelUtilDoc::ChooseTemplate(QStringLiteral("excel_util/data/marlo25.csv"), templates).csvPath,
        QStringLiteral(ZARVO_SOURCE_DIR "/tests/excel_util/data/marlo25.csv"));
    // The working folder belongs to the whole process; put back so that later tests resolve
    // relative paths as before.
    QDir::setCurrent(previous);

    // Tramo with 2.6 gives R26 and TRM, a valid choice for which no template was written.
    writeFile(dir.filePath("tramo.csv"),
              "Date - 05-MAR-2005\r\nSoftware Name - Tramo\r\nVersion Number - 2.6\r\n");
    writeFile(dir.filePath("nameless.csv"), "Instrument Serial Number - 1\r\nVersion Number - 2.6\r\n");
    struct Case
    {
        QString csv;
        QString error;
    };
    // The last path is never created, yet its error is about the line end and not a missing file,
    // so that check must come before the one for existence. /dev/zero has no end and has to be
    // refused before any reading.
    const Case cases[] = {
        {dir.filePath("tramo.csv"), "template not found: " + templates + "/R26TRM.xls"},
        {dir.filePath("nameless.csv"), "no known software name in " + dir.filePath("nameless.csv")},
        {dir.filePath("absent.csv"), "cannot read " + dir.filePath("absent.csv") + ": no such file"},
        {templates, "cannot read " + templates + ": not a regular file"},
        {QStringLiteral("/dev/zero"), QStringLiteral("cannot read /dev/zero: not a regular file")},
        {dir.filePath("two\nlines.csv"),
         "cannot hand over " + dir.filePath("two\nlines.csv") + ": its path holds a line end"},
    };
    for (const Case& c : cases)
    {
        const CZarvoExcelUtilDoc::Choice choice = CZarvoExcelUtilDoc::ChooseTemplate(c.csv, templates);
        EXPECT_EQ(choice.error.toStdString(), c.error.toStdString());
        // The path stays empty even where a template name had been worked out, as for tramo.csv.
        EXPECT_TRUE(choice.templatePath.isEmpty()) << c.csv.toStdString();
    }
}
