// The report page with the real item kinds: in view, with the table, the text box and the picture edited
// (their palettes beside the page), printed, and the table as the template printout writes it.
#include "ScreensPlate.h"
#include "ScreensReportPage.h"
#include "TScreenRegistry.h"

#include "kit/TAspectRatioWidget.h"
#include "regions/TStatTemplate.h"
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorPlateTable.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QTextEdit>

namespace
{
// Bound to well B4 with its statistics.
class TScreenWorkspace : public TTemplateWorkspaceForAnalyzedGroup
{
public:
    // The same well as the one statValue() answers for; changing only one of them leaves the
    // report without values.
    QString baseWell() const override { return QStringLiteral("B4"); }
    QVariant statValue(const QString& well, const QString& stat) const override
    {
        // Wells are compared with case and statistics without: "b4" finds nothing, while "count"
        // on B4 gives 8412. Anything unknown yields an invalid QVariant rather than zero.
        if (well != QLatin1String("B4"))
            return QVariant();
        if (stat.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0)
            return 8412;
        // Count and %Gated repeat the numbers in statistics(), so the text box and the table
        // agree. Change them in both places. The two GRN statistics have values only in the table.
        if (stat.compare(QLatin1String("%Gated"), Qt::CaseInsensitive) == 0)
            return 42.37;
        return QVariant();
    }
};

// A table kind that takes its statistics from outside instead of from an analysed run. It does not
// own the template: both are children of the workspace, which deletes them.
class TScreenTableKind : public TWidgetCreatorTable
{
public:
    TScreenTableKind(QWidget* owner, bool textMode, TStatTemplate* stats)
        : TWidgetCreatorTable(owner, QStringLiteral("Table"), textMode), mStats(stats)
    {
    }
    // The item is ignored, so tables made by one kind all show the same statistics.
    TStatTemplate* statTemplate(TTemplateLayoutItem*) const override { return mStats; }

private:
    TStatTemplate* mStats;
};

// Builds the four statistics the tables show and writes a fixed value into each row, so that no
// events have to be analysed. The parent owns the result.
TStatTemplate* statistics(QObject* parent)
{
    auto* stats = new TStatTemplate(parent);
    const std::tuple<const char*, int, QVariant> rows[] = {{"Count", TStatTemplate::kCount, 8412},
                                                           {"%Gated", TStatTemplate::kPercent, 42.37},
                                                           {"Mean GRN", TStatTemplate::kMean, 1873.456},
                                                           {"CV GRN", TStatTemplate::kPercentCV, 3.1}};
    for (const auto& [name, metric, value] : rows)
    {
        // The parameter is the same for each row, Count and %Gated included. The name is the key
        // for the lookup below, so names in the list have to be distinct.
        stats->addStat(QString::fromLatin1(name), nullptr, nullptr, QStringLiteral("GRN-B-HLin"), metric, {}, false,
                       QString(), -1);
        // The value goes in as a second step, into the row found again by name, so the statistic
        // has to be added first.
        stats->setData(stats->index(stats->findStat(QString::fromLatin1(name)), TStatTemplate::kValueColumn), value,
                       Qt::DisplayRole);
    }
    return stats;
}

// Draws the picture item's image in code, so the screen needs no image file.
QImage logo()
{
    QImage image(240, 150, QImage::Format_ARGB32);
    // A new QImage has undefined contents. The fill clears it and leaves the area outside the
    // rounded rectangle see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 240, 150);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(90, 170, 210));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    // Leaves a margin of 4 pixels on each side: 4 + 232 = 236 of 240 across, and 4 + 142 = 146 of
    // 150 down.
    painter.drawRoundedRect(QRectF(4, 4, 232, 142), 18, 18);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Five shrinking circles in a zigzag: the first at (40, 52) with radius 12, the second at (78,
    // 66) with radius 11, the last at (192, 52) with radius 8.
    for (int i = 0; i < 5; ++i)
        painter.drawEllipse(QPointF(40 + 38 * i, 52 + (i % 2) * 14), 12 - i, 12 - i);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"), 18, QFont::Bold);
    painter.setFont(font);
    painter.drawText(QRect(0, 90, 240, 40), Qt::AlignCenter, QStringLiteral("Cell Lab 3"));
    return image;
}

// Writes one Item element of the layout XML. The extra attributes are inserted as they stand, so
// the caller has to escape their values. They are also filled in last, because a percent sign
// followed by a digit in them would otherwise be taken as a place marker by a later arg().
QString item(const char* type, int x, int y, int width, int height, const QString& more = QString())
{
    return QStringLiteral("<Item ItemType=\"%1\" OriginalX=\"%2\" OriginalY=\"%3\" OriginalWidth=\"%4\" "
                          "OriginalHeight=\"%5\" %6/>")
        .arg(QString::fromLatin1(type))
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(height)
        .arg(more);
}

// Plain pointers for reaching the parts of a built page. The struct deletes nothing: the kinds are
// children of the workspace, so the other three pointers dangle once the workspace is deleted.
struct Page
{
    TScreenWorkspace* workspace = nullptr;
    TScreenTableKind* table = nullptr;
    TWidgetCreatorTextEdit* text = nullptr;
    TWidgetCreatorImage* picture = nullptr;
};

// Makes the workspace the parent of the kind, so that it is deleted with it, and registers it for
// creating items. Returning the concrete type lets the caller go on to use members the base class
// lacks.
template <typename Kind>
Kind* own(TTemplateWorkspace* workspace, Kind* kind)
{
    kind->setParent(workspace);
    workspace->addWidgetCreator(kind);
    return kind;
}

// Builds the page that most screens here start from. Field values, kinds and fonts are set before
// the XML is imported, and whatever needs an existing item comes after it. Callers address items
// by their order in the XML: 0 plot, 1 plate table, 2 picture, 3 table, 4 text box.
Page reportPage()
{
    Page page;
    page.workspace = new TScreenWorkspace;
    TScreenWorkspace* workspace = page.workspace;
    // Equal to OriginalFormWidth and OriginalFormHeight in the layout below; keep the two in step.
    workspace->resize(684, 647);
    workspace->setFieldValue(QStringLiteral("{WELL}"), QStringLiteral("B4"));
    // The angle brackets matter: put into rich text unescaped, <CD4> would be read as a tag and
    // vanish from the name.
    workspace->setFieldValue(QStringLiteral("{SAMPLE}"), QStringLiteral("Donor 17 <CD4>"));
    workspace->setFieldValue(QStringLiteral("{DATE}"), QStringLiteral("19-DEC-2026"));
    own(workspace, new TPlainItemKind(workspace, QStringLiteral("Plot")));
    auto* frame = new TAspectRatioWidget(workspace);
    frame->setWidget(makePlateMap());
    // As a child of the workspace the frame would otherwise appear on the page by itself, apart
    // from the plate table item that is given it.
    frame->hide();
    own(workspace, new TWidgetCreatorPlateTable(workspace, QStringLiteral("Plate View"), frame));
    page.table = own(workspace, new TScreenTableKind(workspace, false, statistics(workspace)));
    page.picture = own(workspace, new TWidgetCreatorImage(workspace, QStringLiteral("Picture")));
    page.text = own(workspace, new TWidgetCreatorTextEdit(workspace, QStringLiteral("Text Box")));
    const QStringList fonts = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                               QStringLiteral("DejaVu Sans Mono")};
    page.text->setAcceptableFontList(fonts);
    page.table->setAcceptableFontList(fonts);
    // The markup travels inside a double-quoted XML attribute, so it is escaped as a whole. The
    // dash shows the two levels: &#8212; is written as &amp;#8212;, the XML reader restores
    // &#8212;, and the rich text turns that into the character.
    const QString html =
        QStringLiteral("<p style=\"font-family:'DejaVu Sans'; font-size:14pt;\"><b>Well [[{WELL}]]</b> "
                       "&#8212; [[{SAMPLE}]]</p><p style=\"font-family:'DejaVu Sans'; font-size:10pt;\">Acquired "
                       "[[{DATE}]]. Count <span style=\"color:#b00000;\">[[Count]]</span> events, "
                       "[[%Gated]] % in the gate.</p>")
            .toHtmlEscaped();
    // List entries are parted by a line feed between double bars. It is written as &#10; because
    // an XML reader turns a raw line break in an attribute into a space. The table has five
    // columns, four properties and the extra one named Note, and their widths add up to 100: 30 +
    // 18 + 20 + 12 + 20.
    const QString layout =
        QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"684\" OriginalFormHeight=\"647\"><Items>") +
        item("Plot", 10, 10, 326, 308, QStringLiteral("PlotName=\"P01\"")) + item("PlateTable", 346, 10, 326, 308) +
        item("QImage", 10, 328, 200, 150) +
        item("QTable", 220, 328, 452, 150,
             QStringLiteral("StatList=\"Count||&#10;||%Gated||&#10;||Mean GRN||&#10;||CV GRN\" "
                            "PropertyList=\"StatName||&#10;||Value||&#10;||Metric||&#10;||Units\" "
                            "ExtraPropertyCount=\"1\" ExtraPropertyName_1=\"Note\" FontName=\"DejaVu Sans\" "
                            "ColumnWidthsPercent=\"30||&#10;||18||&#10;||20||&#10;||12||&#10;||20\" "
                            "ShowRowHeader.2Ebool=\"false\"")) +
        item("QTextEdit", 10, 488, 662, 149, QStringLiteral("HTMLText=\"%1\"").arg(html)) +
        QStringLiteral("</Items></Workspace></Template></Root>");
    workspace->slotImportFromXml(layout);
    // The workspace has not been shown yet, so the layout is given its rectangle by hand, once the
    // import has created the items.
    workspace->templateLayout()->setGeometry(workspace->rect());
    page.picture->setItemImage(workspace->itemAt(2), logo());
    TTemplateLayoutItem* table = workspace->itemAt(3);
    // The cell is addressed by statistic name and property key, not by row and column numbers. The
    // key is ExtraPropertyName_1; Note is only the value the layout gives it.
    TWidgetCreatorTable::setCellValue(table, QStringLiteral("Count"), QStringLiteral("ExtraPropertyName_1"),
                                      QStringLiteral("checked"));
    table->applyProperties();
    page.table->slotApplyColumnWidths(table);
    return page;
}

