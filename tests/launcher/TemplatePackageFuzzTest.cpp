// Mutated packages and server texts, with the sanitizers: an install either succeeds with the offered
// version or leaves "templates" byte for byte as it was.
#include "TTemplatePackage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

namespace
{
QByteArray makePackage()
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    const QList<QPair<QString, QByteArray>> entries = {
        {"a.zst", QByteArray(3000, 'a')}, {"dir/b.zst", "bbbb"}, {"version.txt", "VERS 1.0.0.2\n"}};
    for (const auto& entry : entries)
    {
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first));
        file.write(entry.second);
        file.close();
    }
    // Closing writes the zip's central directory into the buffer, so the data is complete only
    // after this call.
    archive.close();
    return data;
}

// Maps the name of each direct entry to its content. Folders are recorded by a marker alone, so a
// new or missing folder shows but a change inside one does not. Hidden entries are listed too, so
// a leftover dot file counts as a difference.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    {
        QFile file(info.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), info.isDir() ? QByteArray("<dir>") : file.readAll());
    }
    return files;
}

void prepare(const QString& templates)
{
    QDir(templates).removeRecursively();
    QDir().mkpath(templates);
    for (const auto& [name, body] : {std::pair{"version.txt", "VERS 1.0.0.1\n"}, std::pair{"mine.zst", "own"}})
    {
        QFile file(QDir(templates).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(body);
    }
}

TEST(launcher_template_package_fuzz, MutatedPackagesInstallWhollyOrNotAtAll)
{
    QTemporaryDir root;
    const QString templates = root.filePath("templates");
    const QByteArray good = makePackage();
    QRandomGenerator random(20261219);
    int installed = 0;
    for (int round = 0; round < 400; ++round)
    {
        QByteArray body = good;
        const int edits = 1 + int(random.bounded(6));
        for (int e = 0; e < edits && !body.isEmpty(); ++e)
        {
            const int at = int(random.bounded(body.size()));
            switch (random.bounded(4))
            {
            case 0: body[at] = char(random.bounded(256)); break;
            case 1: body.truncate(at); break;
            // An inserted byte shifts all that follows, so the offsets stored in the zip no longer
            // point at their entries.
            case 2: body.insert(at, char(random.bounded(256))); break;
            default: body[at] = char(0xFF); break;
            }
        }
        prepare(templates);
        // The snapshot must follow the reset and precede the install, since a refused package is
        // measured against it.
        const auto before = snapshot(templates);
        const TemplatePackage::Result result =
            TemplatePackage::installData(body, "ZarvoTemplates_1002.zip", templates, "1.0.0.2");
        EXPECT_FALSE(QFileInfo::exists(templates + ".staging"));
        // Some edits may still leave an installable package, so success is allowed, but then the
        // version must be the offered one and the user's own template must still be there.
        if (result.ok)
        {
            ++installed;
            EXPECT_EQ(result.version, "1.0.0.2");
            EXPECT_TRUE(QFileInfo::exists(templates + "/mine.zst"));
        }
        else
        {
            EXPECT_FALSE(result.error.isEmpty());
            ASSERT_EQ(snapshot(templates), before) << "round " << round << ": " << result.error.toStdString();
        }
        // Nothing lands outside the templates folder.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"templates"}));
    }
    // The count goes into the test report only; no number of successful installs is demanded.
    RecordProperty("installed", installed);
}

TEST(launcher_template_package_fuzz, ServerTextsAndNamesStayBounded)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round)
    {
        QByteArray text(int(random.bounded(9000)), '\0');
        for (char& c : text)
            c = char(random.bounded(256));
        // About half the texts get the prefix, so that random bytes also reach the code that reads
        // what follows "VERS ".
        if (random.bounded(2) == 0)
            text.prepend("VERS ");
        const QString version = TemplatePackage::versionFromText(text);
        EXPECT_LE(version.size(), TemplatePackage::kMaxTextBytes);
        (void)TemplatePackage::parseVersion(version);
        const QString name = TemplatePackage::bareName(QString::fromUtf8(text));
        // An empty name passes. What may not come out is a separator or a name that is just "." or
        // "..", as either could lead to another folder.
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name == ".." || name == ".");
    }
}
} // namespace
