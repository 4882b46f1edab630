// The quantitation plate map without its window: indexes, types, the rack, the selection rules, the menu,
// the assignment of types with its replicate groups, and the tool tips.
#include "TKelvaraPlate.h"

#include <gtest/gtest.h>

#include <map>

using namespace Kelvara;

namespace
{
// The engine's records as the quantitation engine keeps them: known positions only.
struct TFakeEngine
{
    // One call of SetWellInfo with its arguments in order, so that a test can check which head
    // each well was given.
    struct TCall
    {
        int index, type;
        float quantity, dilution;
        int head;
    };
    std::vector<TCall> calls;
    // Keyed by the plate index, 0 to 95 for wells and from 96 for tubes. Only the tests fill it:
    // SetWellInfo below logs its calls and leaves these records alone.
    std::map<int, TWellInfo> records;
    std::map<int, std::pair<float, float>> groups; // index -> mean, cv
    int reads = 0;

    // The functions capture this engine by pointer, so it must outlive each port made from it and
    // must not be moved meanwhile. Ports made later read the same records.
    TEnginePort Port()
    {
        TEnginePort port;
        port.GetKVWellInfo = [this](int index, int* type, float* mfi, float* quantity, float* dilution, int* replicate,
                                    char* label, int size) {
            ++reads;
            auto it = records.find(index);
            if (it == records.end())
                return; // writes nothing, as the engine does
            *type = it->second.Type;
            *mfi = it->second.MFI;
            *quantity = it->second.Quantity;
            *dilution = it->second.Dilution;
            // A negative replicate is not written either, so the caller keeps whatever it set
            // before the call.
            if (it->second.Replicate >= 0)
                *replicate = it->second.Replicate;
            // qstrncpy cuts a long label to the buffer and still ends it with a zero byte.
            qstrncpy(label, it->second.Label.toLatin1().constData(), size_t(size));
        };
        port.SetWellInfo = [this](int index, int type, float quantity, float dilution, int head) {
            calls.push_back({index, type, quantity, dilution, head});
        };
        // An index without a group answers -1 for the mean, and likewise for the CV.
        port.GetAvgQtyForReplicate = [this](int index) { return groups.count(index) ? groups[index].first : -1.0f; };
        port.GetCVQtyForReplicate = [this](int index) { return groups.count(index) ? groups[index].second : -1.0f; };
        return port;
    }
};
} // namespace

TEST(KelvaraPlate, IndexesOfWellsAndTubes)
{
    // Wells count along the rows, (row - 1) * 12 + column - 1, so B03 is 12 + 2 = 14. Row 0 stands
    // for the tube rack, whose 16 tubes follow the 96 wells: tube 16 is 95 + 16 = 111.
    const struct
    {
        TPlace place;
        int index;
    } cases[] = {{{1, 1}, 0}, {{1, 12}, 11}, {{2, 1}, 12}, {{2, 3}, 14}, {{8, 12}, 95}, {{0, 1}, 96}, {{0, 16}, 111}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(IndexOf(c.place), c.index);
        EXPECT_EQ(PlaceOf(c.index), c.place) << c.index;
    }
    // 112 is the first index past the rack. Both directions report a place that does not exist
    // with -1, as for row 9 and tube 17 below.
    EXPECT_EQ(PlaceOf(112).Row, -1);
    EXPECT_EQ(PlaceOf(-1).Row, -1);
    EXPECT_EQ(IndexOf({9, 1}), -1);
    EXPECT_EQ(IndexOf({0, 17}), -1);
}

