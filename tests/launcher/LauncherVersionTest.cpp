// Version strings and the version section of executables: the documented examples, the order, the
// filter, and inputs mutated at random (this program is built with the address and undefined-behaviour
// sanitizers).
#include "ElfTestImage.h"

#include "kit/ZarvoVersion.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace
{
// The buffer holds a pointer to the byte array and not a copy, so the local array is declared
// first and outlives it. readVersionSection then works on an in-memory device as it would on an
// opened file.
QByteArray sectionOf(const QByteArray& image)
{
    QByteArray bytes = image;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readVersionSection(buffer);
}
} // namespace

TEST(LauncherVersion, ReadsMajorMinorReleaseKindAndBuild)
{
    const struct
    {
        const char* text;
        // The rows fix the numbers of the kinds: d is 0, a is 1, b is 2, rc is 3, and 4 stands for
        // no known kind. An unknown word still passes its number on, so "3.1gamma9" has kind 4 and
        // build 9. Letters ahead of the first digit are skipped, so "rc1.2" reads as 1.2 with kind
        // 4.
        int major, minor, kind, build;
    } cases[] = {
        {"3.1.1", 3, 1, 4, 0},
        {"3.1.1b2", 3, 1, 2, 2},
        {"3.1.1beta2", 3, 1, 2, 2},
        {"3.0rc1", 3, 0, 3, 1},
        {"2.5a", 2, 5, 1, 0},
        {"2.5alpha3", 2, 5, 1, 3},
        {"4.2d7", 4, 2, 0, 7},
        {"4.2RC12", 4, 2, 3, 12},
        {"3.1b", 3, 1, 2, 0},
        {"3.1gamma9", 3, 1, 4, 9},
        {"3.1.0", 3, 1, 4, 0},
        {"12.34", 12, 34, 4, 0},
        {"v7", 7, 0, 4, 0},
        {"", 0, 0, 4, 0},
        {"beta", 0, 0, 4, 0},
        {"rc1.2", 1, 2, 4, 0},
        {"3.1 beta 2", 3, 1, 2, 2},
        {"99999999999999.1", 2147483647, 1, 4, 0},
    };
    for (const auto& c : cases)
    {
        const QString v = QString::fromLatin1(c.text);
        EXPECT_EQ(versionMajor(v), c.major) << c.text;
        EXPECT_EQ(versionMinor(v), c.minor) << c.text;
        EXPECT_EQ(versionReleaseKind(v), c.kind) << c.text;
        EXPECT_EQ(versionBuild(v), c.build) << c.text;
    }
}

TEST(LauncherVersion, OrdersByMajorMinorReleaseKindAndBuild)
{
    // Each lower than the next.
    const QStringList ascending = {"2.5a", "2.9", "3.0d1", "3.0a2", "3.0b1", "3.0b2", "3.0rc1", "3.0", "3.1b1",
                                   "3.1", "3.10", "4.0"};
    // Each neighbouring pair is compared both ways, so a comparison that gives one sign whatever
    // the order fails. The minor number counts as a whole number: 3.10 is minor 10 and comes after
    // minor 1.
    for (int i = 0; i + 1 < ascending.size(); ++i)
    {
        EXPECT_LT(compareVersions(ascending[i], ascending[i + 1]), 0) << qPrintable(ascending[i]);
        EXPECT_GT(compareVersions(ascending[i + 1], ascending[i]), 0) << qPrintable(ascending[i]);
    }
    // The third number has no part in the order: both strings give major 3, minor 1, kind 4 and
    // build 0.
    EXPECT_EQ(compareVersions("3.1", "3.1.0"), 0);
}

