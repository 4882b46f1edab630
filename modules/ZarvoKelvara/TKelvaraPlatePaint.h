// The plate map's pictures: the plate grid and the tube rack as the window shows them, painted from the model
// alone (the window's views and the benchmark paint the same).
#pragma once

#include "TKelvaraPlate.h"

#include <QPainter>

namespace Kelvara
{
QRect PlateCellRect(int row, int column, int cellSize);
void PaintPlateGrid(QPainter& painter, const TPlateModel& plate, int cellSize, QSize size);
void PaintTubeView(QPainter& painter, const TPlateModel& plate, QSize size);
} // namespace Kelvara
