// The worklist page's pure parts: the container entries of the automation group, the per-user settings
// file and the fixed tables.
#include "editor/TContainerEntry.h"
#include "editor/TSettingsIni.h"
#include "editor/TTrovlaneTables.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ContainerEntry, EntriesAreNormalisedOrResetToTheirFieldsDefault)
{
    using F = TContainerField;
    const struct
    {
        F field;
        const char* typed;
        const char* adjust; // the adjust-settings field
        const char* shown;
        bool stored, modified;
    } cases[] = {
        {F::AdjustSettings, "c7", "", "C07", true, true},
        {F::AdjustSettings, "a5", "", "A05", true, true},
        {F::AdjustSettings, "t3", "", "T03", true, true},
        {F::AdjustSettings, "h12", "", "H12", true, true},
        {F::AdjustSettings, "T10", "", "T10", true, true},
        {F::AdjustSettings, "T11", "", "A01", false, true},
        {F::AdjustSettings, "A13", "", "A01", false, true},
        {F::AdjustSettings, "A0", "", "A01", false, true},
        {F::AdjustSettings, "I5", "", "A01", false, true},
        {F::AdjustSettings, "A012", "", "A01", false, true}, // more than 3 characters
        {F::AdjustSettings, "w3", "", "A01", false, true},   // no wash place for adjusting
        {F::AdjustSettings, "", "", "A01", false, true},
        // No whole number after the letter: invalid, never a conversion error.
        {F::AdjustSettings, "Ax", "", "A01", false, true},
        {F::AdjustSettings, "B1x", "", "A01", false, true},
        {F::AdjustSettings, "C-1", "", "A01", false, true},
        {F::AdjustSettings, "D+5", "", "A01", false, true},
        {F::Backflush, "w3", "A01", "w3", true, true},
        {F::Backflush, "W6", "A01", "W6", true, true}, // as typed
        {F::Backflush, "w7", "A01", "w1", false, false},
        {F::Backflush, "w12", "A01", "w1", false, false},
        {F::Backflush, "b5", "A01", "B05", true, true},
        {F::Backflush, "a1", "A01", "w1", false, false}, // the adjust-settings container
        {F::QuickClean, "w3", "A01", "w3", true, true},
        {F::QuickClean, "c7", "C07", "w4", false, false},
        {F::QuickClean, "wx", "A01", "w4", false, false},
        {F::QuickClean, "T5", "A01", "T05", true, true},
    };
    for (const auto& c : cases)
    {
        const TContainerEntryResult r = ContainerEntry(c.field, QString::fromLatin1(c.typed), QString::fromLatin1(c.adjust));
        EXPECT_EQ(r.Text, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(r.Store, c.stored) << c.typed;
        EXPECT_EQ(r.Modified, c.modified) << c.typed;
    }
}

TEST(SettingsIni, AKeyWithABackslashIsWrittenAsItStandsAndEveryOtherLineIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Samples/Settings.ini"));
    const QString key = QStringLiteral("LAB-PC\\anna");
    EXPECT_EQ(ReadIniValue(path, QStringLiteral("SolvanePro Clean"), key, QStringLiteral("-1")), QStringLiteral("-1"));
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("SolvanePro Clean"), key, QStringLiteral("1")));
    QFile created(path);
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(created.readAll(), QByteArray("[SolvanePro Clean]\r\nLAB-PC\\anna=1\r\n"));
    created.close();

    const QByteArray before = "; kept\r\n[Kelvara Clean]\r\nLAB-PC\\anna=0\r\n\r\n[SolvanePro Clean]\r\n"
                              "LAB-PC\\bert=0\r\nlab-pc\\ANNA = 1\r\n\r\n[Other]\r\nZ\xe4hler=\xe9t\xe9\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();
    EXPECT_EQ(ReadIniValue(path, QStringLiteral("solvanepro clean"), key, QStringLiteral("-1")), QStringLiteral("1"));
    EXPECT_EQ(ReadIniValue(path, QStringLiteral("Other"), QString::fromLatin1("Z\xe4hler"), QString()),
              QString::fromLatin1("\xe9t\xe9"));
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("SolvanePro Clean"), key, QStringLiteral("0")));
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("SolvanePro Clean"), QStringLiteral("LAB-PC\\carl"), QStringLiteral("1")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("; kept\r\n[Kelvara Clean]\r\nLAB-PC\\anna=0\r\n\r\n[SolvanePro Clean]\r\n"
                                         "LAB-PC\\bert=0\r\nLAB-PC\\anna=0\r\nLAB-PC\\carl=1\r\n\r\n[Other]\r\n"
                                         "Z\xe4hler=\xe9t\xe9\r\n"));
}

TEST(TrovlaneTables, EachChoiceStandsForItsCode)
{
    const struct
    {
        const char* text;
        int code;
    } frequencies[] = {{"Once at the end of plate.", 96}, {"Every 48 samples.", 48}, {"Every 24 samples.", 24},
                       {"Every 12 samples.", 12}},
      washTubes[] = {{"Default Tubes", 0}, {"T01 & T03", 3},  {"T02 & T04", 4},   {"T04 & T06", 6},
                     {"T07 & T09", 9},     {"T08 & T10", 10}, {" w2  &  w5", 15}, {"Auto Selection", 100}},
      clogs[] = {{"", 0}, {"Backflush", 1}, {"Quick Clean", 2}, {"Abort", 3}};
    auto check = [](const auto& table, const auto& expected) {
        ASSERT_EQ(std::size(table), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i)
        {
            EXPECT_STREQ(table[i].Text, expected[i].text);
            EXPECT_EQ(table[i].Code, expected[i].code);
            EXPECT_EQ(EntryOfCode(table, expected[i].code), int(i));
        }
    };
    check(QuickCleanFrequencies, frequencies);
    check(WashTubePairs, washTubes);
    check(ClogOperations, clogs);
    EXPECT_EQ(EntryOfCode(WashTubePairs, 5), -1);

    const struct
    {
        int code, events;
        bool mixing, dilution, limits, quellmar, reagent;
        const char* name;
    } assays[] = {
        {0, 0, false, true, false, true, false, nullptr},     {14, 0, false, true, false, false, true, nullptr},
        {15, 5000, true, true, true, false, false, "Zarvo SolvanePro"},
        {18, 5000, true, true, true, false, false, "Zarvo SolvanePro"},
        {19, 500, true, true, true, false, false, "Zarvo Kelvara"}, {7, 0, false, false, false, false, false, nullptr},
    };
    for (const auto& a : assays)
    {
        const TAssayDefaults& row = AssayDefaultsOf(a.code);
        EXPECT_EQ(row.UnacquiredEvents, a.events) << a.code;
        EXPECT_EQ(row.PerContainerMixing, a.mixing) << a.code;
        EXPECT_EQ(row.DilutionFields, a.dilution) << a.code;
        EXPECT_EQ(row.LimitFields, a.limits) << a.code;
        EXPECT_EQ(row.QuellmarBox, a.quellmar) << a.code;
        EXPECT_EQ(row.ReagentChoice, a.reagent) << a.code;
        EXPECT_STREQ(row.AssayBoxName ? row.AssayBoxName : "", a.name ? a.name : "") << a.code;
    }
    EXPECT_EQ(AssayDefaultsOf(19).HighLimit, 2500);
    EXPECT_FALSE(AssayDefaultsOf(19).FerrowinPanel);
    EXPECT_TRUE(AssayDefaultsOf(18).FerrowinPanel);
    EXPECT_EQ(AutomationDocVersion, 11);
    EXPECT_EQ(PlainDocVersion, 4);
}
