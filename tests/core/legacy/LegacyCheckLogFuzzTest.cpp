// The check history log's readers on mutated logs, under the address and undefined-behaviour sanitizers:
// every answer is a code or a value, never a fault, however the rows are cut, lengthened or garbled.
#include "legacy/engines/check/CZarvoCheckCSVFile.h"
#include "legacy/engines/orbanel/ZarvoOrbanelStepFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ZarvoLegacy::CZarvoCheckCSVFile;
using ZarvoLegacy::ZarvoCheckLayout;
using ZarvoLegacy::ZarvoCheckRun;

namespace
{
std::string ValidLog(int rows)
{
    ZarvoCheckRun run;
    run.date = "05-MAR-2005";
    run.lot = "L1";
    run.version = "2.5.1.3";
    run.time = "10:00:00";
    std::string text = ZarvoCheckLayout::Plain().GroupHeader() + "\r\n" + ZarvoCheckLayout::Plain().ColumnHeader() + "\r\n";
    for (int i = 0; i < rows; ++i)
        text += CZarvoCheckCSVFile::FormatRow(ZarvoCheckLayout::Plain(), run);
    return text;
}

std::string Mutate(std::string text, std::mt19937& random)
{
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits; ++e)
    {
        const size_t at = text.empty() ? 0 : random() % text.size();
        switch (random() % 6)
        {
        case 0: // a byte changed, separators and quotes likely
        {
            static const char picks[] = {',', '"', '=', '\r', '\n', '.', '-', '9', '\0', '\xff'};
            if (!text.empty())
                text[at] = picks[random() % sizeof picks];
            break;
        }
        case 1: // cut
            text.resize(at);
            break;
        case 2: // a column over 254 characters
            text.insert(at, std::string(300 + random() % 2000, char('0' + random() % 10)));
            break;
        case 3: // commas removed, rows under six fields
            for (size_t i = at; i < text.size() && i < at + 400; ++i)
                if (text[i] == ',')
                    text[i] = ' ';
            break;
        case 4: // a run of commas
            text.insert(at, std::string(random() % 100, ','));
            break;
        default: // numbers beyond every range
            text.insert(at, "99999999999999999999999999999999999.5e99");
            break;
        }
    }
    return text;
}

TEST(LegacyCheckLogFuzzTest, MutatedLogsGiveCodesNeverFaults)
{
    QTemporaryDir dir;
    std::mt19937 random(20261229);
    const QString path = dir.filePath("log.csv");
    const std::string valid = ValidLog(3);
    for (int round = 0; round < 600; ++round)
    {
        const std::string text = round < 3 ? std::string(round == 0 ? "" : round == 1 ? "\r\n" : ",,,,,") : Mutate(valid, random);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.data(), qint64(text.size()));
        }
        CZarvoCheckCSVFile log;
        ASSERT_EQ(log.OpenAndLoad(path.toStdString(), 2), 0);
        const int runs = log.GetNumRuns();
        for (int i = -1; i <= runs; ++i)
        {
            std::string date, lot, expiration;
            const int info = log.GetRunInfo(i, date, lot);
            EXPECT_EQ(info, i >= 0 && i < runs ? 0 : 6);
            ZarvoCheckRunStatistics plain{};
            ZarvoCheckQuarnelRunStatistics third{};
            EXPECT_EQ(log.GetRunStatistics(i, plain, expiration), info);
            EXPECT_EQ(log.GetQuarnelRunStatistics(i, third, expiration), info);
            EXPECT_LE(expiration.size(), size_t(CZarvoCheckCSVFile::kMaxColumnText));
        }
        const float version = log.GetLogVersion();
        (void)version;
        const QString copy = dir.filePath("copy" + QString::number(round) + ".csv");
        const int copied = log.Copy(copy.toStdString());
        EXPECT_EQ(copied, text.empty() ? 1 : 0);
        EXPECT_EQ(log.Copy(copy.toStdString()), 1); // never over an existing file
        QFile::remove(copy);
    }
}
// One third-PMT history line, mutated: the record is always filled whole (from the line's columns or 0) and
// the date text never holds more than a column. The line is copied into a block of its own length, so that a
// read past its end is the sanitizer's to see.
TEST(LegacyCheckLogFuzzTest, MutatedQuarnelLinesFillTheRecordAndStayInsideTheLine)
{
    ZarvoCheckRun run;
    run.date = "05-MAR-2005";
    run.lot = "L1";
    run.expiration = "2027-01-31";
    run.version = "2.5.1.3";
    run.time = "10:00:00";
    run.gain = 4;
    for (int v = 0; v < 3; ++v)
        run.voltage[v] = 500 + v;
    std::string valid = CZarvoCheckCSVFile::FormatRow(ZarvoCheckLayout::ThirdPmt(), run);
    valid.resize(valid.find_last_not_of(" \r\n") + 1);
    std::mt19937 random(31220);
    for (int round = 0; round < 100000; ++round)
    {
        std::string mutated = round == 0 ? std::string() : Mutate(valid, random);
        if (const size_t end = mutated.find_first_of("\r\n"); end != std::string::npos)
            mutated.resize(end); // a run is one line
        const std::string line(mutated.data(), mutated.size()); // a heap block of just the line and its end
        ZarvoCheckQuarnelRunStatistics record;
        std::memset(&record, 0x7f, sizeof record);
        std::string expiration = "old";
        CZarvoCheckCSVFile::ReadQuarnelRow(line, record, expiration);
        EXPECT_LE(expiration.size(), size_t(CZarvoCheckCSVFile::kMaxColumnText));
        if (line.empty())
        {
            const ZarvoCheckQuarnelRunStatistics zero{};
            EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
        }
        if (HasFailure())
            FAIL() << "round " << round << ": " << line;
    }
}

