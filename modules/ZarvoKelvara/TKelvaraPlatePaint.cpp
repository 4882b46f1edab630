/*
 * Paints the plate grid and the tube rack from the plate model through a painter the caller
 * supplies. Grid cells are computed from row, column and cell size, with row 0 and column 0 for
 * the headers; tubes take their rectangles from the model. Both pictures go down in layers, the
 * outer frame last, and leave the painter's pen, brush and font changed.
 */
#include "TKelvaraPlatePaint.h"

namespace Kelvara
{
namespace
{
using Vcl::clSilver;
QColor C(Vcl::TColor colour) { return Vcl::ToQColor(colour); }

// The framework's header cell: silver, a white top line, a bold centred label.
void PaintHeaderCell(QPainter& painter, const QRect& rect, const QString& text)
{
    painter.fillRect(rect, C(clSilver));
    painter.setPen(Qt::white);
    painter.drawLine(rect.topLeft(), rect.topRight());
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter, text);
}

QRect Q(const TItemRect& r)
{
    // Right and Bottom are taken as just outside the rectangle, while QRect's corner points belong
    // to it: Left 10 and Right 30 give pixels 10 to 29, a width of 20.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}
} // namespace

QRect PlateCellRect(int row, int column, int cellSize)
{
    return QRect(column * cellSize, row * cellSize, cellSize, cellSize);
}

void PaintPlateGrid(QPainter& painter, const TPlateModel& plate, int cellSize, QSize size)
{
    painter.fillRect(PlateCellRect(0, 0, cellSize), Qt::white);
    for (int c = 1; c <= kColumns; ++c)
        PaintHeaderCell(painter, PlateCellRect(0, c, cellSize), QString::number(c));
    for (int r = 1; r <= kRows; ++r)
        PaintHeaderCell(painter, PlateCellRect(r, 0, cellSize), QString(QChar('A' + r - 1)));
    // Smoothing is for the circles; it goes off again before the frame, whose one-pixel line would
    // blur over two pixel rows.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
        {
            const QRect cell = PlateCellRect(r, c, cellSize);
            const TWell* well = plate.Well(r, c);
            painter.fillRect(cell, well->Selected ? C(clSilver) : QColor(Qt::white));
            painter.setBrush(C(TypeColour(well->SampleCode)));
            // Three pixels stay free around the circle: a 26-pixel cell gets a diameter of 20.
            const int diameter = std::min(cell.width(), cell.height()) - 6;
            painter.drawEllipse(QRect(cell.left() + 3, cell.top() + 3, diameter, diameter));
        }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without this the frame's drawRect would fill the whole grid with the last well's colour.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(C(clSilver));
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
}

void PaintTubeView(QPainter& painter, const TPlateModel& plate, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    for (int t = 1; t <= kTubes; ++t)
    {
        const TTubeItem& item = plate.TubeItem(t);
        painter.fillRect(Q(item.FrameRect), plate.Tube(t)->Selected ? C(clSilver) : QColor(Qt::white));
        painter.setBrush(C(TubeFill(t, plate.Tube(t)->SampleCode)));
        painter.drawEllipse(Q(item.CircleRect));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    QFont small = painter.font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(Qt::black);
    // A second pass, so that no later tube's background can cover a label already drawn.
    for (int t = 1; t <= kTubes; ++t)
    {
        const TTubeItem& item = plate.TubeItem(t);
        const QRect label(item.CircleRect.Right + 1, item.CircleRect.Top, 18, 17);
        // The ID's first character is left out; an ID of one character draws nothing.
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, plate.Tube(t)->SampleID.mid(1));
    }
    painter.setPen(C(clSilver));
    for (int t = 1; t <= kTubes; ++t)
        painter.drawRect(Q(plate.TubeItem(t).FrameRect));
    painter.setPen(Qt::black);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
}
} // namespace Kelvara
