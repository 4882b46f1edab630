#include "kit/TGeometryCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace GeometryCheck
{
namespace
{
// Overlaps of a few pixels are borders touching, not a widget covered.
constexpr int kLeastOverlap = 3;

bool Matches(const char* pattern, const QString& name)
{
    const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(pattern)));
    return wildcard.match(name).hasMatch();
}

// The allowance for `what` over `where`; `cover` is the widget named `what`, when it is one.
const TAllowance* AllowanceFor(const QString& what, const QString& where, const QWidget* cover = nullptr)
{
    for (const TAllowance& a : Allowances())
        if (Matches(a.what, what) && Matches(a.where, where) && (!a.when || (cover && cover->property(a.when).toBool())))
            return &a;
    return nullptr;
}

bool Allowed(const QString& what, const QString& where, const QWidget* cover = nullptr)
{
    return AllowanceFor(what, where, cover) != nullptr;
}

// The share of a widget's face inside `area` (its own coordinates) that it leaves unpainted: drawn with
// its children over a colour no window uses, without the background Qt would lay under it.
double SeeThrough(QWidget* w, const QRect& area)
{
    const QRect face = area.intersected(w->rect());
    if (face.isEmpty())
        return 0;
    const QRgb marker = qRgb(255, 0, 254);
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(marker);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    qsizetype clear = 0;
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x)
            clear += image.pixel(x, y) == marker;
    return double(clear) / double(face.width() * face.height());
}

QString ShownText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    return QString();
}

QString Name(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString text = ShownText(w).simplified();
    if (text.size() > 24)
        text = text.left(24) + QStringLiteral("...");
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (!text.isEmpty())
        return QStringLiteral("%1 \"%2\"").arg(cls, text);
    // A widget without name or text is found by where it stands in its holder.
    const QRect g = w->geometry();
    const QWidget* holder = w->parentWidget();
    return QStringLiteral("%1 at %2,%3 %4x%5 in %6")
        .arg(cls)
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(holder && !holder->objectName().isEmpty() ? holder->objectName()
                                                       : QString::fromLatin1(holder ? holder->metaObject()->className() : "the screen"));
}

// Qt's own parts of a compound widget (a scroll area's bars, a spin box's edit) are the widget's business.
bool Internal(const QWidget* w)
{
    return w->objectName().startsWith(QLatin1String("qt_")) || w->inherits("QTableCornerButton") ||
           w->inherits("QFocusFrame");
}

// A scroll area's viewport.
bool IsViewport(const QWidget* w)
{
    const auto* area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// Inside a scroll area's page: cut on purpose, the operator scrolls.
// A scroll area marked "checkedPage" scrolls a page whose own holders are checked as anywhere else (a
// window's client that scrolls on a small screen): only the page itself may run past the viewport.
bool InScrolledPage(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (IsViewport(p))
            return !p->parentWidget()->property("checkedPage").toBool();
    return false;
}

QList<QWidget*> ShownChildren(const QWidget* parent)
{
    QList<QWidget*> shown;
    for (QObject* object : parent->children())
    {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !w->isWindow() && w->isVisible() && !Internal(w))
            shown << w;
    }
    return shown;
}

QString WithoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

int WidestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : lines.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

int LineCount(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return int(lines.count(QLatin1Char('\n'))) + 1;
}

// Whether the widget's text fits the room it is given; the fault when it does not.
QString TextFault(const QWidget* w)
{
    if (w->property("elides").toBool())
        return QString();
    const QFontMetrics metrics = w->fontMetrics();
    if (w->property("upright").toBool())
    {
        // A caption reading upwards along the widget: its length against the widget's height.
        const QString text = WithoutMnemonic(ShownText(w));
        const int needed = metrics.horizontalAdvance(text);
        if (needed > w->height() - 4 + 1)
            return QStringLiteral("\"%1\" needs %2 pixels, its upright button %3 has %4")
                .arg(text.simplified()).arg(needed).arg(Name(w)).arg(w->height() - 4);
        return QString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(w))
    {
        const QString text = label->text();
        if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || label->textFormat() == Qt::RichText)
            return QString();
        // A click area over a title something else draws shows no text of its own.
        if (label->styleSheet().contains(QLatin1String("color: transparent")))
            return QString();
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const int needed = WidestLine(metrics, text);
        if (needed > room.width() + 1)
            return QStringLiteral("\"%1\" needs %2 pixels, its label %3 has %4")
                .arg(text.simplified()).arg(needed).arg(Name(w)).arg(room.width());
        const int height = LineCount(text) * metrics.lineSpacing() - metrics.leading();
        if (height > room.height() + 3)
            return QStringLiteral("\"%1\" needs %2 pixels of height, its label %3 has %4")
                .arg(text.simplified()).arg(height).arg(Name(w)).arg(room.height());
        return QString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
    {
        const QString text = WithoutMnemonic(button->text());
        if (text.isEmpty())
            return QString();
        // A flat button draws no frame: its caption has the whole width.
        const auto* push = qobject_cast<const QPushButton*>(button);
        int room = push && push->isFlat() ? button->width() : button->width() - 4;
        if (qobject_cast<const QCheckBox*>(button))
            room = button->width() - w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) -
                   w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        else if (qobject_cast<const QRadioButton*>(button))
            room = button->width() - w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) -
                   w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        else if (const auto* tool = qobject_cast<const QToolButton*>(button);
                 tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return QString();
        const int needed = WidestLine(metrics, text);
        if (needed > room + 1)
            return QStringLiteral("\"%1\" needs %2 pixels, its button %3 has %4")
                .arg(text.simplified()).arg(needed).arg(Name(w)).arg(room);
        return QString();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
    {
        const QString title = WithoutMnemonic(group->title());
        const int needed = metrics.horizontalAdvance(title) + 8;
        if (!title.trimmed().isEmpty() && needed > group->width())
            return QStringLiteral("\"%1\" needs %2 pixels, its group %3 is %4 wide")
                .arg(title.simplified()).arg(needed).arg(Name(w)).arg(group->width());
    }
    return QString();
}

