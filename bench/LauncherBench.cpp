// The launcher: listing installed programs by their version sections, and finding the program a large
// data file names (every data set read in full before the method is looked at).
#include "../tests/launcher/ElfTestImage.h"

#include "CQuorlaLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// 50 folders of 20 executables; every fifth one of ours, the rest without a version section.
const QTemporaryDir& appsFolder()
{
    // The folder and the flag are function statics, so the thousand files are built once per
    // process and removed when the static QTemporaryDir is destroyed at exit.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        for (int f = 0; f < 50; ++f)
        {
            // The number is padded to two digits, so f = 7 gives "Apps/F07".
            const QString folder = dir.filePath(QStringLiteral("Apps/F%1").arg(f, 2, 10, QLatin1Char('0')));
            QDir().mkpath(folder);
            for (int i = 0; i < 20; ++i)
            {
                // i % 5 == 0 holds for i = 0, 5, 10 and 15, four files in a folder and 200 of the
                // 1,000. The version differs in each of them: folder 23 with i = 5 gives 23 / 10 =
                // 2 and 23 % 10 * 20 + 5 = 65, so "2.65".
                const QByteArray text =
                    i % 5 == 0 ? QStringLiteral("ProductName=Quorla\nProductVersion=%1.%2\n").arg(f / 10).arg(f % 10 * 20 + i).toUtf8()
                               : QByteArray();
                QByteArray image = ElfTestImage::make(text);
                image += QByteArray(64 * 1024, '\x90'); // a body, as real programs have
                QFile file(folder + QStringLiteral("/prog%1").arg(i));
                file.open(QIODevice::WriteOnly);
                file.write(image);
                // The execute bit is added to the permissions the file already has, so reading and
                // writing stay as they were.
                file.setPermissions(file.permissions() | QFileDevice::ExeUser);
            }
        }
    }
    return dir;
}

void BM_LauncherScanInstalledPrograms(benchmark::State& state)
{
    // The tree is built here, ahead of the loop, so making it is not part of the measured time.
    const QString apps = appsFolder().filePath(QStringLiteral("Apps"));
    for (auto _ : state)
    {
        const CQuorlaLauncher::ProgramMap programs = CQuorlaLauncher::scanInstalledPrograms(apps);
        benchmark::DoNotOptimize(programs.size());
    }
}
BENCHMARK(BM_LauncherScanInstalledPrograms)->Unit(benchmark::kMillisecond);

std::string fixed(long long value, int width)
{
    std::string text = std::to_string(value);
    // The max keeps the padding count from going negative, which as a size_t would be enormous.
    // fixed(58, 12) gives ten zeros and "58"; a number wider than the field comes back whole.
    return std::string(size_t(std::max(0, width - int(text.size()))), '0') + text;
}

