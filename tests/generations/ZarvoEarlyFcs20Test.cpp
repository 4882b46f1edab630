// The early FCS 2.0 export: its integer classes, sample number and file, against an independent check.
#include "generations/early/CZarvoEventRepositoryEarly.h"
#include "generations/early/ZarvoEarlyFcs20.h"

#include "base/ZarvoGeneration.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordWriter.h"

#include "EarlyTestDrivers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A session-like file of one data set: $NEXTDATA, the sample's keywords, then the events of FS-P, FL1-PL
// and FS-A.
void WriteSource(const QString& path, const std::vector<std::pair<QByteArray, QString>>& keywords,
                 const std::vector<std::vector<float>>& rows)
{
    CZarvoEventRepositoryEarly r(false);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
    // missing or partial file.
    ASSERT_EQ(r.Create(3, false), 0);
    r.SetParameterName(0, "Forward Scatter", "FS-P", false, false);
    r.SetParameterName(1, "Green Fluorescence", "FL1-PL", false, false);
    r.SetParameterName(2, "Forward Scatter Area", "FS-A", false, false);
    for (const auto& values : rows)
    {
        // CreateEventA points row at the new event's values. The copy has no bounds check, so each
        // entry of rows must hold no more than the three values created above.
        float* row = nullptr;
        ASSERT_EQ(r.CreateEventA(row), 0);
        std::copy(values.begin(), values.end(), row);
    }
    // $NEXTDATA has to come first, ahead of the caller's keywords.
    std::vector<std::pair<QByteArray, QString>> pairs = {{"$NEXTDATA", "         0"}};
    pairs.insert(pairs.end(), keywords.begin(), keywords.end());
    ASSERT_EQ(early_test::WriteEventsDataset(path, r, pairs), 0);
}

// Returns the export's own code, or -1 when the source cannot be opened, a value that the tests do
// not expect from the export itself. A leaveOut of -1 names no parameter.
int Export(const QString& source, const QString& base, int leaveOut = -1)
{
    CZarvoFCSFile file;
    if (file.Open(source, ZarvoRead) != 0)
        return -1;
    return file.ExportFCS20(0, base, leaveOut);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller that
// needs the file has to check for that.
QByteArray Bytes(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
} // namespace

TEST(Fcs20Early, TheGenerationGivesItsOwnForm)
{
    // Compares addresses: the generation must hand out the very object that Form() returns, not an
    // equal one.
    EXPECT_EQ(ZarvoGeneration().GetFcs20Form(), &ZarvoEarlyFcs20::Form());
}

TEST(Fcs20Early, ValuesAreScaledByTheLastLettersOfTheirNames)
{
    const struct
    {
        // A name ending in -P is divided by 4 (4095 / 4 = 1023.75). One ending in -PL or -L is
        // multiplied by 255.75, which takes 4.0 to 1023 and 2.5 to 639.375. Areas, widths and the
        // -HLin and -HLog names pass unchanged, negative values included.
        const char* name;
        double value;
        double scaled;
    } cases[] = {
        {"FS-P", 4095.0, 1023.75}, {"FL1-PL", 4.0, 1023.0}, {"FL1-PL", 2.5, 639.375}, {"FL2-L", 1.0, 255.75},
        {"FS-A", 70000.0, 70000.0}, {"FS-W", -3.5, -3.5},   {"FSC-HLin", 8.0, 8.0},  {"FL1-HLog", 2.0, 2.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZarvoEarlyFcs20::Scale(c.name, c.value), c.scaled) << c.name;
}

TEST(Fcs20Early, TheSampleNumberComesFromTheCounterOnlyForFennoxar20)
{
    const QString fennoxar = "Zarvo Tivan(tm), Fennoxar 2.0.1";
    const QString other = "Zarvo Tivan(tm), Fennoxar 1.9";
    const QString counter = "12";
    const QString smno = " 7";
    // Counter and $SMNO differ, 12 against 7, so the result shows which one was used.
    EXPECT_EQ(ZarvoEarlyFcs20::SampleNumber(&fennoxar, &counter, &smno), 12);
    EXPECT_EQ(ZarvoEarlyFcs20::SampleNumber(&other, &counter, &smno), 7);
    EXPECT_EQ(ZarvoEarlyFcs20::SampleNumber(nullptr, &counter, &smno), 7);
    // There is no falling back: a Fennoxar 2.0 data set without a counter gives 0, even though
    // $SMNO holds 7.
    EXPECT_EQ(ZarvoEarlyFcs20::SampleNumber(&fennoxar, nullptr, &smno), 0);
    EXPECT_EQ(ZarvoEarlyFcs20::SampleNumber(&other, &counter, nullptr), 0);
}

// The legacy library's export names its files by the same rule: the value's leading decimal integer.
TEST(Fcs20Early, TheSampleNumberIsTheValuesLeadingInteger)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. Text without a leading number gives 0, and a number too large for an int stops at
    // 2147483647.
    const struct
    {
        const char* value;
        int number;
    } cases[] = {{"7", 7},   {" 7", 7},   {"7abc", 7}, {"", 0},    {"abc", 0},
                 {"-3", -3}, {"+12", 12}, {"  0042 x", 42}, {"99999999999", 2147483647}};
    for (const auto& c : cases)
    {
        const QString smno = QString::fromLatin1(c.value);
        EXPECT_EQ(ZarvoEarlyFcs20::SampleNumber(nullptr, nullptr, &smno), c.number) << c.value;
    }
}

TEST(Fcs20Early, ExportsOnceAsARead_onlyFileNamedAfterTheSample)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("session.fcs");
    WriteSource(source, {{"$SMNO", "7"}}, {{4095.0f, 4.0f, -12.0f}, {100.0f, 2.5f, 70000.0f}});
    ASSERT_EQ(Export(source, dir.filePath("run.fcs")), 0);
    // The name is the base without its .fcs, an underscore, the sample number padded to four
    // digits, and .FCS.
    const QString target = dir.filePath("run_0007.FCS");
    const QByteArray first = Bytes(target);
    ASSERT_FALSE(first.isEmpty());
    // The mask keeps only the write bits, so an empty set means that nobody may write the file.
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::WriteOwner |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(first.left(6), "FCS2.0");
    // The FCS header holds the offsets of the first and last data byte as blank-padded text, eight
    // characters each, from bytes 26 and 34. The last byte is included, hence the + 1: 2 events of
    // 3 parameters at 2 bytes make 12.
    const qint64 dataBegin = first.mid(26, 8).trimmed().toLongLong();
    const qint64 dataEnd = first.mid(34, 8).trimmed().toLongLong();
    EXPECT_EQ(dataEnd - dataBegin + 1, 12);
    // Words are stored high byte first, event by event, so words 0 to 2 are the first event and 3
    // to 5 the second. The cast to uchar stops bytes of 0x80 and above from being sign-extended.
    const auto word = [&](int i)
    { return (uchar(first[int(dataBegin) + 2 * i]) << 8) | uchar(first[int(dataBegin) + 2 * i + 1]); };
    // 4095 peak -> 1023, log 4.0 -> 1023, a negative area kept at 0; 100 -> 25, log 2.5 -> 639, 70000 -> 65535.
    EXPECT_EQ(word(0), 1023);
    // The scaled value is 1023.75, so 1023 shows that the fraction is cut off, not rounded.
    EXPECT_EQ(word(1), 1023);
    EXPECT_EQ(word(2), 0);
    EXPECT_EQ(word(3), 25);
    EXPECT_EQ(word(4), 639);
    EXPECT_EQ(word(5), 65535);

    // A second export to the same name answers 1 and must leave the first file byte for byte as it
    // was.
    EXPECT_EQ(Export(source, dir.filePath("run.fcs")), 1);
    EXPECT_EQ(Bytes(target), first);
}