void HeaderFaults(const QWidget* w, QStringList& faults)
{
    const auto* header = qobject_cast<const QHeaderView*>(w);
    if (!header || header->orientation() != Qt::Horizontal || !header->model())
        return;
    const QFontMetrics metrics = header->fontMetrics();
    for (int section = 0; section < header->count(); ++section)
    {
        if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
            continue;
        const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
        const int needed = WidestLine(metrics, text) + 6;
        if (!text.isEmpty() && needed > header->sectionSize(section) + 1)
            faults << QStringLiteral("\"%1\" needs %2 pixels, column %3 of %4 has %5")
                          .arg(text.simplified()).arg(needed).arg(section).arg(Name(header->parentWidget() ? header->parentWidget() : w))
                          .arg(header->sectionSize(section));
    }
}

// The shown widgets drawn over a widget: its children, and the siblings stacked after it and after each of
// the widgets that hold it.
// A sibling that may cover the widget (or what holds it) by the table covers its texts too.
QList<QWidget*> DrawnOver(const QWidget* w)
{
    QList<QWidget*> over = ShownChildren(w);
    for (const QWidget* level = w; level->parentWidget() && !level->isWindow(); level = level->parentWidget())
    {
        const QList<QWidget*> siblings = ShownChildren(level->parentWidget());
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(level)) + 1; i > 0 && i < siblings.size(); ++i)
            if (!Allowed(Name(siblings[i]), Name(level), siblings[i]) && !Allowed(Name(level), Name(siblings[i]), level))
                over << siblings[i];
    }
    return over;
}

// The part of a widget its holders leave on screen, in its own coordinates: all of it, but for a widget a
// scrolled page moved partly past its viewport.
QRect ShownPart(const QWidget* w)
{
    QRect shown = w->rect();
    for (const QWidget* p = w->parentWidget(); p && !shown.isEmpty(); p = p->parentWidget())
    {
        shown &= QRect(w->mapFrom(p, QPoint(0, 0)), p->size());
        if (p->isWindow())
            break;
    }
    return shown;
}

// A plot's grid (its "plotGrid" property, in its own coordinates, as it reported it at its last paint) is the
// operator's to read: a widget drawn over it (a caption's label, a check box) hides the lines and dots under
// it, wherever its holder put it.
void CheckPlotGrid(const QWidget* w, QStringList& faults)
{
    const QRect grid = w->property("plotGrid").toRect() & ShownPart(w);
    if (!grid.isValid() || w->visibleRegion().isEmpty())
        return;
    const QString owner = Name(w);
    for (const QWidget* over : DrawnOver(w))
    {
        const QRect onMe(over->mapTo(w->window(), QPoint(0, 0)) - w->mapTo(w->window(), QPoint(0, 0)), over->size());
        const QRect both = grid.intersected(onMe);
        if (both.width() >= 2 && both.height() >= 2 && !Allowed(Name(over), QStringLiteral("grid")) &&
            !Allowed(Name(over), owner, over))
            faults << QStringLiteral("%1 stands over the grid of %2").arg(Name(over), owner);
    }
}

