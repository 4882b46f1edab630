// The floating dock window's persister: its geometry plus whether it floats and its opacity.
#pragma once

#include "kit/TGeometrySettingsPersister.h"

class TGeometrySettingsFloatPersister : public TGeometrySettingsPersister
{
public:
    TGeometrySettingsFloatPersister(QWidget* widget, const QString& name, const QPoint& defaultPos,
                                    const QSize& defaultSize, bool defaultFloating, double defaultOpacity);

    void restore(QSettings& s) override;
    void save(QSettings& s) override;

private:
    bool mDefaultFloating;
    double mDefaultOpacity;
};
