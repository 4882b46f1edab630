// Remembers a window's position, size and visibility in the settings store under one name.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class QSettings;

class TGeometrySettingsPersister
{
public:
    TGeometrySettingsPersister(QWidget* widget, const QString& name, const QPoint& defaultPos,
                               const QSize& defaultSize);
    virtual ~TGeometrySettingsPersister();
    TGeometrySettingsPersister(const TGeometrySettingsPersister&) = delete;
    TGeometrySettingsPersister& operator=(const TGeometrySettingsPersister&) = delete;

    virtual void restore(QSettings& s);
    virtual void save(QSettings& s);
    // Null once the widget has been destroyed.
    virtual QWidget* widget() const;

    QString name() const { return mName; }

protected:
    QString key(const char* keyTemplate) const;

private:
    QPointer<QWidget> mWidget;
    QString mName;
    QPoint mDefaultPos;
    QSize mDefaultSize;
};