void CheckPaintedTexts(const QWidget* w, QStringList& faults)
{
    CheckPlotGrid(w, faults);
    const QList<TPaintedText> texts = PaintedTexts(w);
    // A widget wholly under another (a plot behind the worklist page) shows no text, and has not painted
    // since it moved.
    if (texts.isEmpty() || w->visibleRegion().isEmpty())
        return;
    const QString owner = Name(w);
    // Scrolled partly out of view, only the texts wholly in view are the operator's to read; the rest are
    // scrolled to.
    const QRect shown = ShownPart(w);
    for (int i = 0; i < texts.size(); ++i)
    {
        const TPaintedText& a = texts[i];
        if (shown != w->rect() && !shown.contains(a.rect))
            continue;
        if (!w->rect().contains(a.rect) && !Allowed(a.name, owner))
            faults << QStringLiteral("the painted text %1 of %2 is cut by its edge").arg(a.name, owner);
        else if (!a.bounds.isNull() && !a.bounds.contains(a.rect) && !Allowed(a.name, owner))
            faults << QStringLiteral("the painted text %1 of %2 is cut by its cell").arg(a.name, owner);
        for (int j = i + 1; j < texts.size(); ++j)
        {
            const QRect both = a.rect.intersected(texts[j].rect);
            if (both.width() >= 2 && both.height() >= 2 && !Allowed(a.name, texts[j].name) && !Allowed(texts[j].name, a.name))
                faults << QStringLiteral("the painted texts %1 and %2 of %3 overlap").arg(a.name, texts[j].name, owner);
        }
        for (const QWidget* over : DrawnOver(w))
        {
            const QRect onMe(over->mapTo(w->window(), QPoint(0, 0)) - w->mapTo(w->window(), QPoint(0, 0)), over->size());
            const QRect both = a.rect.intersected(onMe);
            if (both.width() >= 2 && both.height() >= 2 && !Allowed(a.name, Name(over)))
                faults << QStringLiteral("the painted text %1 of %2 runs under %3").arg(a.name, owner, Name(over));
        }
    }
}

void CheckChildren(const QWidget* parent, QStringList& faults)
{
    const QList<QWidget*> children = ShownChildren(parent);
    const bool scrolled = IsViewport(parent) || InScrolledPage(parent) || qobject_cast<const QAbstractScrollArea*>(parent);
    for (int i = 0; i < children.size(); ++i)
    {
        QWidget* w = children[i];
        const QString name = Name(w);
        // Cut by the edge of what holds it.
        if (!scrolled && !parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()) && !Allowed(name, Name(parent)))
            faults << (parent->isWindow()
                           ? QStringLiteral("%1 lies partly outside its window").arg(name)
                           : QStringLiteral("%1 lies partly outside %2, which holds it").arg(name, Name(parent)));
        // Covered by a sibling made or raised after it (a container of free items, such as a report
        // template's page, leaves their overlaps to whoever placed them).
        const QRect mine = w->geometry().intersected(parent->rect());
        for (int j = parent->property("freeLayout").toBool() ? int(children.size()) : i + 1; j < children.size(); ++j)
        {
            QWidget* over = children[j];
            const QRect both = mine.intersected(over->geometry());
            if (both.width() < kLeastOverlap || both.height() < kLeastOverlap)
                continue;
            const QString overName = Name(over);
            const TAllowance* allowed = AllowanceFor(overName, name, over);
            // A cover that is to hide what it stands over is a fault under it: the check box raised over
            // the worklist page took the clicks of the tubes under it.
            const TAllowance* reverse = allowed ? nullptr : AllowanceFor(name, overName, w);
            if (reverse && reverse->hides)
                faults << QStringLiteral("%1 stands over %2, which is to cover it").arg(overName, name);
            else if (!allowed && !reverse)
                faults << QStringLiteral("%1 covers %2").arg(overName, name);
            else if (allowed && allowed->hides && SeeThrough(over, both.translated(-over->pos())) > 0.02)
                faults << QStringLiteral("%1 lets %2 show through it").arg(overName, name);
        }
        if (const QString text = TextFault(w); !text.isEmpty())
            faults << text;
        HeaderFaults(w, faults);
        CheckPaintedTexts(w, faults);
        CheckChildren(w, faults);
    }
    // A scroll area's viewport is the toolkit's own, but what it shows is the operator's: a tool box's pages,
    // a scrolled form.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent); area && area->viewport()->isVisible())
        CheckChildren(area->viewport(), faults);
}
} // namespace

