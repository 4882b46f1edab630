// The user's favourites: named shortcuts to a settings file, data file or program, kept per user in the
// launcher's settings file.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

class TLauncherFavorites : public QObject
{
    Q_OBJECT
public:
    // maxCount 0 or less: unlimited.
    explicit TLauncherFavorites(int maxCount, QObject* parent = nullptr);

    virtual void addFavorite(const QString& path, const QString& name);
    virtual int count() const;
    virtual void clear();
    virtual bool containsPath(const QString& path) const;
    virtual void removeAt(int index);
    virtual QString path(int index) const;
    virtual QString name(int index) const;
    virtual void save(QSettings& settings);
    virtual void load(QSettings& settings);

    void setUserGroup(const QString& group) { userGroup = group; }
    QString group() const { return userGroup; }
    const QStringList& pathList() const { return paths; }
    const QStringList& nameList() const { return names; }

    // The stored key of favourite position (from 1) and name, and the name a stored key gives back.
    static QString storageKey(int position, const QString& name);
    static QString nameOfKey(const QString& key);
    // A settings key that holds "/" or "\" (which the store would read as group separators) escaped, and
    // the text it stands for; keys without them stay as they are.
    static QString escapeKey(const QString& text);
    static QString unescapeKey(const QString& key);

private:
    QStringList paths;
    QStringList names;
    QString userGroup;
    int maxCount = 0;
};