// The page with the panels of what is edited to its right, as one picture.
QWidget* withPanels(QWidget* page, const QList<QWidget*>& panels)
{
    // The page comes first in the list; the loops over the panels therefore start at 1.
    QList<QPixmap> parts{page->grab()};
    for (QWidget* panel : panels)
    {
        // A panel that was never shown has not been styled or laid out. Both are done here so that
        // its children are in place in the picture.
        panel->ensurePolished();
        if (panel->layout())
            panel->layout()->activate();
        parts << panel->grab();
    }
    // The panels start 10 pixels right of the page and are stacked with 10 pixels after each. With
    // a page of 684 x 647 and panels 200 and 150 high, they start at x = 694 and take 210 + 160 =
    // 370, so the picture stays 647 high.
    int width = parts.first().width() + 10;
    int height = parts.first().height();
    int side = 0;
    int stacked = 0;
    for (int i = 1; i < parts.size(); ++i)
    {
        side = std::max(side, int(parts.at(i).width()));
        stacked += parts.at(i).height() + 10;
    }
    QPixmap picture(width + side, std::max(height, stacked));
    picture.fill(QColor(200, 200, 205));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, parts.first());
    int y = 0;
    for (int i = 1; i < parts.size(); ++i)
    {
        painter.drawPixmap(width, y, parts.at(i));
        y += parts.at(i).height() + 10;
    }
    // Ended explicitly because the label takes the pixmap while the painter is still in scope.
    painter.end();
    // Possible only now that everything is copied into pixmaps. The caller's Page and item
    // pointers are invalid from here on.
    delete page;
    auto* label = new QLabel;
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}

