#include "TLauncherFavorites.h"

#include <QCoreApplication>
#include <QSettings>

TLauncherFavorites::TLauncherFavorites(int maxCount, QObject* parent) : QObject(parent), maxCount(maxCount)
{
}

void TLauncherFavorites::addFavorite(const QString& path, const QString& name)
{
    if (names.contains(name, Qt::CaseInsensitive))
        return;
    paths.append(path);
    names.append(name);
    while (maxCount > 0 && names.size() > maxCount)
        removeAt(0);
}

int TLauncherFavorites::count() const
{
    return int(names.size());
}

void TLauncherFavorites::clear()
{
    paths.clear();
    names.clear();
}

bool TLauncherFavorites::containsPath(const QString& path) const
{
    return paths.contains(path);
}

void TLauncherFavorites::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    paths.removeAt(index);
    names.removeAt(index);
}

QString TLauncherFavorites::path(int index) const
{
    return index >= 0 && index < count() ? paths.at(index) : QString();
}

QString TLauncherFavorites::name(int index) const
{
    return index >= 0 && index < count() ? names.at(index) : QString();
}

// The settings store reads "/" and "\" in a key as group separators, so a name holding either (a typed
// path such as "C:/data/Run") would turn into nested groups and be lost on reading: such names are
// percent-escaped, "%" with them so that the escape reads back. Other names stay as they are.
QString TLauncherFavorites::escapeKey(const QString& text)
{
    QString stored = text;
    if (stored.contains(QLatin1Char('/')) || stored.contains(QLatin1Char('\\')))
    {
        stored.replace(QLatin1Char('%'), QLatin1String("%25"));
        stored.replace(QLatin1Char('/'), QLatin1String("%2F"));
        stored.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    }
    return stored;
}

QString TLauncherFavorites::unescapeKey(const QString& key)
{
    QString text = key;
    if (text.contains(QLatin1String("%2F"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("%5C"), Qt::CaseInsensitive))
    {
        text.replace(QLatin1String("%2F"), QLatin1String("/"), Qt::CaseInsensitive);
        text.replace(QLatin1String("%5C"), QLatin1String("\\"), Qt::CaseInsensitive);
        text.replace(QLatin1String("%25"), QLatin1String("%"));
    }
    return text;
}

QString TLauncherFavorites::storageKey(int position, const QString& name)
{
    return QCoreApplication::translate("TLauncherFavorites", "%1#%2").arg(position).arg(escapeKey(name));
}

QString TLauncherFavorites::nameOfKey(const QString& key)
{
    const qsizetype hash = key.indexOf(QLatin1Char('#'));
    return unescapeKey(hash < 0 ? key : key.mid(hash + 1));
}

void TLauncherFavorites::save(QSettings& settings)
{
    settings.beginGroup(userGroup);
    settings.remove(QStringLiteral("Favorites"));
    settings.beginGroup(QStringLiteral("Favorites"));
    for (int i = 0; i < count(); ++i)
        settings.setValue(storageKey(i + 1, names.at(i)), paths.at(i));
    settings.endGroup();
    settings.endGroup();
}

void TLauncherFavorites::load(QSettings& settings)
{
    clear();
    settings.beginGroup(userGroup);
    settings.beginGroup(QStringLiteral("Favorites"));
    for (const QString& key : settings.childKeys())
        addFavorite(settings.value(key).toString(), nameOfKey(key));
    settings.endGroup();
    settings.endGroup();
}
