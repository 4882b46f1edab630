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

#include <cmath>
#include <cstring>
#include <ctime>

namespace ZarvoLegacy
{
namespace
{
bool IsLogName(const std::string& name)
{
    return name.size() > 1 && name.find("Log", 1) != std::string::npos;
}

bool Number(const CZarvoFCSFile& file, const char* keyword, qint64& value)
{
    QString text;
    return file.GetKeywordValue(QString::fromLatin1(keyword), text) == 0 &&
           ZarvoFcsFormat::ParseNumber(text.toLatin1(), value);
}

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
    const std::time_t stamp = repository.GetTimeStamp() ? repository.GetTimeStamp() : std::time(nullptr);
    std::tm local{};
    localtime_r(&stamp, &local);
    keywords.emplace_back("$DATE", ZarvoLegacyText::UpperDate(local));
    keywords.emplace_back("$ETIM", ZarvoLegacyText::Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec));
    for (int i = 0; i < params; ++i)
    {
        std::string name, shortName;
        repository.GetParameterName(i, name, shortName);
        const std::string n = std::to_string(i + 1);
        keywords.emplace_back("$P" + n + "N", shortName.empty() ? name : shortName);
        keywords.emplace_back("$P" + n + "S", name);
        keywords.emplace_back("$P" + n + "R", "4096");
        keywords.emplace_back("$P" + n + "B", "32");
        keywords.emplace_back("$P" + n + "E", IsLogName(name) ? "4.0,1.0" : "0.0,0.0");
    }
    QByteArray data(qint64(events) * params * 4, Qt::Uninitialized);
    char* out = data.data();
    for (int e = 0; e < events; ++e)
    {
        CZarvoEvent* event = nullptr;
        if (repository.GetEvent(e, event) != 0 || !event || !event->Values())
            return 1;
        const float* values = event->Values();
        for (int p = 0; p < params; ++p, out += 4)
            qToLittleEndian(values[p], out);
    }
    try
    {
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
        const qint64 p = file.pos();
        char version[6] = {};
        if (file.ReadBlock(version, 6) != 6 || std::memcmp(version, "FCS3.0", 6) != 0)
            return 1;
        qint64 par = 0, tot = 0, begin = 0, end = 0;
        const int params = repository.GetNumParams();
        if (!Number(file, "$PAR", par) || par != params || !Number(file, "$TOT", tot) ||
            Text(file, "$DATATYPE").toUpper() != QLatin1String("F") ||
            Text(file, "$BYTEORD") != QLatin1String("1,2,3,4") || !Number(file, "$BEGINDATA", begin) ||
            !Number(file, "$ENDDATA", end))
            return 1;
        const qint64 length = tot == 0 ? 0 : end - begin + 1;
        if (tot < 0 || tot > (qint64(1) << 31) / 4 / params || length != tot * par * 4 ||
            (length > 0 && (begin < ZarvoLegacyDataset::kHeaderSize || p + end >= file.GetLength())))
            return 1;
        QByteArray data(length, Qt::Uninitialized);
        if (length > 0)
        {
            file.Seek(p + begin, 0);
            if (file.ReadBlock(data.data(), quint32(length)) != quint32(length))
                return 1;
        }
        repository.ClearAllEvents();
        const char* in = data.constData();
        CZarvoEvent* last = nullptr;
        for (qint64 e = 0; e < tot; ++e)
        {
            CZarvoEvent* event = nullptr;
            if (repository.CreateEventA(event) != 0 || !event)
                return 1;
            for (int i = 0; i < params; ++i, in += 4)
                event->SetParamValue(i, qFromLittleEndian<float>(in));
            last = event;
        }
        const int time = repository.FindParameterNum("TimeMax");
        float value = 0.0f;
        if (last && time >= 0 && last->GetParamValue(time, value) == 0 && std::isfinite(value) && value >= 0.0f &&
            value < 2147483520.0f)
            repository.SetNumReadingsProcessed(int(value));
        return 0;
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}
} // namespace ZarvoLegacy
