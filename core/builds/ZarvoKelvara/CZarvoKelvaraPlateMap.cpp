/*
 * Keeps the group-head lists in step with the well records and derives statistics, a fitted curve
 * and a text form from both. A well leads its group when its replicate number is its own; the
 * other members carry the leader's number, and the leaders of types 0 to 3 are also listed by
 * type. SetWellInfo and ParseSetup maintain that pairing through AddGroupHead and RemoveGroupHead,
 * so a direct write to a record's type or replicate must update the lists too. LinearRegression
 * reads the acquired standards by way of their heads and writes quantities back into the records.
 * SetupText and ParseSetup are a pair and must agree on field order and separators.
 */
#include "CZarvoKelvaraPlateMap.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

void CZarvoKelvaraPlateMap::Reset()
{
    for (int well = 0; well < kWells; ++well)
    {
        m_wells[static_cast<size_t>(well)] = KVWellInfo();
        // The record's default replicate of -1 would belong to no group; its own number makes the
        // well a group of one.
        m_wells[static_cast<size_t>(well)].replicate = well;
    }
    for (auto& heads : m_heads)
        heads.clear();
}

// Letter rows need exactly two digits at the end: "B03" gives 1 * 12 + 3 - 1 = 14, while "A1"
// fails because its last two characters are not a number. The "w" tubes share wells with the last
// "T" tubes, so "w1" and "T11" both give 106.
int CZarvoKelvaraPlateMap::WellNumber(const QString& text)
{
    if (text.size() < 2)
        return -1;
    const QChar first = text[0];
    bool ok = false;
    if (first >= QLatin1Char('A') && first <= QLatin1Char('H'))
    {
        const int column = text.right(2).toInt(&ok);
        return ok && column >= 1 && column <= 12 ? (first.unicode() - 'A') * 12 + column - 1 : -1;
    }
    if (first == QLatin1Char('T'))
    {
        const int tube = text.right(2).toInt(&ok);
        return ok && tube >= 1 && tube <= 16 ? tube + 95 : -1;
    }
    if (first == QLatin1Char('w'))
    {
        const int tube = text.mid(1).toInt(&ok);
        return ok && tube >= 1 && tube <= 6 ? tube + 105 : -1;
    }
    return -1;
}

// Empty and excluded wells have no list, so their types are ignored here and callers need not test
// for them. A well already listed is not added twice. Without sort the list stays unordered until
// SortHeads runs, which matters because GroupIndex reports positions in it.
void CZarvoKelvaraPlateMap::AddGroupHead(int well, int type, bool sort)
{
    if (type < 0 || type >= kGroupTypes)
        return;
    std::vector<int>& heads = m_heads[static_cast<size_t>(type)];
    if (std::find(heads.begin(), heads.end(), well) != heads.end())
        return;
    heads.push_back(well);
    if (sort)
        std::sort(heads.begin(), heads.end());
}

void CZarvoKelvaraPlateMap::RemoveGroupHead(int well, int type)
{
    if (type < 0 || type >= kGroupTypes)
        return;
    std::erase(m_heads[static_cast<size_t>(type)], well);
}

void CZarvoKelvaraPlateMap::SortHeads()
{
    for (auto& heads : m_heads)
        std::sort(heads.begin(), heads.end());
}

void CZarvoKelvaraPlateMap::SetWellInfo(int well, int type, float quantity, float dilution, int replicate)
{
    // Empty and excluded wells lead themselves whatever the caller passes, so they never join a
    // replicate group.
    if (type == kEmpty || type == kExcluded)
        replicate = well;
    KVWellInfo* record = Well(well);
    if (!record)
        return;
    // The old type and replicate are needed below to find the list and the members the well leaves
    // behind, so they are read before the record is overwritten.
    const int oldType = record->pointType;
    const int oldReplicate = record->replicate;
    record->pointType = type;
    record->quantity = quantity;
    record->dilution = dilution;
    record->replicate = replicate;
    // A well that only followed another head was in no list and has no followers, so the one
    // possible change is that it now becomes a head itself.
    if (oldReplicate != well)
    {
        if (replicate == well)
            AddGroupHead(well, type, true);
        return;
    }
    // The head leaves its group: the next member (ascending) leads the others.
    int newHead = -1;
    // Hands the group over. If wells 3, 4 and 5 are unknowns led by 3 and well 3 is made empty,
    // well 4 becomes the head, well 5 gets replicate 4, and the unknowns' list goes from 3 to 4.
    for (int other = well + 1; other < kWells; ++other)
    {
        KVWellInfo& member = m_wells[static_cast<size_t>(other)];
        if (member.replicate != well)
            continue;
        if (newHead < 0)
        {
            newHead = other;
            // The new head is listed under its own type, since the record of the leaving well
            // already holds the new one.
            AddGroupHead(newHead, member.pointType, true);
        }
        member.replicate = newHead;
    }
    // Removal comes before the add: when type and head stay the same, the reverse order would drop
    // the well from the list it has to stay in.
    RemoveGroupHead(well, oldType);
    if (replicate == well)
        AddGroupHead(well, type, true);
}

