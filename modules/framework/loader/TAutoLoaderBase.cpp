/*
 * Draws the 16 tube places and the 8-by-12 plate and turns left clicks on them into one selection,
 * held in SelRow and SelColumn. Row 0 means a tube, with its place number in SelColumn; rows 1 to
 * 8 mean a plate well; 0 and 0 mean nothing is picked. The plate box paints, and both kinds of
 * child take clicks, through hooks that the constructor points at this frame. Tube colours are
 * stored in mTubeColors and reach the circles through ShowTube, which lays the selection colour
 * over them. The click handlers and SetSelectable raise OnSelectionChanged, while SetSelection
 * stays silent.
 */
#include "loader/TAutoLoaderBase.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{
const char* const kRowLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

struct PlaceSpot
{
    int left;
    int top;
};
// Tube places 1 to 16 on the frame.
const PlaceSpot kSpots[TAutoLoaderBase::kPlaces + 1] = {
    {0, 0},    {204, 28}, {204, 6}, {171, 28}, {171, 6}, {138, 28}, {138, 6}, {105, 28}, {105, 6},
    {72, 28},  {72, 6},   {38, 50}, {38, 28},  {38, 6},  {4, 50},   {4, 28},  {4, 6}};

struct PlaceLetterEntry
{
    int place;
    const char* letter;
    bool shown;
};
// Places 5 to 8 have no entry, so their mLetters pointers stay null. An entry with shown false
// still gets its label, hidden until SetTrayType or SetTrayLetters shows it.
const PlaceLetterEntry kLetters[] = {{11, "B", true},  {12, "W", true},  {13, "S", true}, {14, "Q", true},
                                    {15, "W", true},  {16, "S", true},  {3, "C", false}, {4, "C", false},
                                    {9, "C", false},  {10, "C", false}, {1, "W", false}, {2, "B", false}};
} // namespace

TTubeShape::TTubeShape(int tag, QWidget* parent) : QWidget(parent), mTag(tag)
{
    setObjectName(QStringLiteral("Tube%1").arg(tag));
    setFixedSize(16, 18);
}

void TTubeShape::SetBrush(const QColor& colour)
{
    // Each paint of the plate passes through here for all 16 places; without this test every one
    // of them would schedule a tube repaint.
    if (mBrush == colour)
        return;
    mBrush = colour;
    update();
}

void TTubeShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(mBrush);
    // The insets make a true circle in the 16 by 18 widget: 16 - 1 = 15 wide and 18 - 3 = 15 high.
    painter.drawEllipse(QRectF(0.5, 1.5, width() - 1.0, height() - 3.0));
}

void TTubeShape::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnMouseUp)
        OnMouseUp(this);
}

void TWellsBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (OnPaint)
        OnPaint(painter);
}

void TWellsBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnMouseUp)
        OnMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

TAutoLoaderBase::TAutoLoaderBase(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AutoLoaderBase"));
    setFixedSize(234, 234);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);

    QFont small = font();
    small.setPointSize(7);
    for (int place = 1; place <= kPlaces; ++place)
    {
        auto* shape = new TTubeShape(place, this);
        shape->move(kSpots[place].left, kSpots[place].top);
        // The wash places 11 to 16 refuse clicks until SetTubeEnabled opens them.
        shape->Selectable = place <= 10;
        shape->OnMouseUp = [this](TTubeShape* s) { WellTMouseUp(s); };
        mTubes[size_t(place)] = shape;
        auto* number = new QLabel(place <= 10 ? QString::number(place) : QStringLiteral("w%1").arg(place - 10), this);
        number->setObjectName(QStringLiteral("LPlace%1").arg(place));
        number->setFont(small);
        // Beside its tube, inside the tray for the places of the right-hand column.
        const int numberLeft = kSpots[place].left + 16;
        // The width is cut at the frame's edge: place 1 starts at 204 + 16 = 220, which leaves 14
        // of the 17 pixels.
        number->setGeometry(numberLeft, kSpots[place].top + 3, std::min(17, width() - numberLeft), 12);
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QFont bold = small;
    bold.setBold(true);
    for (const PlaceLetterEntry& entry : kLetters)
    {
        auto* letter = new QLabel(QString::fromLatin1(entry.letter), this);
        letter->setObjectName(QStringLiteral("LLetter%1").arg(entry.place));
        letter->setFont(bold);
        letter->setAlignment(Qt::AlignCenter);
        letter->setGeometry(kSpots[entry.place].left, kSpots[entry.place].top, 16, 18);
        // The letter lies on top of its tube, so it must let the mouse through or a click on it
        // would never reach the circle.
        letter->setAttribute(Qt::WA_TransparentForMouseEvents);
        letter->setVisible(entry.shown);
        mLetters[size_t(entry.place)] = letter;
    }

    PBWells = new TWellsBox(this);
    PBWells->setObjectName(QStringLiteral("PBWells"));
    // The box is 13 cells wide and 9 high, headings included, which gives cells of 234 / 13 = 18
    // by 162 / 9 = 18 pixels.
    PBWells->setGeometry(0, 234 - 162, 234, 162);
    PBWells->OnPaint = [this](QPainter& painter) { PBWellsPaint(painter); };
    PBWells->OnMouseUp = [this](int x, int y) { PBWellsMouseUp(x, y); };

    for (int place = 1; place <= kPlaces; ++place)
        SetTubeColor(place, kLightGreen);
}

