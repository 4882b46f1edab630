// The worklist page's geometry and painters: rectangles of the tube view, its items' backgrounds,
// outlines, labels and frame, and the plate grid's header and well cells.
#pragma once

#include "vcl/TVclFormat.h"
#include "worklist/TTubeItem.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace PlateColours
{
using Vcl::clAqua;
using Vcl::clFuchsia;
using Vcl::clGray;
using Vcl::clSilver;
using Vcl::clYellow;
// The cleaning-fluid place is always drawn in this orange.
constexpr Vcl::TColor clCleaningOrange = 4369917;
} // namespace PlateColours

// The rectangle two points span, normalised.
TItemRect PointsToRect(QPoint a, QPoint b);
// Whether two rectangles overlap; touching edges count.
bool RectsIntersect(const TItemRect& a, const TItemRect& b);
// Whether the point lies in the rectangle, edges included.
bool RectHolds(const TItemRect& rect, QPoint point);
// A pixel position clamped into a control of width x height: below 0 to 0, at or beyond the size to one less.
void ConstrainMouseToGrid(int width, int height, int& x, int& y);

// The place's label ("1" to "10", "w1" to "w6").
QString TubeLabel(int index);

// Tube view painting: the frame's background silver when selected and white otherwise, its outline in
// silver, its label at the bottom right (rightInset pixels in; -1: 4, 7 for places 1 and 2) on the
// background, and the one-pixel frame around the paint box.
void FillTubeBackground(QPainter& painter, const TTubeItem& item);
void DrawTubeOutline(QPainter& painter, const TTubeItem& item);
void DrawTubeLabel(QPainter& painter, const TTubeItem& item, int rightInset = -1);
void DrawTubeViewFrame(QPainter& painter, QSize size);
// The circle in its CircleRect with its letter centred.
void DrawTubeCircle(QPainter& painter, const TTubeItem& item, Vcl::TColor colour, const QString& letter);

// Plate grid painters: a header cell silver with a white top line and its bold centred label; a well cell
// silver when selected, white otherwise, with its circle inset 5 in a black pen.
void DrawHeaderCell(QPainter& painter, const QRect& cell, const QString& label);
void DrawWellCell(QPainter& painter, const QRect& cell, bool selected, Vcl::TColor colour);