// The page in edit mode with item index active.
TTemplateLayoutItem* edit(const Page& page, int index)
{
    // The qualified name calls the base version directly, bypassing any override in a derived
    // workspace.
    page.workspace->TTemplateWorkspace::setEditMode(true);
    page.workspace->slotSelectItem(index);
    TTemplateLayoutItem* item = page.workspace->itemAt(index);
    item->setActive(true);
    return item;
}

// The Page goes out of scope here, but the kinds live on as children of the returned workspace.
TScreenRegistry::Add view("report", "items-view", [] { return reportPage().workspace; });

TScreenRegistry::Add editTable("report", "items-edit-table",
                               []
                               {
                                   Page page = reportPage();
                                   TTemplateLayoutItem* table = edit(page, 3);
                                   // Indices count from zero, so column 4 is the last of the five.
                                   // If the item's widget is not a table widget, the cast gives
                                   // null and the screen is made without a current cell.
                                   if (auto* widget = qobject_cast<QTableWidget*>(table->widget()))
                                       widget->setCurrentCell(1, 4);
                                   return withPanels(page.workspace, {page.table->tablePalettePanel(),
                                                                      page.table->fontPalettePanel()});
                               });

TScreenRegistry::Add editText("report", "items-edit-text",
                              []
                              {
                                  Page page = reportPage();
                                  TTemplateLayoutItem* text = edit(page, 4);
                                  // The palette follows the selected word.
                                  if (auto* box = qobject_cast<QTextEdit*>(text->widget()))
                                  {
                                      QTextCursor cursor = box->textCursor();
                                      // The first call places cursor and anchor at 0, the second
                                      // moves only the cursor, which selects characters 0 to 3,
                                      // "Well". textCursor() returns a copy, so the selection
                                      // takes effect only with setTextCursor().
                                      cursor.setPosition(0);
                                      cursor.setPosition(4, QTextCursor::KeepAnchor);
                                      box->setTextCursor(cursor);
                                  }
                                  return withPanels(page.workspace, {page.text->fontPalettePanel()});
                              });