// Looks up the well's head rather than the well, so all members of a group share one index. With
// unknown heads 12, 15 and 20, a well whose replicate is 15 gives 1. The type is checked first
// because Heads indexes its array without a range check.
int CZarvoKelvaraPlateMap::GroupIndex(int well) const
{
    const KVWellInfo* record = Well(well);
    if (!record || record->pointType < 0 || record->pointType >= kGroupTypes)
        return -1;
    const std::vector<int>& heads = Heads(record->pointType);
    const auto it = std::find(heads.begin(), heads.end(), record->replicate);
    return it == heads.end() ? -1 : static_cast<int>(it - heads.begin());
}

float CZarvoKelvaraPlateMap::AvgQtyForReplicate(int head) const
{
    double sum = 0.0;
    int count = 0;
    for (const KVWellInfo& record : m_wells)
        if (record.replicate == head)
        {
            sum += record.quantity;
            ++count;
        }
    return count ? static_cast<float>(sum / count) : 0.0f;
}

// The sample standard deviation (divisor n - 1) as a percentage of the mean, over members with a
// data set. Quantities 9 and 11 give mean 10, squares 2 and a result of about 14.1. Fewer than two
// values, or a sum of 0, return 0 before either division.
float CZarvoKelvaraPlateMap::CVQtyForReplicate(int head) const
{
    int n = 0;
    float sum = 0.0f;
    for (const KVWellInfo& record : m_wells)
        if (record.replicate == head && record.dataset != -1)
        {
            sum += record.quantity;
            ++n;
        }
    if (n < 2 || sum == 0.0f)
        return 0.0f;
    const float mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (const KVWellInfo& record : m_wells)
        if (record.replicate == head && record.dataset != -1)
            squares += (record.quantity - mean) * (record.quantity - mean);
    return 100.0f * std::fabs(std::sqrt(squares / static_cast<float>(n - 1))) / mean;
}

// A head that is not in the standards' list gives -1, which tells it apart from a mean of 0.
float CZarvoKelvaraPlateMap::AvgMFIForReplicate(int head) const
{
    const std::vector<int>& standards = Heads(0);
    if (std::find(standards.begin(), standards.end(), head) == standards.end())
        return -1.0f;
    double sum = 0.0;
    int count = 0;
    for (const KVWellInfo& record : m_wells)
        if (record.replicate == head)
        {
            sum += record.mfi;
            ++count;
        }
    return count ? static_cast<float>(sum / count) : 0.0f;
}

int CZarvoKelvaraPlateMap::WellOfDataset(int dataset) const
{
    for (int well = 0; well < kWells; ++well)
        if (m_wells[static_cast<size_t>(well)].dataset == dataset)
            return well;
    return -1;
}

void CZarvoKelvaraPlateMap::ClearAcquired()
{
    for (KVWellInfo& record : m_wells)
    {
        record.label.clear();
        record.dataset = -1;
        record.mfi = -1.0f;
        // A standard's quantity is input to the fit, not a result of it, so it outlives the
        // acquired data. Types, groups, dilutions and head lists stay as well, and the same layout
        // can be acquired again.
        if (record.pointType != 0)
            record.quantity = -1.0f;
    }
}

