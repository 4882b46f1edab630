#include "kit/TGeometrySettingsPersister.h"

#include "kit/TConstants.h"

#include <QSettings>

// The widget is watched through a guarded pointer: an owner that forgets to unregister a window it has
// destroyed leaves a persister that does nothing instead of one that writes through a dangling pointer.
TGeometrySettingsPersister::TGeometrySettingsPersister(QWidget* widget, const QString& name,
                                                       const QPoint& defaultPos, const QSize& defaultSize)
    : mWidget(widget), mName(name), mDefaultPos(defaultPos), mDefaultSize(defaultSize)
{
}

TGeometrySettingsPersister::~TGeometrySettingsPersister() = default;

QString TGeometrySettingsPersister::key(const char* keyTemplate) const
{
    return QString::fromLatin1(keyTemplate).arg(mName);
}

void TGeometrySettingsPersister::restore(QSettings& s)
{
    QWidget* w = mWidget.data();
    if (!w)
        return;
    const QPoint pos = s.value(key(TConstants::kSettingsPos), mDefaultPos).toPoint();
    const QSize size = s.value(key(TConstants::kSettingsSize), mDefaultSize).toSize();
    const bool visible = s.value(key(TConstants::kSettingsVisible), false).toBool();
    w->resize(size);
    w->move(pos);
    // Virtual, so that panels which keep their show/hide action in step see the change.
    w->setVisible(visible);
}

void TGeometrySettingsPersister::save(QSettings& s)
{
    QWidget* w = mWidget.data();
    if (!w)
        return;
    s.setValue(key(TConstants::kSettingsPos), w->pos());
    s.setValue(key(TConstants::kSettingsSize), w->size());
    s.setValue(key(TConstants::kSettingsVisible), w->isVisible());
}

QWidget* TGeometrySettingsPersister::widget() const
{
    return mWidget.data();
}