TEST(KelvaraPlate, WellTypesAbbreviationsAndColours)
{
    // Colours hold red in the low byte, so 0x0000FF is red and 0x00FFFF yellow. The type number is
    // also the index into WellTypes, which ties the order of that table to these values.
    const struct
    {
        int type;
        const char* abbreviation;
        Vcl::TColor colour;
        const char* legend;
    } cases[] = {{0, "STD", 0x008000, "Standard"}, {1, "UNK", 0x0000FF, "Unknown"}, {2, "CTL", 0x00FFFF, "Control"},
                 {3, "BLK", 7731103, "Blank"},     {4, "EMT", 0xFFFFFF, "Empty"},   {5, "EXC", 0x808080, "Excluded"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Abbreviation(c.type), QLatin1String(c.abbreviation));
        EXPECT_EQ(TypeColour(c.type), c.colour);
        EXPECT_STREQ(WellTypes()[std::size_t(c.type)].Legend, c.legend);
    }
    // The Blank colour is red 159, green 247, blue 117.
    EXPECT_EQ(Vcl::ToQColor(TypeColour(3)), QColor(159, 247, 117));
    // An unknown type is drawn white, the same colour as Empty, and has no abbreviation.
    EXPECT_EQ(TypeColour(6), Vcl::clWhite);
    EXPECT_EQ(Abbreviation(-1), QString());
}