TTubeShape* TAutoLoaderBase::GetTubeShape(int place) const
{
    return place >= 1 && place <= kPlaces ? mTubes[size_t(place)] : nullptr;
}

// Changes only whether a click is accepted; the circle's look and a selection already made stay as
// they are.
void TAutoLoaderBase::SetTubeEnabled(int place, bool on)
{
    if (TTubeShape* shape = GetTubeShape(place))
        shape->Selectable = on;
}

QLabel* TAutoLoaderBase::PlaceLetter(int place) const
{
    return place >= 1 && place <= kPlaces ? mLetters[size_t(place)] : nullptr;
}

void TAutoLoaderBase::SetTubeColor(int place, const QColor& colour)
{
    if (place < 1 || place > kPlaces)
        return;
    mTubeColors[size_t(place)] = colour;
    ShowTube(place);
}

// Gives the stored colour even while the place is shown as selected, and an invalid QColor outside
// 1 to 16.
QColor TAutoLoaderBase::TubeColor(int place) const
{
    return place >= 1 && place <= kPlaces ? mTubeColors[size_t(place)] : QColor();
}

// Does not check the range, so callers must pass 1 to 16. With nothing selected SelColumn is 0,
// which matches no place.
void TAutoLoaderBase::ShowTube(int place)
{
    const bool selected = SelRow == 0 && SelColumn == place;
    mTubes[size_t(place)]->SetBrush(selected ? SelectedTubeColour : mTubeColors[size_t(place)]);
}

// Each case writes only the places it lists; the others keep the colour and letter they had. New
// letters show at once, but the colours are only stored here and reach the circles when ShowTube
// next runs, for example at the end of PBWellsPaint.
void TAutoLoaderBase::SetTrayType(int type)
{
    auto colour = [this](std::initializer_list<int> places, const QColor& c)
    {
        for (int place : places)
            mTubeColors[size_t(place)] = c;
    };
    auto letters = [this](std::initializer_list<std::pair<int, const char*>> places)
    {
        // The label is used without a null test, so a list may name only places that have an entry
        // in kLetters.
        for (const auto& [place, letter] : places)
            mLetters[size_t(place)]->setText(QString::fromLatin1(letter));
    };
    switch (type)
    {
    case 2:
        colour({11, 12, 13, 14, 15, 16, 1}, kAqua);
        colour({2}, kYellow);
        colour({3, 4}, kPurple);
        colour({10}, kSilver);
        letters({{11, "W"}, {12, "W"}, {13, "W"}, {14, "W"}, {15, "W"}, {16, "W"}});
        break;
    case 3:
        colour({11, 14}, kPurple);
        colour({12, 13, 15, 16}, kAqua);
        letters({{11, "W"}, {12, "W"}, {13, "W"}, {14, "W"}, {15, "W"}, {16, "W"}});
        break;
    case 4:
        colour({11, 13, 16}, kYellow);
        colour({12, 14, 15}, kAqua);
        colour({10}, kOrange);
        mLetters[10]->show();
        letters({{11, "B"}, {12, "W"}, {13, "S"}, {15, "W"}, {16, "S"}});
        break;
    default:
        colour({11, 13, 16}, kYellow);
        colour({12, 14, 15}, kAqua);
        break;
    }
    // The colours wait for the next repaint, as the shapes' brushes do.
}

void TAutoLoaderBase::DrawWell(QPainter& painter, int row, int column, bool selected) const
{
    PaintWell(painter, row, column, selected ? 1 : 0);
}

QColor TAutoLoaderBase::BaseWellColour(int state)
{
    // Every state other than 0 is red; a build with more states supplies WellColour.
    return state == 0 ? kLightGreen : kRed;
}

// Unlike SetTrayType, this leaves the colours alone and also shows each label it writes, so type 2
// brings up the letters of places 1 to 4 that start hidden.
void TAutoLoaderBase::SetTrayLetters(int type)
{
    struct Letter
    {
        int place;
        const char* text;
    };
    static const Letter kCleaning[] = {{14, "W"}, {12, "W"}, {15, "W"}, {11, "W"}, {13, "W"}, {16, "W"},
                                       {1, "W"},  {2, "B"},  {3, "C"},  {4, "C"}};
    static const Letter kType3[] = {{14, "C"}, {12, "W"}, {15, "W"}, {11, "C"}, {13, "S"}, {16, "S"}};
    auto apply = [this](const auto& table)
    {
        for (const Letter& letter : table)
        {
            mLetters[size_t(letter.place)]->setText(QString::fromLatin1(letter.text));
            mLetters[size_t(letter.place)]->show();
        }
    };
    if (type == 2)
        apply(kCleaning);
    else if (type == 3)
        apply(kType3);
}

