/*
 * Owns the containers of a tray and runs the tray-wide operations through one walk over them. The
 * constructor creates every container up front, GetWell and GetTube hand out pointers the tray
 * still owns, and ForEach drives the range check, the counting and the copying to and from the
 * library.
 */
#include "worklist/TWellArray.h"

TWellArray::TWellArray(uint8_t plateFormat) : PlateFormat(plateFormat)
{
    // Any other format keeps Rows and Columns at 0, so no wells are made, but the 16 tubes still
    // are.
    if (plateFormat == 0)
    {
        Rows = 8;
        Columns = 12;
    }
    else if (plateFormat == 1)
    {
        Rows = 16;
        Columns = 24;
    }
    // The extra slot lets rows and columns from 1 serve directly as indices; the spare slots hold
    // null and must not be dereferenced.
    mWells.resize(size_t(Rows) + 1);
    for (int row = 0; row <= Rows; ++row)
    {
        mWells[size_t(row)].resize(size_t(Columns) + 1);
        if (row == 0)
            continue;
        for (int column = 1; column <= Columns; ++column)
            mWells[size_t(row)][size_t(column)] = std::make_unique<TWell>(
                this, static_cast<uint8_t>(row), static_cast<uint8_t>(column), ContainerName(row, column));
    }
    mTubes.resize(size_t(TubeCount) + 1);
    for (int index = 1; index <= TubeCount; ++index)
        mTubes[size_t(index)] = std::make_unique<TTube>(this, static_cast<uint8_t>(index), ContainerName(0, index));
}

QString TWellArray::ContainerName(int row, int column)
{
    // 64 is the code before 'A', so row 2, column 3 is named B03 and row 16 gets 'P'.
    const QChar letter = row == 0 ? QLatin1Char('T') : QChar(64 + row);
    return QString(letter) + (column < 10 ? QStringLiteral("0") : QString()) + QString::number(column);
}

TWell* TWellArray::GetWell(int row, int column) const
{
    if (row < 0 || row > Rows || row > 127)
        return nullptr;
    // TubeCount limits the column here, so 16 is valid even on a 12-column plate.
    if (row == 0)
        return GetTube(column);
    if (column < 1 || column > Columns)
        return nullptr;
    return mWells[size_t(row)][size_t(column)].get();
}

TTube* TWellArray::GetTube(int index) const
{
    if (index < 1 || index > TubeCount)
        return nullptr;
    return mTubes[size_t(index)].get();
}

template <class F> void TWellArray::ForEach(F f) const
{
    // The constness of a unique_ptr does not reach its well, so this const method can still hand f
    // a container to change.
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column)
            f(*mWells[size_t(row)][size_t(column)]);
    for (int index = 1; index <= TubeCount; ++index)
        f(*mTubes[size_t(index)]);
}

QString TWellArray::OutOfRange(bool acquiredOnly) const
{
    if (PlateFormat > 1)
        return QStringLiteral("plate format %1").arg(int(PlateFormat));
    QString found;
    ForEach(
        [&](const TWell& well)
        {
            // The walk cannot stop early; testing found keeps the first bad value from being
            // overwritten.
            if (found.isEmpty() && (well.Acquire || !acquiredOnly))
                if (const QString bad = well.OutOfRange(); !bad.isEmpty())
                    found = ContainerName(well.Row, well.Column) + QStringLiteral(": ") + bad;
        });
    return found;
}

uint16_t TWellArray::CountToAcquire() const
{
    uint16_t count = 0;
    ForEach([&](const TWell& well) { count += well.Acquire ? 1 : 0; });
    return count;
}

void TWellArray::SetAllDilutionFactors(double value)
{
    ForEach([&](TWell& well) { well.DilutionFactor = value; });
}

void TWellArray::ReadContainers()
{
    ForEach([](TWell& well) { well.ReadProperties(); });
}

void TWellArray::WriteContainers() const
{
    ForEach([](TWell& well) { well.WriteProperties(); });
}