TEST(LauncherVersion, KeepsVersionsNotOlderByMajorAndMinor)
{
    // "4.0" stands before "4.0rc1" on purpose of the check: the expected lists keep this order, so
    // the filter must not sort what it returns.
    const QStringList installed = {"2.9", "3.0", "3.1b1", "3.1", "3.2", "4.0", "4.0rc1"};
    const struct
    {
        const char* minimum;
        bool preReleases;
        // A minimum of "3.0.5" still keeps "3.0", because only 3 and 0 are compared. With
        // pre-releases off, "3.1b1" and "4.0rc1" drop out although their numbers are high enough.
        QStringList kept;
    } cases[] = {
        {"3.1", true, {"3.1b1", "3.1", "3.2", "4.0", "4.0rc1"}},
        {"3.1", false, {"3.1", "3.2", "4.0"}},
        {"3.0.5", true, {"3.0", "3.1b1", "3.1", "3.2", "4.0", "4.0rc1"}},
        // The minimum's release kind and build are not looked at.
        {"3.1rc9", false, {"3.1", "3.2", "4.0"}},
        {"5.0", true, {}},
        {"0.0", true, installed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionsNotOlderThan(installed, c.minimum, c.preReleases), c.kept) << c.minimum;
}

TEST(LauncherVersionSection, ReadsTheSectionOfEveryElfForm)
{
    const QByteArray text = "ProductName=Quorla\nProductVersion=3.1b2\n";
    for (bool is64 : {true, false})
        for (bool bigEndian : {false, true})
        {
            const QByteArray section = sectionOf(ElfTestImage::make(text, is64, bigEndian));
            EXPECT_EQ(section, text) << is64 << bigEndian;
            EXPECT_EQ(versionInfoValue(section, "ProductName"), "Quorla");
            EXPECT_EQ(versionInfoValue(section, "ProductVersion"), "3.1b2");
        }
    EXPECT_TRUE(sectionOf(ElfTestImage::make({})).isEmpty());
    // The script holds a valid key line but is no ELF image, so text found outside a version
    // section must not count.
    EXPECT_TRUE(sectionOf("#!/bin/sh\necho ProductName=Quorla\n").isEmpty());
    EXPECT_TRUE(sectionOf({}).isEmpty());
    // Values end at the line's end or a terminating zero; a missing key gives nothing.
    EXPECT_EQ(versionInfoValue(QByteArray("ProductName=Quorla Pro\r\nX=1\0junk", 32), "ProductName"),
              "Quorla Pro");
    EXPECT_EQ(versionInfoValue("ProductName=Quorla\n", "ProductVersion"), "");
}

TEST(LauncherVersionSection, SurvivesMutatedAndCutImages)
{
    // A fixed seed repeats the same edits in each run, so a failing round can be reproduced.
    QRandomGenerator random(20261218);
    const QByteArray text = "ProductName=Quorla\nProductVersion=3.1\n";
    // The two images differ in both word size and byte order; even rounds edit the 64-bit one and
    // odd rounds the 32-bit big-endian one.
    const QByteArray images[] = {ElfTestImage::make(text, true, false), ElfTestImage::make(text, false, true)};
    int found = 0;
    for (int round = 0; round < 20000; ++round)
    {
        QByteArray image = images[round % 2];
        const int edits = 1 + int(random.bounded(6));
        for (int e = 0; e < edits; ++e)
        {
            const int at = int(random.bounded(image.size()));
            switch (random.bounded(4))
            {
            case 0:
                image[at] = char(random.bounded(256));
                break;
            case 1:
                image[at] = char(0xFF);
                break;
            case 2:
                image.truncate(at);
                break;
            // Equal bytes read the same in either byte order: four of them give 0x7F7F7F7F, or
            // 2139062143, which stays positive as a signed number and so tests offsets and sizes
            // far past the end.
            default:
                // A run of large values over a header field.
                for (int i = at; i < image.size() && i < at + 8; ++i)
                    image[i] = char(0x7F);
                break;
            }
            // Cutting at position 0 empties the image, and the next edit would then have no
            // position to draw. This break leaves the loop over the edits.
            if (image.isEmpty())
                break;
        }
        const QByteArray section = sectionOf(image);
        // An edited size field can claim far more than the image holds, yet at most 65536 bytes
        // may come back.
        ASSERT_LE(section.size(), 1 << 16);
        if (section == text)
            ++found;
        // Whatever came out parses.
        versionMajor(versionInfoValue(section, "ProductVersion"));
    }
    // Edits that miss the fields that matter leave the section readable, so the whole path ran too.
    EXPECT_GT(found, 0);
}

TEST(LauncherVersion, SurvivesRandomTexts)
{
    QRandomGenerator random(77);
    const char alphabet[] = "0123456789.abrcdABRC -_x\xe9";
    for (int round = 0; round < 50000; ++round)
    {
        QString text;
        const int length = int(random.bounded(24));
        // The size of the array counts its terminating zero, so one is taken off to draw from the
        // visible characters and the Latin-1 byte 0xE9 alone.
        for (int i = 0; i < length; ++i)
            text += QLatin1Char(alphabet[random.bounded(int(sizeof(alphabet) - 1))]);
        const int kind = versionReleaseKind(text);
        ASSERT_GE(kind, 0);
        ASSERT_LE(kind, 4);
        // Up to 23 digits can follow each other here, far more than an int holds. Such a number
        // must stop at the int maximum and not wrap to a negative one.
        ASSERT_GE(versionMajor(text), 0);
        ASSERT_GE(versionBuild(text), 0);
        ASSERT_EQ(compareVersions(text, text), 0);
    }
}
