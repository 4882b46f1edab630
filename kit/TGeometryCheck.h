// What an operator would find wrong with a window as it stands: a widget another one covers, a caption wider
// than the room it is given, a widget cut by the edge of its window or of what holds it, and painted texts
// (a plot's captions and tick labels) over each other or over a widget. The programs' scripts run it at each
// state they reach.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace GeometryCheck
{
// A deliberate overlap or cut: the widget (or painted text) named `what` may overlap or leave `where`.
// Names are object names (or a class and its caption for a widget without one); "*" stands for any text.
// A cover that `hides` stands over what it covers as a panel of its own: it must paint its whole face, or
// the plots under it show through its buttons. With `when`, the allowance holds only while the widget `what`
// has that property true (a plot while it is zoomed).
struct TAllowance
{
    const char* what;
    const char* where;
    const char* reason;
    bool hides = false;
    const char* when = nullptr;
};

// The overlaps and cuts the suite's windows have on purpose, each with its reason.
const QList<TAllowance>& Allowances();

// A text a widget paints itself, in its own coordinates: plots report their captions, tick labels, axis
// titles and count boxes through the widget's "paintedTexts" property (a list of these, see PaintedTexts).
struct TPaintedText
{
    QString name;
    QRect rect;
    // What the text must stay inside besides its widget (an item view's cell); null: the widget only.
    QRect bounds = QRect();
};

// A plot reports its grid the same way, as a QRect in its "plotGrid" property: no widget may stand over it.

// Whether widgets should report their painted texts: off by default, so that a program in use pays
// nothing for it; the scripts and the demo story that check windows switch it on.
bool PaintedTextsWanted();
void WantPaintedTexts(bool wanted);

// A widget's painted texts, as it reported them at its last paint.
QList<TPaintedText> PaintedTexts(const QWidget* widget);
// The form a widget reports them in: "name|x|y|w|h" entries, with "|x|y|w|h" of the bounds when it has them.
QStringList EncodePaintedTexts(const QList<TPaintedText>& texts);
// What an item delegate painted into one cell of an item view (`widget`, the option's; in the viewport's
// coordinates, as the delegate paints): reported on the view, each with the cell as its bounds. The view's
// list starts anew with each paint of its viewport. Nothing happens unless painted texts are wanted.
void ReportPaintedCell(const QWidget* widget, const QRect& cell, const QList<TPaintedText>& items);

// The faults of the shown window and its shown children, each naming the widgets; empty when there is none.
QStringList Check(QWidget* window);
} // namespace GeometryCheck
