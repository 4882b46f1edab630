/*
 * Holds group items as tree children, copies them with the group, and exports their events as CSV
 * files. The virtual accessors answer with neutral values here, so callers can ask a plain group
 * for gates, a method or a range without testing its kind first. The export reads the gates
 * through the virtual gateManager, which makes a derived group's gates appear as extra columns. It
 * works through the items in order, reports progress by signals and stops at the first failure.
 */
#include "model/TGroup.h"

#include "kit/TWellLocation.h"
#include "model/TModelNotices.h"
#include "model/TEventListIterator.h"
#include "model/TEventLog.h"
#include "model/TRunItem.h"
#include "platform/ZarvoSystem.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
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

TGroup::TGroup(const TGroup& source) : TObjectItem(source), TWellItem()
{
    setFlags(kGroupFlags);
    setPixmap(0, QPixmap());
    mFlag = source.mFlag;
    // The source's pointer belongs to the source's children, so the matching child is looked up
    // here by position. This relies on the base class copy having already created the children.
    if (const TGroupItem* current = source.mCurrentItem)
        mCurrentItem = itemAt(current->row(), current->column());
}

TGroup::~TGroup() = default;

TObjectItem* TGroup::clone() const
{
    return new TGroup(*this);
}

// Linear search in child order: with two items at one position the first is returned, and null
// when none matches.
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

void TGroup::setReferenceValue(double) {}

void TGroup::setRangeBottom(double) {}

void TGroup::setRangeTop(double) {}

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

void TGroup::recompute() {}

void TGroup::recomputeIfChanged() {}

QList<TGroupItem*> TGroup::groupItems() const
{
    QList<TGroupItem*> items;
    for (int i = 0; i < childCount(); ++i)
    {
        // Children of another kind are skipped, so a place in this list need not equal the child's
        // row in the tree.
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
        // Several items may show the same run; its first appearance decides its place in the list.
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
    // The largest float has 39 digits before the point, so with a sign, the point and six decimals
    // it needs 47 characters. std::to_chars ignores the locale, which keeps the decimal point from
    // becoming a comma inside a CSV field.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), double(value), std::chars_format::fixed, 6);
    out.append(text, int(result.ptr - text));
}

// The original wrote in text mode on a system whose lines end in CR LF; readers of these files expect it.
const char kLineEnd[] = "\r\n";
// Text is written out once it reaches 1 MiB, so memory use does not grow with the number of
// events.
const qsizetype kFlushBytes = 1 << 20;

// Every event from the first, as the plain iterator covers them, but with the region bits brought up to
// date: the gate columns must not show the bits of regions since moved.
class TExportIterator : public TEventListIterator
{
public:
    explicit TExportIterator(TGroupItem* item) : TEventListIterator(item, nullptr)
    {
        refreshRegionBits(item);
    }
};
} // namespace

// Items without a run are passed over. After a failure the files already put in place remain, and
// the later items are not tried.
int TGroup::exportListModeData(const QString& path, const QList<QObject*>& items)
{
    QString base = path;
    if (base.endsWith(QStringLiteral(".CSV"), Qt::CaseInsensitive))
        base.chop(4);

    mListModeError.clear();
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
        // The path "Run.csv" gives the base "Run". An item without a valid position that is the
        // second one with a run is written to "Run.002.CSV": the counter also advances for items
        // named by their well.
        const QString fileName = location.isValid()
                                     ? base + QLatin1Char('.') + location.name() + QStringLiteral(".CSV")
                                     : base + QStringLiteral(".%1.CSV").arg(counter, 3, 10, QLatin1Char('0'));
        ++counter;

        // Tested before the file is opened, because committing a QSaveFile replaces an existing
        // file of the same name.
        if (QFileInfo::exists(fileName))
        {
            TModelNotices::tell(TModelNotices::Kind::Critical, tr("Duplicate File"),
                                  tr("Could not finish, this CSV file already existed:\n\n%1")
                                      .arg(QFileInfo(fileName).fileName()));
            return -1;
        }
        // Put in place only when whole: a full disk leaves no truncated file that looks like an export.
        QSaveFile file(fileName);
        // Opened without the text flag, since the line ends are written out in full and Qt must
        // not translate them a second time.
        if (!file.open(QIODevice::WriteOnly))
        {
            traceLine(QStringLiteral("ERROR: Could not create FCS file %1").arg(fileName));
            mListModeError = tr("%1: %2").arg(fileName, file.errorString());
            return -1;
        }

        // The events as an ungated pass over the item gives them, with the item's region bits for the gates.
        TExportIterator events(item);
        // A negative count would turn into a huge size in the reserve below.
        const int parameterCount = std::max(events.parameterCount, 0);
        // Kept in the order of the header columns, so that entry p finds the value for column p in
        // every event.
        std::vector<int> offsets;
        offsets.reserve(size_t(parameterCount));
        QByteArray out;
        for (int p = 0; p < parameterCount; ++p)
        {
            const TParamInfo parameter = run->parameter(p);
            if (p > 0)
                out.append(',');
            out.append(parameter.name.toUtf8());
            offsets.push_back(parameter.byteOffset);
        }
        // Gate columns follow an empty column; a manager without named gates leaves only the comma.
        QList<const TGate*> gates;
        // With parameters P1 and P2 and one gate G the header reads "P1,P2,,G", and an event
        // inside the gate ends in ",,1".
        if (const TGateManager* manager = gateManager())
        {
            out.append(',');
            for (int g = 0; g < manager->gateCount(); ++g)
            {
                const TGate* gate = manager->gate(g);
                if (gate && !gate->name().isEmpty())
                {
                    out.append(',');
                    out.append(gate->name().toUtf8());
                    gates.append(gate);
                }
            }
        }
        out.append(kLineEnd);

        // Without event data the loop does not run, and the file holds the header line alone.
        const int eventCount = events.data ? events.count : 0;
        const int divisor = eventCount > 0 ? eventCount : 1;
        for (int event = 0; event < eventCount; ++event)
        {
            // An item spans 1000 steps: event 500 of 2000 in the item at index 2 reports 2250. The
            // product is formed in 64 bits because event times 1000 leaves the int range above
            // about 2.1 million events.
            if (event % 100 == 0)
                emit signalSavingProgressListMode(int(index * 1000 + qint64(event) * 1000 / divisor));
            // The bits belong to the current event, so they are fetched before its gates are
            // tested, and advance comes after the whole row.
            events.fetchRegionBits();
            for (int p = 0; p < parameterCount; ++p)
            {
                if (p > 0)
                    out.append(',');
                appendValue(out, events.value(offsets[size_t(p)]));
            }
            if (!gates.isEmpty())
            {
                out.append(',');
                for (const TGate* gate : gates)
                    out.append(events.passes(gate) ? ",1" : ",0");
            }
            out.append(kLineEnd);
            events.advance();
            if (out.size() >= kFlushBytes)
            {
                // Leaving the loop is enough: QSaveFile remembers the write error, so the final
                // check below takes the failure path.
                if (file.write(out) != out.size())
                    break;
                out.clear();
            }
        }
        // The flush is checked on its own: a commit after a failed flush would still put the file in place.
        const bool written = file.write(out) == out.size() && file.flush();
        if (!written || !ZarvoSystem::CommitWhole(file))
        {
            // Read before cancelWriting, which sets an error text of its own and would hide the
            // real reason.
            const QString reason = file.errorString();
            file.cancelWriting();
            traceLine(QStringLiteral("ERROR writing file %1: %2").arg(fileName, reason));
            mListModeError = tr("%1: %2").arg(fileName, reason);
            return -1;
        }
    }
    return 0;
}
