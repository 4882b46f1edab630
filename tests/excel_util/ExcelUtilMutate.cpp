// Mutated result CSVs (binary bytes, NULs, lost line ends, cut files, long lines, one 10 MB line) handed to
// ZarvoExcelUtil's template choice. Each must get an answer within a second, and the answer must be the one
// a plain whole-line reading of the file gives. Seeded: a failure names its case and can be run again.
//   excel_util_mutate [--seed N] [--count N]
#include "CZarvoExcelUtilDoc.h"
#include "ExcelUtilHeaders.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Rng = std::mt19937_64;

std::size_t below(Rng& rng, std::size_t n)
{
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

QByteArray randomBytes(Rng& rng, std::size_t n)
{
    QByteArray bytes(qsizetype(n), '\0');
    for (char& c : bytes)
        c = char(below(rng, 256));
    return bytes;
}

// The answer a whole-line reading gives: the first line holding the marker, the first row it contains.
template <typename Table> int expectedCode(const QByteArray& data, QByteArrayView marker, const Table& table)
{
    for (const QByteArray& line : data.split('\n'))
    {
        if (!line.contains(marker))
            continue;
        for (const auto& row : table)
            if (line.contains(row.text))
                return row.code;
        return 0;
    }
    return 0;
}

QByteArray mutate(Rng& rng, QByteArray data)
{
    const int steps = 1 + int(below(rng, 4));
    for (int step = 0; step < steps; ++step)
    {
        const qsizetype at = qsizetype(below(rng, std::size_t(data.size()) + 1));
        switch (below(rng, 8))
        {
        case 0: // binary bytes in place
            for (std::size_t k = below(rng, 16) + 1; k > 0 && !data.isEmpty(); --k)
                data[qsizetype(below(rng, std::size_t(data.size())))] = char(below(rng, 256));
            break;
        case 1: // NULs
            data.insert(at, QByteArray(qsizetype(below(rng, 8) + 1), '\0'));
            break;
        case 2: // no line ends
            data.replace('\n', QByteArray()).replace('\r', QByteArray());
            break;
        case 3: // cut
            data.truncate(at);
            break;
        case 4: // a binary slice
            data.insert(at, randomBytes(rng, below(rng, 4096)));
            break;
        case 5: // a header line again, or a piece of one
        {
            const QByteArray other = kLegacyHeaders[below(rng, kLegacyHeaders.size())].text;
            data.insert(at, other.mid(qsizetype(below(rng, std::size_t(other.size()) + 1))));
            break;
        }
        case 6: // a long line, often with the name across the end of a reading block (blocks of 64 KiB)
        {
            const qsizetype name = data.indexOf("Software Name");
            if (name >= 0 && below(rng, 2))
            {
                const std::size_t end = (below(rng, 3) + 1) * 65536 - below(rng, 32);
                data.insert(name, QByteArray(qsizetype(end) - name, char('a' + below(rng, 26))));
            }
            else
                data.insert(at, QByteArray(qsizetype(below(rng, 200 * 1024)), char('a' + below(rng, 26))));
            break;
        }
        case 7: // another name in the name line
        {
            const QByteArrayView text = CZarvoExcelUtilDoc::AssayTable()[below(rng, 10)].text;
            const QByteArray name = text.toByteArray();
            const qsizetype pos = data.indexOf("Software Name - ");
            if (pos >= 0)
                data.replace(pos, qsizetype(std::strlen("Software Name - ")) + qsizetype(below(rng, 12)),
                             name);
            else
                data.insert(at, name);
            break;
        }
        }
    }
    return data;
}

QByteArray caseData(Rng& rng, int index)
{
    // Every 2,500th case, the first included, is one line of 10 MB with a header piece somewhere in it.
    if (index % 2500 == 0)
    {
        QByteArray line(10 * 1024 * 1024, 'z');
        const QByteArray header = QByteArray(kLegacyHeaders[below(rng, kLegacyHeaders.size())].text)
                                      .replace('\n', QByteArray())
                                      .replace('\r', QByteArray());
        line.replace(qsizetype(below(rng, std::size_t(line.size() - header.size()))), header.size(), header);
        return line;
    }
    return mutate(rng, QByteArray(kLegacyHeaders[below(rng, kLegacyHeaders.size())].text));
}
} // namespace

int main(int argc, char** argv)
{
    unsigned long long seed = 1;
    long count = 10000;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--count") == 0)
            count = std::strtol(argv[i + 1], nullptr, 10);
    }

    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("Templates"));
    if (!dir.isValid() || !QDir().mkpath(templates))
    {
        std::fprintf(stderr, "excel_util_mutate: no working folder\n");
        return 2;
    }
    // Every template exists, so every recognised file has one to name.
    for (const auto& version : CZarvoExcelUtilDoc::VersionTable())
        for (const auto& assay : CZarvoExcelUtilDoc::AssayTable())
        {
            QFile file(CZarvoExcelUtilDoc::TemplatePath(templates, assay.code, version.code));
            if (!file.open(QIODevice::WriteOnly))
                return 2;
        }

    const QString csv = dir.filePath(QStringLiteral("mutated.csv"));
    long recognised = 0, failures = 0;
    qint64 slowest = 0;
    for (long i = 0; i < count; ++i)
    {
        Rng rng(seed * 1000003ULL + std::uint64_t(i));
        const QByteArray data = caseData(rng, int(i));
        {
            QFile file(csv);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
                return 2;
        }
        QElapsedTimer timer;
        timer.start();
        const CZarvoExcelUtilDoc::Choice choice = CZarvoExcelUtilDoc::ChooseTemplate(csv, templates);
        const qint64 ms = timer.elapsed();
        slowest = std::max(slowest, ms);

        const int assay = expectedCode(data, "Software Name -", CZarvoExcelUtilDoc::AssayTable());
        const int version = expectedCode(data, "Version Number -", CZarvoExcelUtilDoc::VersionTable());
        const QString expectedTemplate =
            assay ? CZarvoExcelUtilDoc::TemplatePath(templates, assay, version) : QString();
        const bool answered =
            assay ? choice.error.isEmpty() && choice.templatePath == expectedTemplate
                  : choice.templatePath.isEmpty() && choice.error.startsWith("no known software name");
        if (!answered || ms > 1000)
        {
            ++failures;
            std::fprintf(stderr, "case %ld (seed %llu): %lld ms, expected \"%s\", got \"%s\" / \"%s\"\n", i,
                         seed, static_cast<long long>(ms), qPrintable(expectedTemplate),
                         qPrintable(choice.templatePath), qPrintable(choice.error));
        }
        recognised += assay ? 1 : 0;
    }
    std::printf("excel_util_mutate: %ld files (seed %llu), %ld recognised, %ld without a known name, "
                "slowest %lld ms, %ld failures\n",
                count, seed, recognised, count - recognised, static_cast<long long>(slowest), failures);
    return failures == 0 ? 0 : 1;
}
