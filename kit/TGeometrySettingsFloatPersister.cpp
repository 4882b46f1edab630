#include "kit/TGeometrySettingsFloatPersister.h"

#include "kit/TConstants.h"
#include "kit/TFloatWindow.h"

#include <QSettings>

#include <algorithm>

TGeometrySettingsFloatPersister::TGeometrySettingsFloatPersister(QWidget* widget, const QString& name,
                                                                 const QPoint& defaultPos,
                                                                 const QSize& defaultSize, bool defaultFloating,
                                                                 double defaultOpacity)
    : TGeometrySettingsPersister(widget, name, defaultPos, defaultSize), mDefaultFloating(defaultFloating),
      mDefaultOpacity(defaultOpacity)
{
}

void TGeometrySettingsFloatPersister::restore(QSettings& s)
{
    TGeometrySettingsPersister::restore(s);
    auto* window = qobject_cast<TFloatWindow*>(widget());
    if (!window)
        return;
    window->setFloatingState(s.value(key(TConstants::kSettingsFloating), mDefaultFloating).toBool());
    // A nearly transparent window could not be found again; an opaque one hides the plots behind it.
    double opacity = s.value(key(TConstants::kSettingsOpacity), mDefaultOpacity).toDouble();
    opacity = std::max(std::min(opacity, 1.0), 0.5);
    window->setOpacity(opacity);
    // Floating resets the opacity to the window's own default, so the stored one is set afterwards.
    window->setFloating(window->isFloatingState());
    window->setWindowOpacity(window->opacity());
}

void TGeometrySettingsFloatPersister::save(QSettings& s)
{
    TGeometrySettingsPersister::save(s);
    auto* window = qobject_cast<TFloatWindow*>(widget());
    if (!window)
        return;
    s.setValue(key(TConstants::kSettingsFloating), window->isFloating());
    s.setValue(key(TConstants::kSettingsOpacity), window->windowOpacity());
}
