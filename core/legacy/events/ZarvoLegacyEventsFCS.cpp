/*
 * Converts between a repository's events and the DATA segment of an FCS data set that starts at
 * the file's current position. Writing builds the keywords and a complete little-endian image in
 * memory before it touches the file. Reading validates the keywords first, then seeks to the data
 * and lets LoadEvents pull the floats through CFileValues. A file exception ends either direction
 * with result 1.
 */
#include "legacy/events/ZarvoLegacyEventsFCS.h"

#include "files/CZarvoFileException.h"
#include "files/ZarvoFcsFormat.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/files/ZarvoLegacyText.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace ZarvoLegacy
{
namespace
{
bool IsLogName(const std::string& name)
{
    // The search starts at the second character: "FSCLogMax" counts as logarithmic, a plain "Log"
    // does not.
    return name.size() > 1 && name.find("Log", 1) != std::string::npos;
}

// False both for a missing keyword and for text that is no number, so callers need one test.
bool Number(const CZarvoFCSFile& file, const char* keyword, qint64& value)
{
    QString text;
    return file.GetKeywordValue(QString::fromLatin1(keyword), text) == 0 &&
           ZarvoFcsFormat::ParseNumber(text.toLatin1(), value);
}

// The DATA segment's little-endian floats, read a block at a time: a request larger than the block goes in
// one read, small ones (a form that reads value by value) come from the block.
class CFileValues : public IZarvoValueSource
{
public:
    CFileValues(CZarvoFCSFile& file, qint64 length) : m_file(file), m_left(length) {}
    bool Next(float* values, size_t count) override
    {
        const qint64 bytes = qint64(count) * 4;
        // m_left counts bytes still in the file, so those waiting in the block are added. With a
        // length of 40, a first request for one float fills the block with all 40: m_left is then
        // 0 and 36 bytes remain available.
        if (bytes > m_left + qint64(m_filled - m_pos))
            return false;
        char* out = reinterpret_cast<char*>(values);
        // The direct read is taken only with an empty block, otherwise it would overtake bytes
        // already buffered. The narrowing to quint32 holds because ReadEventsFCS limits the whole
        // segment to 2^31 bytes.
        if (m_pos == m_filled && bytes >= kBlock)
        {
            if (m_file.ReadBlock(out, quint32(bytes)) != quint32(bytes))
                return false;
            m_left -= bytes;
        }
        else
            for (qint64 k = 0; k < bytes;)
            {
                if (m_pos == m_filled && !Refill())
                    return false;
                const size_t n = std::min(size_t(bytes - k), m_filled - m_pos);
                std::memcpy(out + k, m_block + m_pos, n);
                m_pos += n;
                k += qint64(n);
            }
        // Converts in place: each float is read from the same four bytes it is then written to.
        for (size_t i = 0; i < count; ++i)
            values[i] = qFromLittleEndian<float>(out + 4 * i);
        return true;
    }

private:
    static constexpr qint64 kBlock = 65536;
    bool Refill()
    {
        // Called only once the block is used up, as it overwrites the contents. Nothing left in
        // the segment counts as a failure.
        const quint32 n = quint32(std::min(m_left, kBlock));
        if (n == 0 || m_file.ReadBlock(m_block, n) != n)
            return false;
        m_left -= n;
        m_pos = 0;
        m_filled = n;
        return true;
    }
    CZarvoFCSFile& m_file;
    qint64 m_left;
    char m_block[kBlock];
    size_t m_pos = 0;
    size_t m_filled = 0;
};

QString Text(const CZarvoFCSFile& file, const char* keyword)
{
    QString text;
    file.GetKeywordValue(QString::fromLatin1(keyword), text);
    return text.trimmed();
}
} // namespace

int WriteEventsFCS(CZarvoEventRepository& repository, CZarvoFCSFile& file)
{
    const int params = repository.GetNumParams();
    if (params < 1)
        return 1;
    const int events = repository.GetNumEvents();
    ZarvoLegacyDataset::Keywords keywords = {{"$PAR", std::to_string(params)},
                                             {"$TOT", std::to_string(events)},
                                             {"$BYTEORD", "1,2,3,4"},
                                             {"$DATATYPE", "F"},
                                             {"$MODE", "L"}};
    // A stamp of 0 means none was set, and the current time is used.
    const std::time_t stamp = repository.GetTimeStamp() ? repository.GetTimeStamp() : std::time(nullptr);
    std::tm local{};
    localtime_r(&stamp, &local);
    keywords.emplace_back("$DATE", ZarvoLegacyText::UpperDate(local));
    keywords.emplace_back("$ETIM", ZarvoLegacyText::Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec));
    for (int i = 0; i < params; ++i)
    {
        std::string name, shortName;
        repository.GetParameterName(i, name, shortName);
        // FCS numbers parameters from 1, so index 0 becomes "$P1N" and so on.
        const std::string n = std::to_string(i + 1);
        keywords.emplace_back("$P" + n + "N", shortName.empty() ? name : shortName);
        keywords.emplace_back("$P" + n + "S", name);
        keywords.emplace_back("$P" + n + "R", "4096");
        keywords.emplace_back("$P" + n + "B", "32");
        keywords.emplace_back("$P" + n + "E", IsLogName(name) ? "4.0,1.0" : "0.0,0.0");
    }
    // Widened before multiplying to keep large lists out of int overflow; 100000 events of 10
    // parameters take 4000000 bytes.
    QByteArray data(qint64(events) * params * 4, Qt::Uninitialized);
    char* out = data.data();
    for (int e = 0; e < events; ++e)
    {
        CZarvoEvent* event = nullptr;
        // The list may have become shorter since its events were counted. Nothing has been written
        // at this point.
        if (repository.GetEvent(e, event) != 0 || !event || !event->Values())
            return 1;
        const float* values = event->Values();
        for (int p = 0; p < params; ++p, out += 4)
            qToLittleEndian(values[p], out);
    }
    try
    {
        // Taken before the keywords are added, so both calls get the same data set start.
        const qint64 p = file.pos();
        if (const int r = ZarvoLegacyDataset::AddKeywords(file, p, keywords))
            return r;
        return ZarvoLegacyDataset::AddData(file, p, data.constData(), data.size());
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}

int ReadEventsFCS(CZarvoEventRepository& repository, CZarvoFCSFile& file)
{
    try
    {
        // Taken before the version is read, because the segment offsets count from the start of
        // the data set.
        const qint64 p = file.pos();
        char version[6] = {};
        if (file.ReadBlock(version, 6) != 6 || std::memcmp(version, "FCS3.0", 6) != 0)
            return 1;
        qint64 par = 0, tot = 0, begin = 0, end = 0;
        const int params = repository.GetNumParams();
        // A repository without parameters takes no events (and would divide the size check by 0).
        if (params < 1 || !Number(file, "$PAR", par) || par != params || !Number(file, "$TOT", tot) ||
            Text(file, "$DATATYPE").toUpper() != QLatin1String("F") ||
            Text(file, "$BYTEORD") != QLatin1String("1,2,3,4") || !Number(file, "$BEGINDATA", begin) ||
            !Number(file, "$ENDDATA", end))
            return 1;
        // "$ENDDATA" names the last byte itself, hence the 1: begin 1024 and end 5023 give 4000
        // bytes, which fits 100 events of 10 parameters. Without events the offsets are ignored.
        const qint64 length = tot == 0 ? 0 : end - begin + 1;
        // The limit on tot is tested before tot * par * 4 is formed, which keeps that product from
        // overflowing.
        if (tot < 0 || tot > (qint64(1) << 31) / 4 / params || length != tot * par * 4 ||
            (length > 0 && (begin < ZarvoLegacyDataset::kHeaderSize || p + end >= file.GetLength())))
            return 1;
        if (length > 0)
            file.Seek(p + begin, 0);
        CFileValues source(file, length);
        return repository.LoadEvents(tot, source);
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}
} // namespace ZarvoLegacy