// The early export converts the data set as it stands: a parameter the caller would leave out (the core's
// exports name the time parameter) is exported too.
TEST(Fcs20Early, EveryParameterIsExported)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("session.fcs");
    WriteSource(source, {{"$SMNO", "3"}}, {{8.0f, 1.0f, 5.0f}});
    // Asks to leave out parameter 1, yet the one event still takes 3 words, or 6 bytes.
    ASSERT_EQ(Export(source, dir.filePath("all.fcs"), 1), 0);
    const QByteArray exported = Bytes(dir.filePath("all_0003.FCS"));
    EXPECT_TRUE(exported.contains("/$PAR/3/")) << exported.constData();
    const qint64 dataBegin = exported.mid(26, 8).trimmed().toLongLong();
    const qint64 dataEnd = exported.mid(34, 8).trimmed().toLongLong();
    EXPECT_EQ(dataEnd - dataBegin + 1, 6);
}

TEST(Fcs20Early, AFennoxar20DataSetIsNamedByItsSampleCounter)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("session.fcs");
    // Both numbers are present, so the name shows that the counter 12 wins over the $SMNO of 7.
    WriteSource(source, {{"$CYT", "Zarvo Tivan(tm), Fennoxar 2.0.4"}, {"$SMNO", "7"}, {"ZRV$SAMPLECOUNTER", "12"}},
                {{1.0f, 1.0f, 1.0f}});
    // The extension is dropped from the base name in capitals too, otherwise the file would be
    // RUN.FCS_0012.FCS.
    ASSERT_EQ(Export(source, dir.filePath("RUN.FCS")), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("RUN_0012.FCS")));
}

TEST(Fcs20Early, ADataSetThatCannotBeConvertedWritesNothing)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("session.fcs");
    WriteSource(source, {{"$SMNO", "3"}}, {{1.0f, 1.0f, 1.0f}});
    QByteArray bytes = Bytes(source);
    // Renames the second parameter's range keyword. The replacement has the same ten characters,
    // so the offsets in the header still fit and the missing range is the only damage.
    bytes.replace(bytes.indexOf("$P2R/4096/"), 10, "$P2X/4096/");
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    // Closed before the export so that the changed bytes are on disk when it opens the file.
    out.close();
    EXPECT_EQ(Export(source, dir.filePath("run")), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("run_0003.FCS")));
}

#ifdef ZARVO_FCS_READER
TEST(Fcs20Early, AnIndependentConversionGivesTheSameIntegers)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("session.fcs");
    std::vector<std::vector<float>> rows;
    // The third column runs from -500 to about 130183, so both limits, 0 and 65535, are reached.
    // The other two stay just inside their scales, at most 4079.5 and 3.98.
    for (int e = 0; e < 200; ++e)
        rows.push_back({float(e * 20.5), float(e) * 0.02f, float(e * e) * 3.3f - 500.0f});
    WriteSource(source, {{"$SMNO", "1"}}, rows);
    ASSERT_EQ(Export(source, dir.filePath("run")), 0);
    const std::string script = std::string(ZARVO_SOURCE_DIR) + "/tests/generations/early_fcs20_check.py";
    const std::string command = std::string(ZARVO_PYTHON3) + " " + script + " " + source.toStdString() + " " +
                                dir.filePath("run_0001.FCS").toStdString();
    int status = -1;
    // The script gets the source and the exported file; only an exit status of 0 together with the
    // single line "ok" counts as agreement.
    const std::string output = early_test::RunCommand(command, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "ok\n");
}
#endif
