/*
 * Checks how a tray builds its grid of wells and its row of tubes, how positions are looked up,
 * and how trays and single containers are copied. Create fixes the grid; the lookups then hand out
 * pointers to positions that the tray holds, so a change made through such a pointer is seen by
 * the tray. Rows, columns and tube numbers count from 1, and row 0 addresses the tubes. GetWell
 * and GetTube return 0 on success and 1 for a position that does not exist, whereas GetContainer
 * reports a missing tube only through a null pointer.
 */
#include "worklist/CZarvoTray.h"

#include <gtest/gtest.h>

namespace
{
// Wraps the getter's output parameter so that an ID can be compared within one expression. The
// container must not be null.
QString IdOf(const CZarvoSampleContainer* container)
{
    QString id;
    container->GetSampleID(id);
    return id;
}
} // namespace

TEST(Tray, PlateOf96WellsNamesEveryWellAndTube)
{
    CZarvoTray tray;
    ASSERT_EQ(tray.Create(CZarvoTray::ZarvoPlate96, 10), 0);
    EXPECT_EQ(tray.GetNumRows(), 8);
    EXPECT_EQ(tray.GetNumColumns(), 12);
    for (int r = 1; r <= 8; ++r)
    {
        for (int c = 1; c <= 12; ++c)
        {
            CZarvoWell* well = nullptr;
            ASSERT_EQ(tray.GetWell(r, c, well), 0);
            EXPECT_EQ(well->GetRow(), r);
            EXPECT_EQ(well->GetColumn(), c);
            // The row gives the letter and the column is padded to two digits: row 1, column 1 is
            // A01 and row 8, column 12 is H12.
            EXPECT_EQ(IdOf(well), QString("%1%2").arg(QChar('A' + r - 1)).arg(c, 2, 10, QChar('0')));
        }
    }
    CZarvoTube* tube = nullptr;
    ASSERT_EQ(tray.GetTube(10, tube), 0);
    EXPECT_EQ(tube->GetTubeNumber(), 10);
    EXPECT_EQ(IdOf(tube), "T10");
    ASSERT_EQ(tray.GetTube(1, tube), 0);
    EXPECT_EQ(IdOf(tube), "T01");
    EXPECT_EQ(tray.GetTube(11, tube), 1);
    // The pointer still held tube 1 from the lookup before; a failed lookup has to clear it.
    EXPECT_EQ(tube, nullptr);
}

TEST(Tray, PlateOf384WellsEndsAtP24)
{
    CZarvoTray tray;
    tray.Create(CZarvoTray::ZarvoPlate384, 10);
    EXPECT_EQ(tray.GetPlateFormat(), CZarvoTray::ZarvoPlate384);
    CZarvoWell* well = nullptr;
    ASSERT_EQ(tray.GetWell(16, 24, well), 0);
    EXPECT_EQ(IdOf(well), "P24");
    EXPECT_EQ(tray.GetWell(17, 1, well), 1);
}

TEST(Tray, WithoutTubesNothingIsBuilt)
{
    // A tube count of zero or less stops the build of the wells as well, not just of the tubes.
    for (int tubes : {0, -3})
    {
        CZarvoTray tray;
        tray.Create(CZarvoTray::ZarvoPlate96, tubes);
        CZarvoWell* well = nullptr;
        CZarvoTube* tube = nullptr;
        EXPECT_EQ(tray.GetWell(1, 1, well), 1) << tubes;
        EXPECT_EQ(tray.GetTube(1, tube), 1) << tubes;
    }
}

TEST(Tray, UnknownFormatKeepsTheGridItHad)
{
    CZarvoTray fresh;
    // The cast makes a format value that the tray does not know. A new tray stays without wells
    // after it.
    fresh.Create(CZarvoTray::ZarvoPlateFormat(7), 10);
    CZarvoWell* well = nullptr;
    EXPECT_EQ(fresh.GetWell(1, 1, well), 1);

    CZarvoTray built;
    built.Create(CZarvoTray::ZarvoPlate384, 10);
    // The second Create must leave the first grid in place: still 16 rows, with the last well at
    // row 16, column 24.
    built.Create(CZarvoTray::ZarvoPlateFormat(7), 10);
    EXPECT_EQ(built.GetNumRows(), 16);
    EXPECT_EQ(built.GetWell(16, 24, well), 0);
}