// Step files of every length up to 24 bytes and random content, some without write bits: four values in file
// order exactly when the first 16 bytes are there, else all four -1.
TEST(LegacyCheckLogFuzzTest, MutatedStepFilesGiveFourValuesOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("empty"));
    const std::string path = dir.filePath("OrbanelProtocol.ZRV").toStdString();
    const std::string empty = dir.filePath("empty/OrbanelProtocol.ZRV").toStdString();
    // One descriptor rewritten in place each round, the reader opening the file afresh every time. It is never
    // cut to nothing: the file system would write it out on every close then; the empty file is another one.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const int emptyFd = ::open(empty.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_GE(emptyFd, 0);
    std::mt19937 random(3122016);
    for (int round = 0; round < 100000; ++round)
    {
        unsigned char bytes[24];
        const int size = int(random() % 25);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random());
        const bool readOnly = random() % 8 == 0;
        if (size > 0)
        {
            ASSERT_EQ(::pwrite(fd, bytes, size_t(size), 0), ssize_t(size));
            ASSERT_EQ(::ftruncate(fd, size), 0);
        }
        ASSERT_EQ(::fchmod(size > 0 ? fd : emptyFd, readOnly ? 0400 : 0600), 0);
        int values[4] = {7, 7, 7, 7};
        const int result = ZarvoLegacy::ReadOrbanelStepFile(size > 0 ? path : empty, values);
        int expected[4] = {-1, -1, -1, -1};
        if (size >= 16)
            for (int i = 0; i < 4; ++i)
            {
                uint32_t v = 0;
                for (int b = 3; b >= 0; --b)
                    v = (v << 8) | bytes[4 * i + b];
                std::memcpy(&expected[i], &v, sizeof v);
            }
        ASSERT_EQ(result, size >= 16 ? 0 : 1) << "round " << round << ", " << size << " bytes";
        ASSERT_EQ(std::memcmp(values, expected, sizeof values), 0) << "round " << round;
    }
    ::close(fd);
    ::close(emptyFd);
    int values[4] = {7, 7, 7, 7};
    QFile::remove(QString::fromStdString(path));
    EXPECT_EQ(ZarvoLegacy::ReadOrbanelStepFile(path, values), 1); // no file
    EXPECT_EQ(values[0], -1);
}
} // namespace