TScreenRegistry::Add editPicture("report", "items-edit-picture",
                                 []
                                 {
                                     Page page = reportPage();
                                     edit(page, 2);
                                     // Returns the live workspace, without a panel beside it,
                                     // unlike the table and text screens.
                                     return page.workspace;
                                 });

TScreenRegistry::Add print("report", "items-print",
                           []
                           {
                               Page page = reportPage();
                               // Print mode and statistics are set before the page is painted,
                               // since printedPage() renders at once, deletes the workspace and
                               // returns only a label with the picture.
                               page.workspace->setPrintMode(true);
                               page.workspace->slotApplyStatsHandler();
                               return printedPage(page.workspace, Qt::white);
                           });

// The table as the template printout writes it: rich text, values on the decimal point.
TScreenRegistry::Add textTable("report", "items-table-text",
                               []
                               {
                                   auto* workspace = new TScreenWorkspace;
                                   workspace->resize(560, 170);
                                   // This table is the only item, so one kind is enough. It is
                                   // built in text mode, and the layout below gives no StatList,
                                   // unlike the one in reportPage().
                                   own(workspace, new TScreenTableKind(workspace, true, statistics(workspace)));
                                   workspace->slotImportFromXml(
                                       QStringLiteral("<Root><Template><Workspace OriginalFormWidth=\"560\" "
                                                      "OriginalFormHeight=\"170\"><Items>") +
                                       item("QTable", 10, 10, 540, 150,
                                            QStringLiteral("PropertyList=\"StatName||&#10;||Value||&#10;||Metric"
                                                           "||&#10;||Units||&#10;||Parameter\" "
                                                           "FixedAspectRatioAlignment=\"132\"")) +
                                       QStringLiteral("</Items></Workspace></Template></Root>"));
                                   workspace->templateLayout()->setGeometry(workspace->rect());
                                   return workspace;
                               });
} // namespace