bool CZarvoKelvaraPlateMap::LinearRegression(Curve& curve)
{
    std::vector<float> xs, ys;
    for (int head : Heads(0))
    {
        const KVWellInfo* group = Well(head);
        if (!group)
            continue;
        double sum = 0.0;
        int count = 0;
        // Each group adds one point: the mean MFI of its acquired members against the head's
        // quantity. Members with quantity 0 are left out, so a group made up of them adds no
        // point.
        for (const KVWellInfo& record : m_wells)
            if (record.pointType == 0 && record.dataset != -1 && record.replicate == head && record.quantity != 0.0f)
            {
                sum += record.mfi;
                ++count;
            }
        if (count > 0)
        {
            xs.push_back(group->quantity);
            ys.push_back(static_cast<float>(sum / count));
        }
    }
    // Leaves before the curve is reset, so the caller keeps its previous curve.
    if (xs.empty())
        return false;
    curve = Curve();
    const size_t n = xs.size();
    // One or two points leave the curve at zeros. The slope of 0 then also skips the last loop,
    // and the stored quantities stay as they were.
    if (n >= 3)
    {
        const float count = static_cast<float>(n);
        float sx = 0.0f, sy = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            sx += xs[i];
            sy += ys[i];
        }
        float st2 = 0.0f, sty = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            // Least squares on x values centred on their mean. Quantities 1, 2, 3 with MFIs 12,
            // 22, 32 give st2 = 2 and sty = 20, so the slope is 10 and the intercept (66 - 6 * 10)
            // / 3 = 2. Standards that all share one quantity make st2 0, and the slope is then 0
            // instead of a division by zero.
            const float t = xs[i] - sx / count;
            st2 += t * t;
            sty += t * ys[i];
        }
        curve.slope = st2 != 0.0f ? sty / st2 : 0.0f;
        curve.intercept = (sy - sx * curve.slope) / count;
        if (st2 != 0.0f)
            for (size_t i = 0; i < n; ++i)
            {
                const float d = ys[i] - curve.intercept - curve.slope * xs[i];
                curve.residualSumOfSquares += d * d;
            }
        const float mx = sx / count, my = sy / count;
        float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            sxx += (xs[i] - mx) * (xs[i] - mx);
            syy += (ys[i] - my) * (ys[i] - my);
            sxy += (xs[i] - mx) * (ys[i] - my);
        }
        // With no spread in the quantities or in the MFIs the correlation is undefined, and
        // rSquared stays 0.
        if (sxx != 0.0f && syy != 0.0f)
        {
            const float r = sxy / std::sqrt(sxx * syy);
            curve.rSquared = r * r;
        }
    }
    // Reads the line backwards: with slope 10 and intercept 2, an MFI of 27 becomes quantity 2.5.
    // Blanks are not touched.
    if (curve.slope != 0.0f)
        for (KVWellInfo& record : m_wells)
            if ((record.pointType == 1 || record.pointType == 2) && record.dataset != -1)
                record.quantity = (record.mfi - curve.intercept) / curve.slope;
    return true;
}

// The header is "parameter,unit,quantities$dilutions;" and each record
// "well,type,quantity,replicate,dilution;". A standard in well 0 with quantity 10 that leads
// itself is written "0,0,10.0000,0,1.0000;". Empty wells are omitted, and the reader restores them
// by starting from a map of empty wells.
QString CZarvoKelvaraPlateMap::SetupText(const Settings& settings) const
{
    QString text = QString::number(settings.parameter) + QLatin1Char(',') + settings.unit + QLatin1Char(',') +
                   settings.quantities + QLatin1Char('$') + settings.dilutions + QLatin1Char(';');
    for (int well = 0; well < kWells; ++well)
    {
        const KVWellInfo& record = m_wells[static_cast<size_t>(well)];
        if (record.pointType == kEmpty)
            continue;
        text += QString::asprintf("%d,%d,%.4f,%d,%.4f;", well, record.pointType, double(record.quantity),
                                  record.replicate, double(record.dilution));
    }
    return text;
}

