// The geometry persisters of one owner, restored and saved together; at most one per widget.
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QSettings;
class QWidget;
class TGeometrySettingsPersister;
class TGeometrySettingsFloatPersister;

class TGeometrySettingsPersisterList
{
public:
    TGeometrySettingsPersisterList();
    virtual ~TGeometrySettingsPersisterList();
    TGeometrySettingsPersisterList(const TGeometrySettingsPersisterList&) = delete;
    TGeometrySettingsPersisterList& operator=(const TGeometrySettingsPersisterList&) = delete;

    // Creates a plain persister and owns it. Registering a widget again deletes its earlier
    // persister, so the latest name and defaults win.
    void add(QWidget* widget, const QString& name, const QPoint& defaultPos, const QSize& defaultSize);
    // Takes ownership of p.
    void addFloating(TGeometrySettingsFloatPersister* p);
    // Deletes the persister watching w. Null does nothing, so persisters whose widget is gone stay
    // until the list is destroyed.
    void removeWidget(QWidget* w);
    void restoreAll(QSettings& s);
    void saveAll(QSettings& s);

    // The list keeps ownership: a pointer taken from here dangles once its widget is registered
    // again or removed.
    const QList<TGeometrySettingsPersister*>& persisters() const { return mPersisters; }

private:
    void append(TGeometrySettingsPersister* p);

    QList<TGeometrySettingsPersister*> mPersisters;
};
