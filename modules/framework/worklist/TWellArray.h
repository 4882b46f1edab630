// The tray of a worklist: the plate's wells (8 x 12 or 16 x 24) and the 16 tube places, owned.
#pragma once

#include "worklist/TWell.h"

#include <memory>
#include <vector>

class TWellArray
{
public:
    // 0: 8 rows by 12 columns; 1: 16 by 24; any other format has no wells.
    explicit TWellArray(uint8_t plateFormat);
    // The worklist editor's array derives from this one and goes through the worklist's pointer to it.
    virtual ~TWellArray() = default;
    TWellArray(const TWellArray&) = delete;
    TWellArray& operator=(const TWellArray&) = delete;

    // Row 0 addresses the tube places by column; nothing outside the tray.
    TWell* GetWell(int row, int column) const;
    TTube* GetTube(int index) const;
    uint16_t CountToAcquire() const;
    // The plate format or the first container with a value outside its range, as "<container>: <field>
    // <value>"; empty when all are in range. With acquiredOnly, the containers marked for acquisition alone
    // (what an instrument runs).
    QString OutOfRange(bool acquiredOnly = false) const;
    void SetAllDilutionFactors(double value);
    // Every well row by row, then the tube places 1 to 16.
    void ReadContainers();
    void WriteContainers() const;

    // "A01" ... for a well, "T01" ... for row 0.
    static QString ContainerName(int row, int column);

    uint8_t PlateFormat = 0;
    uint8_t Rows = 0;
    uint8_t Columns = 0;
    uint8_t TubeCount = 16;

private:
    template <class F> void ForEach(F f) const;

    // (Rows + 1) x (Columns + 1); row 0 and column 0 stay empty.
    std::vector<std::vector<std::unique_ptr<TWell>>> mWells;
    // Places 1 to 16; 0 stays empty.
    std::vector<std::unique_ptr<TTube>> mTubes;
};