bool CZarvoKelvaraPlateMap::ParseSetup(const QString& text, bool takeParameter, Settings& settings)
{
    // The writer ends every record, the header's too, with ";": a text without one is no setup (a payload
    // overwritten with other bytes), and nothing of it is taken.
    if (!text.endsWith(QLatin1Char(';')))
        return false;
    const QStringList pieces = text.split(QLatin1Char(';'));
    // The closing ";" leaves an empty last piece: "h;a;b;" splits into four, of which three count,
    // the header and two records.
    const qsizetype records = pieces.size() - 1; // the pieces between the ";"
    // Works on a copy, so a refusal further down leaves the caller's settings alone, and parts
    // absent from the header keep the caller's values.
    Settings read = settings;
    const QString header = pieces.value(0);
    const qsizetype firstComma = header.indexOf(QLatin1Char(','));
    if (takeParameter)
    {
        bool whole = false;
        read.parameter = header.left(firstComma < 0 ? header.size() : firstComma).trimmed().toInt(&whole);
        if (!whole)
            return false;
    }
    if (firstComma >= 0)
    {
        const qsizetype secondComma = header.indexOf(QLatin1Char(','), firstComma + 1);
        const QString unit = header.mid(firstComma + 1, secondComma < 0 ? -1 : secondComma - firstComma - 1);
        if (!unit.isEmpty())
            read.unit = unit;
        // Only the first two commas separate fields, because the lists contain commas themselves.
        // In "2,u,10,5,$1,2" the unit is "u", the quantities are "10,5," and the dilutions "1,2".
        const QString rest = secondComma < 0 ? QString() : header.mid(secondComma + 1);
        if (!rest.isEmpty())
        {
            const qsizetype dollar = rest.indexOf(QLatin1Char('$'));
            if (dollar >= 0)
            {
                read.quantities = rest.left(dollar);
                read.dilutions = rest.mid(dollar + 1).section(QLatin1Char('$'), 0, 0);
            }
            else
            {
                read.quantities = rest;
                read.dilutions = kDefaultDilutions;
            }
        }
    }
    // The lists become the program's menus: each value in them is a finite number a float holds (a dilution
    // above 0), as the program writes them ("10.000,5.000,"). "-1e308", "nan" or "inf" refuse the file
    // rather than showing as another number or dropping the values beside them.
    const auto numbers = [](const QString& list, bool positive) {
        for (const QString& field : list.split(QLatin1Char(',')))
        {
            const QString value = field.trimmed();
            if (value.isEmpty())
                continue;
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()) ||
                (positive && v <= 0.0))
                return false;
        }
        return true;
    };
    if (!numbers(read.quantities, false) || !numbers(read.dilutions, true))
        return false;

    CZarvoKelvaraPlateMap map;
    for (auto& heads : map.m_heads)
        heads.clear();
    // Every number of a record is read whole: an integer where one stands, and a quantity or dilution that
    // is a finite value a float holds (a standard's quantity from 0 up, a dilution above 0). "nan" or
    // "-1e308" refuse the file rather than becoming 0 or -inf.
    const auto integer = [](const QString& field, int& value) {
        bool whole = false;
        value = field.trimmed().toInt(&whole);
        return whole;
    };
    const auto amount = [](const QString& field, double least, bool leastIncluded, float& value) {
        bool ok = false;
        const double v = field.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()) ||
            (leastIncluded ? v < least : v <= least))
            return false;
        value = float(v);
        return true;
    };
    for (qsizetype r = 1; r < records; ++r)
    {
        const QStringList fields = pieces[r].split(QLatin1Char(','));
        KVWellInfo record;
        int well = -1, type = -1;
        // A missing field reads as an empty string, which is not an integer, so a record without a
        // well or type refuses the whole text.
        if (!integer(fields.value(0), well) || !integer(fields.value(1), type) || !IsWell(well) || type < 0 ||
            type > kExcluded)
            return false;
        record.pointType = type;
        // A standard without a quantity (an empty field) stands at 0.
        if (type == 0 && fields.value(2).trimmed().isEmpty())
            record.quantity = 0.0f;
        else if (type == 0 && !amount(fields.value(2), 0.0, true, record.quantity))
            return false;
        record.replicate = well;
        if (!fields.value(3).isEmpty())
        {
            int replicate = -1;
            if (!integer(fields.value(3), replicate) || (replicate != -1 && !IsWell(replicate)))
                return false;
            // Empty and excluded wells are always their own group.
            record.replicate = replicate == -1 || type >= kEmpty ? well : replicate;
        }
        if (!fields.value(4).isEmpty() && !amount(fields.value(4), 0.0, false, record.dilution))
            return false;
        // A well may appear twice, and the later record wins. Its earlier head entry is removed
        // under the earlier type first, or the well could stay listed under two types.
        map.RemoveGroupHead(well, map.m_wells[static_cast<size_t>(well)].pointType);
        map.m_wells[static_cast<size_t>(well)] = record;
        if (record.replicate == well)
            map.AddGroupHead(well, type, false);
    }
    map.SortHeads();
    *this = map;
    settings = read;
    return true;
}
