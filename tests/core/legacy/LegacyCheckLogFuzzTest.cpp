// The check history log's readers on mutated logs, under the address and undefined-behaviour sanitizers:
// every answer is a code or a value, never a fault, however the rows are cut, lengthened or garbled.
#include "legacy/engines/check/CZarvoCheckCSVFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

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
} // namespace