TEST(KelvaraPlate, TubeRectangles)
{
    // Tubes are numbered from the right, and within a column from the bottom up: 1 lies below 2,
    // and 9 is four columns of 39 pixels further left. Tubes 11 to 16 stand three to a column and
    // are disabled. The picture is 17 pixels square inside a larger cell, and the cell is what a
    // click is tested against.
    const struct
    {
        int tube;
        TItemRect picture, cell;
        bool enabled;
    } cases[] = {
        {1, {246, 37, 263, 54}, {242, 31, 282, 62}, true},  {2, {246, 7, 263, 24}, {242, 0, 282, 31}, true},
        {9, {90, 37, 107, 54}, {86, 31, 126, 62}, true},    {10, {90, 7, 107, 24}, {86, 0, 126, 31}, true},
        {11, {49, 67, 66, 84}, {41, 62, 86, 93}, false},    {13, {49, 7, 66, 24}, {41, 0, 86, 31}, false},
        {14, {6, 67, 23, 84}, {-5, 62, 40, 93}, false},     {16, {6, 7, 23, 24}, {-5, 0, 40, 31}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(TubePicture(c.tube), c.picture) << c.tube;
        EXPECT_EQ(TubeCell(c.tube), c.cell) << c.tube;
        EXPECT_EQ(TubeEnabled(c.tube), c.enabled) << c.tube;
    }
    // The special tubes keep their rack colour whatever their type.
    for (int t : {12, 14, 15})
        EXPECT_EQ(TubeFill(t, Standard), 0xFFFF00) << t;
    for (int t : {11, 13, 16})
        EXPECT_EQ(TubeFill(t, Unknown), 0x00FFFF) << t;
    // An ordinary tube follows its type: red is the Unknown colour.
    EXPECT_EQ(TubeFill(3, Unknown), Vcl::clRed);
}

TEST(KelvaraPlate, HideTubesGeometry)
{
    // The argument tells whether the tubes are hidden, while the caption names what the button
    // will do next, hence "Show Tubes" for true.
    const TTubesLayout& hidden = TubesLayout(true);
    const TTubesLayout& shown = TubesLayout(false);
    EXPECT_STREQ(hidden.Caption, "Show Tubes");
    // With the rack gone the grid moves up from 93 to 12 and its cells grow from 21 to 28. The
    // info panel then starts at 12 + 264 = 276, directly under the grid; with the tubes shown it
    // sits to the right of it, at 296 beside a grid 290 wide.
    EXPECT_EQ((std::array{hidden.GridTop, hidden.GridHeight, hidden.GridWidth, hidden.CellSize, hidden.ButtonsLeft,
                          hidden.InfoTop, hidden.InfoLeft, hidden.InfoHeight, hidden.InfoWidth}),
              (std::array{12, 264, 380, 28, 384, 276, 2, 22, 380}));
    EXPECT_STREQ(shown.Caption, "Hide Tubes");
    EXPECT_EQ((std::array{shown.GridTop, shown.GridHeight, shown.GridWidth, shown.CellSize, shown.ButtonsLeft,
                          shown.InfoTop, shown.InfoLeft, shown.InfoHeight, shown.InfoWidth}),
              (std::array{93, 203, 290, 21, 305, 231, 296, 63, 130}));
}

TEST(KelvaraPlate, MenuListsSortedWithOneItemPerValue)
{
    // 10, 10 and 20: two items, 20 (tag 5) and 10 (tag 6).
    const QStringList standards = SortedLines(QStringLiteral("10,10,20,"), true);
    EXPECT_EQ(MenuItems(standards, 5), (std::vector<TMenuItem>{{QStringLiteral("20"), 5}, {QStringLiteral("10"), 6}}));
    // Sorting is by number: as text, "10" would come before "2.5". Tags count the distinct items,
    // so they run from 50 without gaps.
    const QStringList dilutions = SortedLines(QStringLiteral("10,1,2.5"), false);
    EXPECT_EQ(MenuItems(dilutions, 50),
              (std::vector<TMenuItem>{{QStringLiteral("1"), 50}, {QStringLiteral("2.5"), 51}, {QStringLiteral("10"), 52}}));
    EXPECT_TRUE(MenuItems(SortedLines(QStringLiteral("  "), true), 5).empty());
}

TEST(KelvaraPlate, TagsAssignTheirTypes)
{
    const QStringList standards = {QStringLiteral("40"), QStringLiteral("20")};
    const QStringList dilutions = {QStringLiteral("1"), QStringLiteral("2")};
    // A tag is its list's first tag plus the position in that list: 6 is the second standard, 20,
    // and 51 the second dilution, 2. Hence the lists must be in the same order as when the menu
    // was built. A quantity of -1 means none, and only standards carry one here.
    const struct
    {
        int tag;
        int type;
        float quantity, dilution;
    } cases[] = {{1, Excluded, -1, 1}, {3, Blank, -1, 1}, {4, Empty, -1, 1}, {5, Standard, 40, 1},
                 {6, Standard, 20, 1}, {51, Unknown, -1, 2}, {100, Control, -1, 1}};
    for (const auto& c : cases)
    {
        const TAssignment a = AssignmentOfTag(c.tag, standards, dilutions);
        EXPECT_EQ(a.Type, c.type) << c.tag;
        EXPECT_FLOAT_EQ(a.Quantity, c.quantity) << c.tag;
        EXPECT_FLOAT_EQ(a.Dilution, c.dilution) << c.tag;
    }
}

TEST(KelvaraPlate, OneActionLinksOneGroupUnlessShiftEmptyOrExcluded)
{
    // B01-B03 as standards: one group headed by 12; with Shift three groups of one; Empty and Excluded never link.
    const struct
    {
        int type;
        bool shift;
        std::vector<int> heads;
    } cases[] = {{Standard, false, {12, 12, 12}}, {Standard, true, {12, 13, 14}}, {Empty, false, {12, 13, 14}},
                 {Excluded, false, {12, 13, 14}}, {Unknown, false, {12, 12, 12}}};
    for (const auto& c : cases)
    {
        // A fresh engine and plate for each case keep the logged calls and the selection from
        // carrying over.
        TFakeEngine engine;
        TPlateModel plate;
        plate.GridMouseDown(2, 1, false, false);
        plate.GridMouseMove(2, 3);
        plate.GridMouseUp(2, 3);
        TAssignment a;
        a.Type = c.type;
        a.Quantity = c.type == Standard ? 10.0f : -1.0f;
        // The result 14 is the index of B03, the last well of the selection.
        EXPECT_EQ(plate.Assign(engine.Port(), a, c.shift), 14);
        ASSERT_EQ(engine.calls.size(), 3u);
        std::vector<int> heads;
        // The head is the index of the group's first well. A well that heads itself, such as 13
        // with 13, is a group of one.
        for (const auto& call : engine.calls)
            heads.push_back(call.head);
        EXPECT_EQ(heads, c.heads) << c.type << c.shift;
        // The model updates its own wells besides calling the engine, which is visible here
        // because the fake engine does not store what it is told.
        EXPECT_EQ(plate.Well(2, 2)->SampleCode, c.type);
    }
}

TEST(KelvaraPlate, GridSelectionRules)
{
    // The steps share one plate, and each starts from the selection and anchor left by the one
    // before, so their order matters.
    TPlateModel plate;
    // Wells are read row by row, which fixes the order of the expected names.
    auto selected = [&plate] {
        std::vector<QString> names;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                if (plate.Well(r, c)->Selected)
                    names.push_back(plate.Well(r, c)->SampleID);
        return names;
    };
    // A rectangle dragged from B03 to C04.
    plate.GridMouseDown(2, 3, false, false);
    plate.GridMouseMove(3, 4);
    EXPECT_FALSE(plate.GridMouseUp(3, 4));
    EXPECT_EQ(selected(), (std::vector<QString>{"B03", "B04", "C03", "C04"}));
    // Shift extends from the previous anchor.
    plate.GridMouseDown(2, 5, true, false);
    // The anchor is still B03, and the new rectangle replaces the old one: C03 and C04 are
    // dropped.
    plate.GridMouseUp(2, 5);
    EXPECT_EQ(selected(), (std::vector<QString>{"B03", "B04", "B05"}));
    // Ctrl-dragging over selected wells deselects them.
    plate.GridMouseDown(2, 4, false, true);
    plate.GridMouseMove(2, 5);
    plate.GridMouseUp(2, 5);
    EXPECT_EQ(selected(), (std::vector<QString>{"B03"}));
    // A row header takes the whole row; the corner the plate, with Ctrl toggled.
    plate.GridMouseDown(8, 0, false, false);
    plate.GridMouseUp(8, 0);
    // The plain press also cleared B03, leaving only H01 to H12.
    EXPECT_EQ(selected().size(), 12u);
    plate.GridMouseDown(0, 0, false, true);
    plate.GridMouseUp(0, 0);
    // Ctrl on the corner inverts the plate: the 12 selected wells go off and the other 96 - 12 =
    // 84 come on.
    EXPECT_EQ(selected().size(), 84u);
    // A single cell opens its data set; a right press on a selected well keeps the selection.
    plate.GridMouseDown(1, 1, false, false);
    // True means that press and release selected just one well; the drag from B03 to C04 above
    // returned false.
    EXPECT_TRUE(plate.GridMouseUp(1, 1));
    EXPECT_TRUE(plate.KeepsSelectionOnRightPress(1, 1));
    EXPECT_FALSE(plate.KeepsSelectionOnRightPress(1, 2));
    // Row 0 is the header here, not a well, so a right press on it has no selection to keep.
    EXPECT_FALSE(plate.KeepsSelectionOnRightPress(0, 1));
}

TEST(KelvaraPlate, SpecialTubesAreNeverSelected)
{
    TPlateModel plate;
    // A drag over the whole rack.
    plate.TubeMouseDown(QPoint(0, 0), false, false, false);
    plate.TubeMouseMove(QPoint(283, 92));
    plate.TubeMouseUp(QPoint(283, 92));
    for (int t = 1; t <= 16; ++t)
        EXPECT_EQ(plate.Tube(t)->Selected, t <= 10) << t;
    // A click on tube 3's cell selects it alone, and clears the plate's selection.
    plate.Well(1, 1)->Selected = true;
    plate.TubeMouseDown(QPoint(210, 40), false, false, false);
    plate.TubeMouseUp(QPoint(210, 40));
    for (int t = 1; t <= 16; ++t)
        EXPECT_EQ(plate.Tube(t)->Selected, t == 3) << t;
    EXPECT_FALSE(plate.Well(1, 1)->Selected);
    // Hit testing still finds a disabled tube; being disabled only bars it from selection.
    EXPECT_EQ(plate.TubeAt(QPoint(50, 70)), 11);
    EXPECT_EQ(plate.TubeAt(QPoint(250, 40)), 1);
}

TEST(KelvaraPlate, ToolTipsTextsColoursAndShowRules)
{
    TFakeEngine engine;
    TWellInfo standard;
    standard.Type = Standard;
    standard.Quantity = 10;
    // Replicates count from 0 in the engine and from 1 in the tip, with two digits: 0 reads STD01,
    // and the unknown's 1 reads UNK02.
    standard.Replicate = 0;
    standard.MFI = 12;
    engine.records[0] = standard;
    TWellInfo unknown;
    unknown.Type = Unknown;
    unknown.Quantity = 2.5f;
    unknown.Dilution = 2;
    unknown.Replicate = 1;
    // Index 97 is the second tube, 97 - 96 + 1, shown as T02.
    engine.records[97] = unknown;
    TWellInfo blank;
    blank.Type = Blank;
    blank.Replicate = 0;
    engine.records[1] = blank;
    TPlateModel plate;
    // The micro sign is the single Latin-1 byte B5, so the text has to be converted with
    // fromLatin1; read as UTF-8 that byte would be invalid.
    const QString unit = QString::fromLatin1("\xB5g/mL");
    TTip tip;
    bool hide = false;
    // With no tip showing, the first move over a well brings its tip at once. The assertion stops
    // the test if no tip came, as the text would then be unfilled.
    ASSERT_TRUE(plate.TipMove(0, engine.Port(), unit, tip, hide));
    EXPECT_EQ(tip.Text, QString::fromLatin1("Well: A01\r\nType: STD\r\n Rep: STD01\r\nConc: 10.000 \xB5g/mL"));
    EXPECT_EQ(tip.Colour, 0x008000);
    // The next well: the first tip goes, the second comes on the following move only.
    EXPECT_FALSE(plate.TipMove(1, engine.Port(), unit, tip, hide));
    EXPECT_TRUE(hide);
    ASSERT_TRUE(plate.TipMove(1, engine.Port(), unit, tip, hide));
    EXPECT_EQ(tip.Text, QStringLiteral("Well: A02\r\nType: BLK\r\n Rep: BLK01"));
    // A Blank's tip is black, not the pale green of its well, whereas Standard and Unknown use
    // their type colour.
    EXPECT_EQ(tip.Colour, Vcl::clBlack);
    // Hiding the tip first puts the plate back to showing none, so the move to 97 shows its tip
    // directly instead of spending one move on removing the old one.
    plate.HideTip();
    ASSERT_TRUE(plate.TipMove(97, engine.Port(), unit, tip, hide));
    EXPECT_EQ(tip.Text,
              QString::fromLatin1("Tube: T02\r\nType: UNK\r\n Rep: UNK02\r\nConc: 2.500 \xB5g/mL\r\nDiln: 2.000"));
    EXPECT_EQ(tip.Colour, Vcl::clRed);
    // Empty and unknown positions have none; the engine's silence reads as Empty, not as the last record.
    plate.HideTip();
    EXPECT_FALSE(plate.TipMove(5, engine.Port(), unit, tip, hide));
    EXPECT_EQ(ReadWellInfo(engine.Port(), 5).Type, Empty);
    // The port leaves its outputs untouched for an unknown index, so these are the values
    // ReadWellInfo sets before the call: Empty, and -1 for both MFI and replicate.
    EXPECT_FLOAT_EQ(ReadWellInfo(engine.Port(), 5).MFI, -1.0f);
    EXPECT_EQ(ReadWellInfo(engine.Port(), 5).Replicate, -1);
}
