#include "regions/TRegion.h"

#include "model/TGroupItem.h"
#include "model/TRegionBitsIterator.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

TRegion::TRegion(QObject* parent)
    : QObject(parent)
{
}

TRegion::TRegion(const TRegion& source)
    : QObject(nullptr)
    , TXML()
    , mName(source.mName)
    , mColor(source.mColor)
    , mXParameter(source.mXParameter)
    , mYParameter(source.mYParameter)
    , mXMin(source.mXMin)
    , mXMax(source.mXMax)
    , mYMin(source.mYMin)
    , mYMax(source.mYMax)
{
}

TRegion::~TRegion() = default;

TRegion* TRegion::clone() const
{
    return nullptr;
}

int TRegion::regionKind() const
{
    return 0;
}

QString TRegion::kindName() const
{
    return tr("unknown");
}

QString TRegion::typeName() const
{
    return QStringLiteral("unknown");
}

void TRegion::setParameters(const QString& xParameter, const QString& yParameter)
{
    mXParameter = xParameter;
    mYParameter = yParameter;
    mDirty = true;
    emit signalParametersChanged();
}

void TRegion::setXRange(double min, double max)
{
    mXMin = min;
    mXMax = max;
    mDirty = true;
}

void TRegion::setYRange(double min, double max)
{
    mYMin = min;
    mYMax = max;
    mDirty = true;
}

void TRegion::setEditable(bool editable)
{
    mEditable = editable;
}

void TRegion::updateMatrices()
{
    mDirty = false;
}

QColor TRegion::color() const
{
    return mColor;
}

QString TRegion::name() const
{
    return mName;
}

int TRegion::index() const
{
    return mIndex;
}

void TRegion::setName(const QString& name)
{
    mName = name;
    emit signalNameChanged();
}

void TRegion::setColor(const QColor& color)
{
    mColor = color;
    emit signalColorChanged();
}

quint32 TRegion::flags() const
{
    return mFlags;
}

void TRegion::setFlags(quint32)
{
}

TSubRegion* TRegion::createSubRegion() const
{
    return nullptr;
}

TRegionManager* TRegion::regionManager() const
{
    return qobject_cast<TRegionManager*>(parent());
}

TAnalysisMethod* TRegion::analysisMethod() const
{
    TRegionManager* manager = regionManager();
    return manager ? manager->analysisMethod() : nullptr;
}

bool TRegion::isEditable() const
{
    if (TRegionManager* manager = regionManager())
        return manager->isEditable() && mEditable;
    return mEditable;
}

void TRegion::setSlot(int index)
{
    mIndex = index;
    mBit = index >= 0 && index < 32 ? (1u << index) : 0u;
}

void TRegion::emitSignalRegionChanged()
{
    emit signalRegionChanged();
}

void TRegion::emitSignalRegionChanging()
{
    emit signalRegionChanging();
}

// Membership is decided with the item's own sub-region, with the selector the region keeps; a run that
// lacks a parameter of the region has none of its events inside.
void TRegion::updateEventBits(TGroupItem* item)
{
    if (!item || !item->runItem() || !mBit)
        return;
    TRegionBitsIterator it(item, nullptr);
    if (!it.data || !it.bits)
        return;
    TSubRegionManager* subRegions = item->subRegionManager();
    TSubRegion* subRegion = subRegions ? subRegions->findSubRegion(this) : nullptr;
    if (!subRegion)
        return;
    subRegion->setDirty();
    const bool prepared = subRegion->prepare(it);
    const quint32 selector = flags();
    const quint32 keep = ~mBit;
    for (int i = 0; i < it.count; ++i)
    {
        if (prepared && subRegion->contains(it, selector))
            *it.bits |= mBit;
        else
            *it.bits &= keep;
        it.advance();
    }
}
