// The main program's worklist readers: the same bytes as its XML, its CSV and the binary file.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzWorklistSeeds.h"

#include "model/TTrovlaneWorklist.h"

#include <QFile>

namespace
{
// Writes a small worklist through the given member function and returns the file's bytes, which
// gives the XML and CSV readers well-formed seeds; each input then goes to all three readers,
// whatever format it resembles.
QByteArray Written(int (TTrovlaneWorklist::*write)(const QString&), const QString& suffix)
{
    TTrovlaneWorklist worklist;
    worklist.newTray(0, 16);
    worklist.setAcquire(0, 0, true);
    worklist.setAcquire(7, 11, true);
    const QString path = ZarvoFuzz::OutputFolder() + QStringLiteral("/seed") + suffix;
    // A failed write gives empty bytes, and the caller still stores them as a seed.
    if ((worklist.*write)(path) != 0)
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

void ZarvoFuzzSeeds()
{
    ZarvoFuzz::WriteSeed(QStringLiteral("worklist.xml"), Written(&TTrovlaneWorklist::writeXml, ".xml"));
    ZarvoFuzz::WriteSeed(QStringLiteral("worklist.csv"), Written(&TTrovlaneWorklist::writeCsv, ".csv"));
    WriteWorklistSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const struct
    {
        int (TTrovlaneWorklist::*read)(const QString&);
        const char* suffix;
    } readers[] = {{&TTrovlaneWorklist::readXml, ".xml"},
                   {&TTrovlaneWorklist::readCsv, ".csv"},
                   {&TTrovlaneWorklist::readBinary, ".zwl"}};
    for (const auto& reader : readers)
    {
        // A new worklist for each reader, so nothing one format left behind affects the next.
        TTrovlaneWorklist worklist;
        (worklist.*reader.read)(ZarvoFuzz::InputFile(data, size, QLatin1String(reader.suffix)));
    }
}
