#include "kit/TGeometrySettingsPersisterList.h"

#include "kit/TGeometrySettingsFloatPersister.h"
#include "kit/TGeometrySettingsPersister.h"

TGeometrySettingsPersisterList::TGeometrySettingsPersisterList() = default;

TGeometrySettingsPersisterList::~TGeometrySettingsPersisterList()
{
    while (!mPersisters.isEmpty())
        delete mPersisters.takeFirst();
}

void TGeometrySettingsPersisterList::add(QWidget* widget, const QString& name, const QPoint& defaultPos,
                                         const QSize& defaultSize)
{
    append(new TGeometrySettingsPersister(widget, name, defaultPos, defaultSize));
}

void TGeometrySettingsPersisterList::addFloating(TGeometrySettingsFloatPersister* p)
{
    if (p)
        append(p);
}

void TGeometrySettingsPersisterList::append(TGeometrySettingsPersister* p)
{
    // A null widget is never "the same widget" as another: persisters without one stay side by side.
    if (p->widget())
        removeWidget(p->widget());
    mPersisters.append(p);
}

void TGeometrySettingsPersisterList::removeWidget(QWidget* w)
{
    if (!w)
        return;
    for (qsizetype i = mPersisters.size() - 1; i >= 0; --i)
    {
        if (mPersisters.at(i)->widget() == w)
            delete mPersisters.takeAt(i);
    }
}

// The persisters skip widgets destroyed since they were registered (their guarded pointers are null).
void TGeometrySettingsPersisterList::restoreAll(QSettings& s)
{
    for (TGeometrySettingsPersister* p : mPersisters)
        p->restore(s);
}

void TGeometrySettingsPersisterList::saveAll(QSettings& s)
{
    for (TGeometrySettingsPersister* p : mPersisters)
        p->save(s);
}