// Row 0 and column 0 of the cell grid are the headings, so well A1 lies in the second cell each
// way: with 18-pixel cells its ellipse spans (20, 20) to (33, 33).
void TAutoLoaderBase::PaintWell(QPainter& painter, int row, int column, int state) const
{
    if (row < 1 || row > 8 || column < 1 || column > 12)
        return;
    const int cw = PBWells->width() / 13;
    const int rh = PBWells->height() / 9;
    painter.setPen(Qt::black);
    painter.setBrush(WellColour ? WellColour(state) : BaseWellColour(state));
    // The toolkit's ellipse leaves out its right and bottom edges.
    painter.drawEllipse(QRect(QPoint(column * cw + 2, row * rh + 2), QPoint((column + 1) * cw - 3, (row + 1) * rh - 3)));
}

void TAutoLoaderBase::PBWellsPaint(QPainter& painter)
{
    const int cw = PBWells->width() / 13;
    const int rh = PBWells->height() / 9;
    QFont bold = painter.font();
    bold.setPointSize(7);
    bold.setBold(true);
    painter.setFont(bold);
    for (int i = 0; i <= 12; ++i)
    {
        const int x = cw * i;
        painter.setPen(kSilver);
        painter.drawLine(x, 0, x, PBWells->height());
        if (i >= 1)
        {
            painter.setPen(Qt::white);
            painter.drawText(QRect(x + 3, 3, cw, rh), Qt::AlignLeft | Qt::AlignTop, QString::number(i));
        }
    }
    for (int j = 0; j <= 8; ++j)
    {
        const int y = rh * j;
        painter.setPen(kSilver);
        painter.drawLine(0, y, PBWells->width(), y);
        if (j >= 1)
        {
            painter.setPen(Qt::white);
            painter.drawText(QRect(5, y + 3, cw, rh), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromLatin1(kRowLetters[j - 1]));
        }
    }
    // Switched on only after the grid lines and headings, so that it smooths just the circles.
    painter.setRenderHint(QPainter::Antialiasing);
    for (int column = 1; column <= 12; ++column)
        for (int row = 1; row <= 8; ++row)
            DrawWell(painter, row, column, row == SelRow && column == SelColumn);
    // Brings the circles in line with mTubeColors, including colours that SetTrayType stored
    // without showing.
    for (int place = 1; place <= kPlaces; ++place)
        ShowTube(place);
}

// Clears the selection when switched on and when switched off, so a caller that needs the picked
// place must read it before ending the mode.
void TAutoLoaderBase::SetSelectable(bool on)
{
    mSelectable = on;
    SelRow = 0;
    SelColumn = 0;
    for (int place = 1; place <= kPlaces; ++place)
        ShowTube(place);
    PBWells->update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

// Takes the values unchecked: 0 and 5 mark tube 5, 3 and 4 mark well C4, and a pair that fits no
// place marks nothing.
void TAutoLoaderBase::SetSelection(int row, int column)
{
    SelRow = row;
    SelColumn = column;
    for (int place = 1; place <= kPlaces; ++place)
        ShowTube(place);
    PBWells->update();
    update();
}

// Raises no event; the click handlers do that after it returns.
void TAutoLoaderBase::Select(int row, int column)
{
    // The old selection is drawn in its own colours before the new one in red.
    SelRow = row;
    SelColumn = column;
    for (int place = 1; place <= kPlaces; ++place)
        ShowTube(place);
    PBWells->update();
}

void TAutoLoaderBase::PBWellsMouseUp(int x, int y)
{
    // Runs before the mode is tested, so a hook that calls SetSelectable already affects this same
    // click.
    if (OnWellsClick)
        OnWellsClick();
    if (!mSelectable)
        return;
    const int cw = PBWells->width() / 13;
    const int rh = PBWells->height() / 9;
    // With 18-pixel cells a click at x 40, y 60 gives column 2 and row 3, well C2. A release can
    // also arrive from outside the box, hence the range test before Select.
    const int row = rh > 0 ? y / rh : 0;
    const int column = cw > 0 ? x / cw : 0;
    // A click on the headings keeps the selection.
    if (x >= 0 && y >= 0 && row >= 1 && row <= 8 && column >= 1 && column <= 12)
        Select(row, column);
    // Also raised after a click on the headings, so a listener must not take the event as proof of
    // a new place.
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TAutoLoaderBase::WellTMouseUp(TTubeShape* shape)
{
    // With SeparateTubeSelection the tubes follow TubeSelection alone and ignore the select mode;
    // otherwise wells and tubes share mSelectable.
    const bool picking = SeparateTubeSelection ? TubeSelection : mSelectable;
    if (!picking || !shape || !shape->Selectable)
        return;
    Select(0, shape->Tag());
    if (OnSelectionChanged)
        OnSelectionChanged();
}
