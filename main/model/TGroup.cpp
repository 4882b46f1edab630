#include "model/TGroup.h"

#include "acq/TEventLog.h"
#include "kit/TMessageBox.h"
#include "kit/TWellLocation.h"
#include "model/TRunItem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace
{
const Qt::ItemFlags kGroupFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                                  Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

TGroup::TGroup()
{
    setFlags(kGroupFlags);
}

TGroup::TGroup(const TGroup& source)
    : TObjectItem(source)
    , TWellItem()
{
    setFlags(kGroupFlags);
    setPixmap(0, QPixmap());
    mFlag = source.mFlag;
    if (const TGroupItem* current = source.mCurrentItem)
        mCurrentItem = itemAt(current->row(), current->column());
}

TGroup::~TGroup() = default;

TObjectItem* TGroup::clone() const
{
    return new TGroup(*this);
}

TGroupItem* TGroup::itemAt(int row, int column) const
{
    for (int i = 0; i < childCount(); ++i)
    {
        auto* item = qobject_cast<TGroupItem*>(child(i));
        if (item && item->row() == row && item->column() == column)
            return item;
    }
    return nullptr;
}

bool TGroup::isContainer() const
{
    return false;
}

TAnalysedGroupList* TGroup::asAnalysedGroupList()
{
    return nullptr;
}

THeatMapGroupList* TGroup::asHeatMapGroupList()
{
    return nullptr;
}

double TGroup::referenceValue() const
{
    return 0.0;
}

double TGroup::rangeTop() const
{
    return 0.0;
}

double TGroup::rangeBottom() const
{
    return 0.0;
}

void TGroup::setReferenceValue(double)
{
}

void TGroup::setRangeBottom(double)
{
}

void TGroup::setRangeTop(double)
{
}

bool TGroup::flag() const
{
    return mFlag;
}

void TGroup::setFlag(bool flag)
{
    mFlag = flag;
}

TRegionManager* TGroup::regionManager() const
{
    return nullptr;
}

TGateManager* TGroup::gateManager() const
{
    return nullptr;
}

TAnalysisMethod* TGroup::analysisMethod() const
{
    return nullptr;
}

void TGroup::recompute()
{
}

void TGroup::recomputeIfChanged()
{
}

QList<TGroupItem*> TGroup::groupItems() const
{
    QList<TGroupItem*> items;
    for (int i = 0; i < childCount(); ++i)
    {
        if (auto* item = qobject_cast<TGroupItem*>(child(i)))
            items.append(item);
    }
    return items;
}

QList<TRunItem*> TGroup::runItems() const
{
    QList<TRunItem*> runs;
    for (TGroupItem* item : groupItems())
    {
        TRunItem* run = item->runItem();
        if (run && !runs.contains(run))
            runs.append(run);
    }
    return runs;
}

TGroupItem* TGroup::currentItem() const
{
    return mCurrentItem;
}

void TGroup::setCurrentItem(TGroupItem* item)
{
    mCurrentItem = item;
}

void TGroup::setSelectedObject(QObject* object)
{
    mSelectedObject = object;
}

namespace
{
// Values as the original's "%f": fixed notation, 6 decimals.
void appendValue(QByteArray& out, float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), double(value), std::chars_format::fixed, 6);
    out.append(text, int(result.ptr - text));
}

// The original wrote in text mode on a system whose lines end in CR LF; readers of these files expect it.
const char kLineEnd[] = "\r\n";
const qsizetype kFlushBytes = 1 << 20;
} // namespace

int TGroup::exportListModeData(const QString& path, const QList<QObject*>& items)
{
    QString base = path;
    if (base.endsWith(QStringLiteral(".CSV"), Qt::CaseInsensitive))
        base.chop(4);

    int counter = 1;
    for (int index = 0; index < items.size(); ++index)
    {
        auto* item = qobject_cast<TGroupItem*>(items.at(index));
        TRunItem* run = item ? item->runItem() : nullptr;
        if (!run)
            continue;

        emit signalSavingProgressListMode(index);
        emit signalProgressTextListMode(tr("Saving %1 out of %2...").arg(index + 1).arg(items.size()));

        const TWellLocation location = item->wellLocation();
        const QString fileName = location.isValid()
                                     ? base + QLatin1Char('.') + location.name() + QStringLiteral(".CSV")
                                     : base + QStringLiteral(".%1.CSV").arg(counter, 3, 10, QLatin1Char('0'));
        ++counter;

        if (QFileInfo::exists(fileName))
        {
            TMessageBox::critical(nullptr, tr("Duplicate File"),
                                  tr("Could not finish, this CSV file already existed:\n\n%1")
                                      .arg(QFileInfo(fileName).fileName()));
            return -1;
        }
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
        {
            traceLine(QStringLiteral("ERROR: Could not create FCS file %1").arg(fileName));
            return -1;
        }

        // The events as an ungated pass over the run gives them: compensated first when that is pending.
        if (run->isCompensationPending())
            run->applyCompensation(false);
        const int parameterCount = run->parameterCount();
        std::vector<int> offsets;
        offsets.reserve(size_t(std::max(parameterCount, 0)));
        QByteArray out;
        for (int p = 0; p < parameterCount; ++p)
        {
            const TParamInfo parameter = run->parameter(p);
            if (p > 0)
                out.append(',');
            out.append(parameter.name.toUtf8());
            offsets.push_back(parameter.byteOffset);
        }
        // Gate columns belong to groups with a gate manager: analysed groups add them.
        out.append(kLineEnd);

        const char* data = parameterCount > 0 ? run->parameter(0).data : nullptr;
        const int eventCount = data ? run->eventCount() : 0;
        const qsizetype stride = qsizetype(run->eventSize()) & ~qsizetype(3);
        const int divisor = eventCount > 0 ? eventCount : 1;
        for (int event = 0; event < eventCount; ++event)
        {
            if (event % 100 == 0)
                emit signalSavingProgressListMode(int(index * 1000 + qint64(event) * 1000 / divisor));
            const char* record = data + event * stride;
            for (int p = 0; p < parameterCount; ++p)
            {
                float value;
                std::memcpy(&value, record + offsets[size_t(p)], sizeof(value));
                if (p > 0)
                    out.append(',');
                appendValue(out, value);
            }
            out.append(kLineEnd);
            if (out.size() >= kFlushBytes)
            {
                file.write(out);
                out.clear();
            }
        }
        file.write(out);
        file.close();
    }
    return 0;
}
