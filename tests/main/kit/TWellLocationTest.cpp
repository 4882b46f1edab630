// Well locations: names, the stored "row,column" form and the parser, over every well of both plate sizes
// and the ten tubes, and the edge cases of the name, validity and parsing rules.
#include "kit/TWellLocation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
// Compares the location class with names and texts worked out separately, first over each position
// of the 8 by 12 and 16 by 24 plates and the ten tubes, then over tables of edge cases. A position
// is a zero-based row and column, and row -1 marks a tube whose number is the column plus one. The
// constructor that takes a text accepts both the name and the stored form, so each position is
// written both ways and parsed back.
std::vector<TWellLocation> everyPosition()
{
    std::vector<TWellLocation> positions;
    // The wells of the small plate come up again in the large one: 96 + 384 + 10 gives 490
    // entries, which costs nothing but time.
    for (const auto& [rows, columns] : {std::pair{8, 12}, std::pair{16, 24}})
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                positions.emplace_back(row, column);
    for (int tube = 0; tube < 10; ++tube)
        positions.emplace_back(-1, tube);
    return positions;
}

// The name written independently: the row letter (or "Tube") and the column from 1 in two digits.
std::string expectedName(int row, int column)
{
    char text[16];
    if (row < 0)
        std::snprintf(text, sizeof text, "Tube%02d", column + 1);
    else
        std::snprintf(text, sizeof text, "%c%02d", 'A' + row, column + 1);
    return text;
}
} // namespace

TEST(WellLocation, EveryWellOfBothPlatesAndEveryTubeRoundTrips)
{
    for (const TWellLocation& position : everyPosition())
    {
        const std::string where = position.toString().toStdString();
        EXPECT_TRUE(position.isValid()) << where;
        EXPECT_EQ(position.name().toStdString(), expectedName(position.row(), position.column()));
        EXPECT_EQ(TWellLocation(position.name()), position) << where;
        // Names are read without regard to case, so h12 and tube03 are as good as H12 and Tube03.
        EXPECT_EQ(TWellLocation(position.name().toLower()), position) << where;
        EXPECT_EQ(position.toString(),
                  QStringLiteral("%1,%2").arg(position.row()).arg(position.column()));
        // For a tube this text starts with a minus sign, as in -1,3, so the parser has to take a
        // negative row.
        EXPECT_EQ(TWellLocation(position.toString()), position) << where;
        EXPECT_EQ(TWellLocation::name(position.row(), position.column()), position.name());
    }
}

TEST(WellLocation, NamesOfEdgeCases)
{
    // Two digits are a minimum, so column 99 gives A100. Tubes end at column 9, and 10 has no
    // name. The largest int column has to be counted up in a wider type, because 2147483648 does
    // not fit into 32 signed bits.
    const struct
    {
        int row;
        int column;
        const char* name;
    } cases[] = {
        {0, 0, "A01"},   {7, 11, "H12"},   {-1, 0, "Tube01"}, {-1, 9, "Tube10"}, {0, 99, "A100"},
        {-1, 10, "---"}, {3, -1, "---"},   {-1, -1, "---"},   {-2, 3, "---"},    {15, 23, "P24"},
        {0, 2147483647, "A2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWellLocation(c.row, c.column).name(), QString::fromLatin1(c.name)) << c.row << "," << c.column;
}

TEST(WellLocation, ValidityOfEdgeCases)
{
    // Tubes have an upper limit on the column. Otherwise a negative column, or a row below -1,
    // makes a position invalid.
    const struct
    {
        int row;
        int column;
        bool valid;
    } cases[] = {{-1, 9, true}, {-1, 10, false}, {0, 0, true}, {-1, -1, false}, {5, -2, false}, {-2, 0, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TWellLocation::isValid(c.row, c.column), c.valid) << c.row << "," << c.column;
        EXPECT_EQ(TWellLocation(c.row, c.column).isValid(), c.valid) << c.row << "," << c.column;
    }
    // A default location is the pair -1, -1, the same one that failed parsing gives below.
    EXPECT_FALSE(TWellLocation().isValid());
    EXPECT_EQ(TWellLocation(), TWellLocation(-1, -1));
}

TEST(WellLocation, ParsingTakesWholeTextsOnly)
{
    // A text that does not match as a whole gives -1, -1, never a partly filled position: 3,4,5 is
    // not read as 3,4, nor C7x as a well. Tubes need exactly two digits, so Tube3 and Tube003
    // fail. Wells need at least two: A1 fails, but A100 is column 99.
    const struct
    {
        const char* text;
        int row;
        int column;
    } cases[] = {
        {"3,4", 3, 4},   {"3,4,5", -1, -1}, {"0,11", 0, 11}, {"-1,3", -1, 3},   {"a,3", -1, -1},
        {"Tube03", -1, 2}, {"TUBE10", -1, 9}, {"Tube3", -1, -1}, {"Tube003", -1, -1}, {"Tubexx", -1, -1},
        {"A01", 0, 0},   {"h12", 7, 11},   {"P24", 15, 23},  {"A1", -1, -1},    {"C7x", -1, -1},
        {"", -1, -1},    {"1A01", -1, -1}, {"A100", 0, 99},
    };
    for (const auto& c : cases)
    {
        const TWellLocation parsed{QString::fromLatin1(c.text)};
        EXPECT_EQ(parsed.row(), c.row) << '"' << c.text << '"';
        EXPECT_EQ(parsed.column(), c.column) << '"' << c.text << '"';
    }
}
