/*
 * Carries a dragged region through mime data as five 64-bit numbers: the token of this process,
 * then the four values. toMimeData writes them and fromMimeData takes them back only when the
 * token matches. On the drop side region and gate search the method's own managers for an object
 * at the address in value 0 or value 2, and makeStatistic builds a statistic from what they find.
 */
#include "regions/TRegionMimeType.h"

#include "model/TDragToken.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

const QString TRegionMimeType::kFormat = QStringLiteral("x-zarvo-RegionMimeType");

// The values may be addresses: 64 bits each, and only this process's token makes them readable.
void TRegionMimeType::toMimeData(QMimeData* data) const
{
    // A null target is ignored, so nothing is written and the values stay as they are.
    if (!data)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The token goes first because fromMimeData reads in this same order: 8 bytes of token and 4
    // times 8 of values, 40 bytes in all.
    stream << dragProcessToken();
    for (quint64 value : mValues)
        stream << value;
    data->setData(kFormat, bytes);
}

void TRegionMimeType::fromMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kFormat))
        return;
    QDataStream stream(data->data(kFormat));
    quint64 token = 0;
    // Read into a local array first, so that a short or foreign payload leaves mValues as it was.
    std::array<quint64, 4> values {};
    stream >> token;
    for (quint64& value : values)
        stream >> value;
    // Reading past the end sets the stream status, so a payload of fewer than 40 bytes is dropped
    // even if its token fits.
    if (stream.status() == QDataStream::Ok && token == dragProcessToken())
        mValues = values;
}

TRegion* TRegionMimeType::region(const TAnalysisMethod* method) const
{
    TRegionManager* regions = method ? method->regionManager() : nullptr;
    // Value 0 being zero means no region was set; empty slots are skipped in the loop for the same
    // reason, as they hold null.
    if (!regions || value(0) == 0)
        return nullptr;
    for (int i = 0; i < regions->count(); ++i)
    {
        TRegion* candidate = regions->regionAt(i);
        if (candidate && quint64(quintptr(candidate)) == value(0))
            return candidate;
    }
    return nullptr;
}

bool TRegionMimeType::gate(const TAnalysisMethod* method, TGate*& gate) const
{
    gate = nullptr;
    // No gate named is a success with a null gate, which differs from a named gate that is not
    // found: that returns false.
    if (value(2) == 0)
        return true;
    TGateManager* gates = method ? method->gateManager() : nullptr;
    for (int i = 0; gates && i < gates->gateCount(); ++i)
    {
        if (TGate* candidate = gates->gate(i); candidate && quint64(quintptr(candidate)) == value(2))
        {
            gate = candidate;
            return true;
        }
    }
    return false;
}

bool TRegionMimeType::makeStatistic(TAnalysisMethod* method, const QString& ungatedName) const
{
    TRegion* found = region(method);
    TGate* plotGate = nullptr;
    // Lookups come before any change to the method. A found region implies a non-null method, so
    // the last test may dereference it.
    if (!found || !gate(method, plotGate) || !method->gateManager())
        return false;
    // Plot gate G1 and region R2 give "G1.R2".
    const QString name = (plotGate ? plotGate->name() : ungatedName) + QLatin1Char('.') + found->name();
    TGate* statGate = method->gateManager()->newGate(plotGate, found, name);
    if (!statGate)
        return false;
    method->setMeanParamString(found->xParameter());
    method->setStatGate(statGate);
    method->setControlGate(plotGate);
    return true;
}