TEST(Tray, LookupsOutsideTheGridGiveNothing)
{
    CZarvoTray tray;
    tray.Create(CZarvoTray::ZarvoPlate96, 10);
    struct Case
    {
        int row, column;
    };
    // The pointer starts at a real object before each lookup, so finding null afterwards proves
    // that the lookup itself cleared it.
    CZarvoWell stale;
    // The valid range is 1 to 8 for rows and 1 to 12 for columns. The cases step over each of the
    // four edges by one and also try negative values.
    for (const Case& c : {Case{0, 5}, Case{9, 1}, Case{1, 13}, Case{1, 0}, Case{-1, 3}, Case{3, -1}})
    {
        CZarvoWell* well = &stale;
        EXPECT_EQ(tray.GetWell(c.row, c.column, well), 1) << c.row << "," << c.column;
        EXPECT_EQ(well, nullptr);
    }
}

TEST(Tray, ContainerOfRowZeroIsTheTubeOfThatNumber)
{
    CZarvoTray tray;
    tray.Create(CZarvoTray::ZarvoPlate96, 10);
    CZarvoSampleContainer* container = nullptr;
    EXPECT_EQ(tray.GetContainer(0, 3, container), 0);
    ASSERT_NE(dynamic_cast<CZarvoTube*>(container), nullptr);
    EXPECT_EQ(dynamic_cast<CZarvoTube*>(container)->GetTubeNumber(), 3);

    // The result is 0 even though there is no tube 11, so a caller has to test the pointer and not
    // the return value. The same goes for tube 0.
    EXPECT_EQ(tray.GetContainer(0, 11, container), 0);
    EXPECT_EQ(container, nullptr);
    EXPECT_EQ(tray.GetContainer(0, 0, container), 0);
    EXPECT_EQ(container, nullptr);

    EXPECT_EQ(tray.GetContainer(8, 12, container), 0);
    ASSERT_NE(dynamic_cast<CZarvoWell*>(container), nullptr);
    EXPECT_EQ(IdOf(container), "H12");
}

TEST(Tray, ResetMixStartTimesClearsWellsAndTubes)
{
    CZarvoTray tray;
    tray.Create(CZarvoTray::ZarvoPlate96, 10);
    CZarvoWell* well = nullptr;
    CZarvoTube* tube = nullptr;
    tray.GetWell(4, 7, well);
    tray.GetTube(10, tube);
    well->SetMixStartTime(1234);
    tube->SetMixStartTime(99);
    EXPECT_EQ(tray.ResetMixStartTimes(), 0);
    EXPECT_EQ(well->GetMixStartTime(), 0);
    EXPECT_EQ(tube->GetMixStartTime(), 0);
}

TEST(Tray, CopyHasPositionsOfItsOwn)
{
    CZarvoTray tray;
    tray.Create(CZarvoTray::ZarvoPlate96, 10);
    CZarvoWell* well = nullptr;
    tray.GetWell(1, 1, well);
    well->SetSampleID("before");
    // The copy is taken between the two IDs. If it shared its wells with the source it would show
    // the later one, "after".
    CZarvoTray copy(tray);
    well->SetSampleID("after");
    CZarvoWell* copied = nullptr;
    copy.GetWell(1, 1, copied);
    EXPECT_NE(copied, well);
    EXPECT_EQ(IdOf(copied), "before");
}

TEST(SampleContainer, DefaultsAndCopiesEveryField)
{
    CZarvoWell well;
    EXPECT_FALSE(well.GetAcquisitionState());
    EXPECT_EQ(well.GetEventsToAcquire(), 1000);
    EXPECT_EQ(well.GetNumReplicates(), 1);
    EXPECT_FLOAT_EQ(well.GetDilutionFactor(), 20.0f);
    EXPECT_FLOAT_EQ(well.GetOriginalVolume(), 10.0f);
    EXPECT_EQ(well.GetMixSpeed(), 2);
    EXPECT_EQ(well.GetMixTime(), 2);
    EXPECT_EQ(well.GetSampleType(), CZarvoSampleContainer::ZarvoSample);

    // None of these values is the default of its field, so a field that the assignment leaves out
    // shows up in the copy.
    well.SetPosition(3, 4);
    well.SetLotno("L-17");
    well.SetExpdate("2031-01");
    well.SetReagentType(5);
    well.SetNumReplicatesRun(2);
    well.SetSampleType(CZarvoSampleContainer::ZarvoPositiveControl);
    // Built first and assigned afterwards, so that the assignment operator runs and not the copy
    // constructor.
    CZarvoWell copy;
    copy = well;
    QString lot, date;
    copy.GetLotno(lot);
    copy.GetExpdate(date);
    EXPECT_EQ(copy.GetRow(), 3);
    EXPECT_EQ(copy.GetColumn(), 4);
    EXPECT_EQ(lot, "L-17");
    EXPECT_EQ(date, "2031-01");
    EXPECT_EQ(copy.GetReagentType(), 5);
    EXPECT_EQ(copy.GetNumReplicatesRun(), 2);
    EXPECT_EQ(copy.GetSampleType(), CZarvoSampleContainer::ZarvoPositiveControl);
}