const QList<TAllowance>& Allowances()
{
    static const QList<TAllowance> table{
        {"GBButtonGroup", "*",
         "the sliding group stands at the window's right edge: slid out but for its slide button, slid in over "
         "the plots when the operator asks for it", true},
        {"*", "GBButtonGroup", "the sliding group stands at the window's right edge"},
        {"ResultsBox*", "*",
         "a plot's statistics box opens beside its plot, over its neighbour, and is dragged away by its title", true},
        {"lbShieldAnalysisButtons", "*", "the transparent cover of the analysis buttons stands aside until it shields them"},
        {"LLetter*", "Tube*", "a tray place's letter is drawn on its tube"},
        {"LbResultsBox*", "Shape*", "a statistics box's caption stands on its title strip"},
        {"Button*", "Shape*", "a statistics box's close button stands on its title strip"},
        {"LbAnd", "Label59", "the small \"and\" fills the gap the third reagent line leaves for it"},
        {"GBHideP*Stats", "lbP*", "the cover hides the rows a region's statistics do not have", true},
        {"PAppLeftPanel", "PApplications",
         "slid out, the left panel leaves only the strip of its slide button on screen"},
        {"PanelTrovlane", "*", "the worklist page takes the whole client while it is up", true},
        {"lbDP*Axis", "*", "an axis title's click area lies over the title the plot draws"},
        {"lbHisto*Axis", "*", "an axis title's click area lies over the title the plot draws"},
        {"PCover", "BtUnder", "the framework's stand-in window covers a button on purpose, for the runner's refusal"},
        {"PCSVTemplate", "*", "the tool panels float over the window and are dragged by their body", true},
        {"PGateList", "*", "the tool panels float over the window and are dragged by their body", true},
        {"PMarkerList", "*", "the tool panels float over the window and are dragged by their body", true},
        {"POverlaySettings", "*", "the tool panels float over the window and are dragged by their body", true},
        {"StdCurveLegend", "grid", "the standard curve's legend stands in the chart's empty upper corner, as a chart's key does"},
        {"txtStdCurveEquation", "grid", "the fitted line's equation stands in the chart's empty lower corner, beside the line"},
        {"txtGoodnessOfFit", "grid", "the fit's R squared stands under its equation, in the chart's empty lower corner"},
        {"PQuadStatColors", "gridMarkerList", "the quadrant colours open over the marker list whose colour cell opened them",
         true},
    };
    return table;
}

namespace
{
bool gPaintedTextsWanted = false;
}

bool PaintedTextsWanted()
{
    return gPaintedTextsWanted;
}

void WantPaintedTexts(bool wanted)
{
    gPaintedTextsWanted = wanted;
}

QList<TPaintedText> PaintedTexts(const QWidget* widget)
{
    QList<TPaintedText> texts;
    for (const QString& entry : widget->property("paintedTexts").toStringList())
    {
        const QStringList f = entry.split(QLatin1Char('|'));
        if (f.size() == 5 || f.size() == 9)
            texts.push_back({f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                             f.size() == 9 ? QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt()) : QRect()});
    }
    return texts;
}

QStringList EncodePaintedTexts(const QList<TPaintedText>& texts)
{
    QStringList entries;
    for (const TPaintedText& t : texts)
    {
        QString entry = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(t.name)
                            .arg(t.rect.x())
                            .arg(t.rect.y())
                            .arg(t.rect.width())
                            .arg(t.rect.height());
        if (!t.bounds.isNull())
            entry += QStringLiteral("|%1|%2|%3|%4")
                         .arg(t.bounds.x())
                         .arg(t.bounds.y())
                         .arg(t.bounds.width())
                         .arg(t.bounds.height());
        entries << entry;
    }
    return entries;
}

namespace
{
// Empties a view's reported cells as its viewport begins to paint: the delegates then report them anew.
class TCellReportReset : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* viewport = qobject_cast<QWidget*>(watched); viewport && viewport->parentWidget())
                viewport->parentWidget()->setProperty("paintedTexts", QStringList());
        return false;
    }
};
} // namespace

void ReportPaintedCell(const QWidget* widget, const QRect& cell, const QList<TPaintedText>& items)
{
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(widget));
    if (!gPaintedTextsWanted || !view)
        return;
    QWidget* viewport = view->viewport();
    if (!viewport->property("paintedCellsReset").toBool())
    {
        viewport->installEventFilter(new TCellReportReset(viewport));
        viewport->setProperty("paintedCellsReset", true);
    }
    const QPoint offset = viewport->pos();
    QList<TPaintedText> mapped;
    for (const TPaintedText& item : items)
        mapped.push_back({item.name, item.rect.translated(offset), cell.translated(offset)});
    view->setProperty("paintedTexts", view->property("paintedTexts").toStringList() + EncodePaintedTexts(mapped));
}

QStringList Check(QWidget* window)
{
    QStringList faults;
    if (!window || !window->isVisible())
        return faults;
    if (const QString text = TextFault(window); !text.isEmpty())
        faults << text;
    CheckChildren(window, faults);
    faults.removeDuplicates();
    return faults;
}
} // namespace GeometryCheck
