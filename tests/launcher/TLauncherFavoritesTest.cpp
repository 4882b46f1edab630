// The favourites list and its storage under the user's group.
#include "TLauncherFavorites.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the list in memory and then through an ini file, where each favourite is a key of
// position, "#" and name whose value is the path. In this first test the eighth entry pushes out
// F1, "f5" counts as the F5 already there, while paths are compared with case. Positions run from
// 0 to 6, so removing at 7 or -1 changes nothing.
TEST(LauncherFavorites, KeepsTheSevenNewestAndIgnoresANameTwice)
{
    TLauncherFavorites favorites(7);
    for (int i = 1; i <= 8; ++i)
        favorites.addFavorite(QStringLiteral("/p/%1.zst").arg(i), QStringLiteral("F%1").arg(i));
    EXPECT_EQ(favorites.nameList(), QStringList({"F2", "F3", "F4", "F5", "F6", "F7", "F8"}));
    favorites.addFavorite("/other.zst", "f5");
    EXPECT_EQ(favorites.count(), 7);
    EXPECT_FALSE(favorites.containsPath("/other.zst"));
    EXPECT_TRUE(favorites.containsPath("/p/8.zst"));
    EXPECT_FALSE(favorites.containsPath("/P/8.zst"));
    favorites.removeAt(7);
    favorites.removeAt(-1);
    EXPECT_EQ(favorites.count(), 7);
    EXPECT_EQ(favorites.path(9), QString());
    EXPECT_EQ(favorites.name(0), "F2");
}

TEST(LauncherFavorites, StoresUnderTheUserAndReadsBackWhatWasSaved)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("ZarvoSoft.ini");
    {
        // The inner block ends the life of this QSettings, which writes its pending changes to the
        // file before the next one reads it.
        QSettings s(ini, QSettings::IniFormat);
        TLauncherFavorites favorites(7);
        favorites.setUserGroup("alice");
        // QSettings takes "/" in a key as a group separator, so this name would split into nested
        // groups if it were stored as it is.
        favorites.addFavorite("/data/Run.zst", "C:/data/Run");
        favorites.addFavorite("/data/b.zst", "back\\slash");
        favorites.addFavorite("/data/c.zst", "Ferrowin");
        favorites.addFavorite("/data/d.zst", "100% done");
        favorites.save(s);
    }
    QSettings s(ini, QSettings::IniFormat);
    s.beginGroup("alice");
    s.beginGroup("Favorites");
    // Plain names keep their keys; only "/" and "\" are escaped, and nothing turns into a group.
    EXPECT_EQ(s.childGroups(), QStringList());
    // Positions in the keys count from 1, so the third favourite is stored as "3#Ferrowin".
    EXPECT_EQ(s.value("3#Ferrowin").toString(), "/data/c.zst");
    EXPECT_EQ(s.value("4#100% done").toString(), "/data/d.zst");
    // Both groups are left again because load, like save, is handed settings at their top level
    // and finds the user's group itself.
    s.endGroup();
    s.endGroup();

    TLauncherFavorites loaded(7);
    loaded.setUserGroup("alice");
    loaded.load(s);
    EXPECT_EQ(loaded.nameList(), QStringList({"C:/data/Run", "back\\slash", "Ferrowin", "100% done"}));
    EXPECT_EQ(loaded.pathList(), QStringList({"/data/Run.zst", "/data/b.zst", "/data/c.zst", "/data/d.zst"}));

    TLauncherFavorites other(7);
    other.setUserGroup("bob");
    other.load(s);
    EXPECT_EQ(other.count(), 0);
}

TEST(LauncherFavorites, LoadingDropsACaseDuplicateAndTakesOldKeysAsNames)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("ZarvoSoft.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        // "1#A" takes the name first, so "2#a" is dropped with its path. "3#x#y" is split at its
        // first "#", which leaves "x#y", and "Quorla" without a number comes after the numbered
        // ones.
        s.setValue("u/Favorites/1#A", "/a.zst");
        s.setValue("u/Favorites/2#a", "/second.zst");
        s.setValue("u/Favorites/Quorla", "/q");
        s.setValue("u/Favorites/3#x#y", "/xy.zst");
    }
    QSettings s(ini, QSettings::IniFormat);
    TLauncherFavorites favorites(7);
    favorites.setUserGroup("u");
    favorites.load(s);
    EXPECT_EQ(favorites.nameList(), QStringList({"A", "x#y", "Quorla"}));
    EXPECT_EQ(favorites.path(0), "/a.zst");
}
