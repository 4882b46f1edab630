// zarvo_legacy_fcs FILE --list | --keyword N KEY | --size N | --export N NAME
//
// Opens FILE read-only with the legacy FCS file class and runs one of its operations. Prints what the
// operation gives and "result <code>"; the exit status is that code (2 for a usage error). --list prints
// "dataset <i> <offset>" for each indexed data set with the code of the open.
#include "platform/ZarvoHelp.h"
#include "legacy/files/CZarvoFCSFile.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace
{
int Usage(bool asked = false)
{
    return ZarvoHelp::Usage(asked, "usage: zarvo_legacy_fcs FILE --list | --keyword N KEY | --size N | --export N NAME\n");
}

bool Index(const char* text, int& index)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -1000000000L || value > 1000000000L)
        return false;
    index = int(value);
    return true;
}

int Result(int code)
{
    std::printf("result %d\n", code);
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    if (ZarvoHelp::Asked(argc, argv))
        return Usage(true);
    if (argc < 3)
        return Usage();
    const QString path = QString::fromLocal8Bit(argv[1]);
    const char* command = argv[2];
    const bool list = std::strcmp(command, "--list") == 0 && argc == 3;
    const bool keyword = std::strcmp(command, "--keyword") == 0 && argc == 5;
    const bool size = std::strcmp(command, "--size") == 0 && argc == 4;
    const bool exporting = std::strcmp(command, "--export") == 0 && argc == 5;
    int index = 0;
    if (!(list || keyword || size || exporting) || (!list && !Index(argv[3], index)))
        return Usage();

    ZarvoLegacy::CZarvoFCSFile file;
    const int opened = file.Open(path, 0);
    if (list)
    {
        for (int i = 0; i < file.GetNumDatasets(); ++i)
        {
            qint64 offset = 0;
            file.GetDatasetOffset(i, offset);
            std::printf("dataset %d %lld\n", i, (long long)offset);
        }
        return Result(opened);
    }
    if (opened != 0)
        std::printf("open %d\n", opened);
    if (keyword)
    {
        const int parsed = file.ParseDataset(index);
        if (parsed != 0)
            std::printf("parse %d\n", parsed);
        QString value;
        const int found = file.GetKeywordValue(QString::fromLocal8Bit(argv[4]), value);
        std::printf("value %s\n", value.toLatin1().constData());
        return Result(found);
    }
    if (size)
    {
        qint64 bytes = 0;
        const int got = file.GetDatasetSize(index, bytes);
        std::printf("size %lld\n", (long long)bytes);
        return Result(got);
    }
    return Result(file.ExportFCS20(index, QString::fromLocal8Bit(argv[4])));
}