// One FCS 3.0 data set: HEADER, TEXT with fixed-width offsets, float events, the method.
std::string dataSetHead(int parameters, int events, const std::string& method, long long next, long long& size)
{
    // TEXT holds offsets that depend on its own length, so it is built twice: once with zeros to
    // learn the length, once with the real numbers. This works because the four data and analysis
    // offsets are padded to 12 digits, which makes both results equally long.
    auto text = [&](long long dataBegin, long long dataEnd, long long analysisBegin, long long analysisEnd)
    {
        std::string t = "/";
        // The first character of TEXT names the delimiter, here "/", and each key and value is
        // closed by one. A value containing "/" would need escaping, which is not done here.
        auto add = [&t](const std::string& k, const std::string& v) { t += k + "/" + v + "/"; };
        add("$BEGINANALYSIS", fixed(analysisBegin, 12));
        add("$ENDANALYSIS", fixed(analysisEnd, 12));
        add("$BEGINSTEXT", "0");
        add("$ENDSTEXT", "0");
        add("$BEGINDATA", fixed(dataBegin, 12));
        add("$ENDDATA", fixed(dataEnd, 12));
        add("$BYTEORD", "1,2,3,4");
        add("$DATATYPE", "F");
        add("$MODE", "L");
        add("$NEXTDATA", fixed(next, 12));
        add("$PAR", std::to_string(parameters));
        add("$TOT", std::to_string(events));
        for (int p = 1; p <= parameters; ++p)
        {
            const std::string n = "$P" + std::to_string(p);
            add(n + "B", "32");
            add(n + "E", "0,0");
            add(n + "N", "P" + std::to_string(p));
            add(n + "R", "1024");
        }
        add("ZRV$SAMPLEID", "Sample");
        return t;
    };
    const long long textLength = (long long)text(0, 0, 0, 0).size();
    const long long data = (long long)events * parameters * 4;
    // The header takes 58 bytes: 10 for the version and its spaces, then six offsets of 8
    // characters. TEXT follows directly, then DATA, then the method.
    const long long dataBegin = 58 + textLength;
    const long long analysisBegin = dataBegin + data;
    // End offsets name the last byte of a segment, not the one after it, hence the - 1.
    const std::string t = text(dataBegin, dataBegin + data - 1, analysisBegin, analysisBegin + (long long)method.size() - 1);
    std::string header = "FCS3.0    ";
    for (long long v : {58LL, 58 + textLength - 1, dataBegin, dataBegin + data - 1, analysisBegin,
                        analysisBegin + (long long)method.size() - 1})
    {
        // Each number is right-aligned in 8 characters and must fit in them, or 8 - n.size() would
        // wrap around. With 2,000,000 bytes of DATA the largest offset has 7 digits.
        std::string n = std::to_string(v);
        header += std::string(8 - n.size(), ' ') + n;
    }
    // The size covers the events and the method too, although the returned string stops after
    // TEXT; the caller must append both.
    size = 58 + textLength + data + (long long)method.size();
    return header + t;
}

const QString& largeDataFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty())
    {
        path = dir.filePath(QStringLiteral("plate.fcs"));
        const int sets = 96;
        const int parameters = 10;
        const int events = 50000;
        const std::string method = "<ZarvoQuorlaMethod><analysisMethod name=\"Plate\"><Template "
                                   "PairedAppName=\"Quorla\" PairedAppVersion=\"3.1\"/></analysisMethod>"
                                   "</ZarvoQuorlaMethod>";
        std::vector<float> values(size_t(events) * parameters);
        // The values stay between 0 and 1023, inside the $PnR of 1024: i = 1 gives 7919 % 1024 =
        // 751.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float((i * 7919) % 1024);
        std::ofstream out(path.toStdString(), std::ios::binary);
        long long size = 0;
        // Called only for the size. A next offset of 0 takes as many characters as the real one,
        // so the size holds for every set.
        dataSetHead(parameters, events, method, 0, size);
        for (int s = 0; s < sets; ++s)
        {
            long long ignored = 0;
            // $NEXTDATA counts from the start of its own data set, and as all sets are equally
            // long the same number serves each. The last set carries 0, which ends the chain.
            out << dataSetHead(parameters, events, method, s + 1 < sets ? size : 0, ignored);
            // The floats go out in the machine's own byte order, which has to be little-endian to
            // agree with the $BYTEORD of 1,2,3,4.
            out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * 4));
            out << method;
        }
    }
    return path;
}

long peakResidentKb()
{
    // The kernel's line looks like "VmHWM:   204800 kB"; dropping 6 characters, trimming and
    // splitting at the space leaves 204800. The result is 0 when the file cannot be opened or has
    // no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_LauncherFindProgramForLargeDataFile(benchmark::State& state)
{
    const QString file = largeDataFile();
    QTemporaryDir root;
    // Set before the launcher is constructed and removed after the last call, so that the launcher
    // runs against an empty folder and later benchmarks do not inherit it.
    qputenv("ZARVO_ROOT", root.path().toUtf8());
    CQuorlaLauncher launcher;
    for (auto _ : state)
        benchmark::DoNotOptimize(launcher.findProgramForFile(file));
    // This is the high-water mark of the whole process, so benchmarks run earlier and the making
    // of the file count in it too. Run this one alone to judge the launcher's memory.
    state.counters["peak_rss_MB"] = double(peakResidentKb()) / 1024.0;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    qunsetenv("ZARVO_ROOT");
}
BENCHMARK(BM_LauncherFindProgramForLargeDataFile)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
