// The main program's report layouts: a layout file's XML imported into a workspace with the table, picture
// and text kinds, laid out, exported again; and the layout a data or settings file carries in its method.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzFcsSeeds.h"

#include "ReportItemsFixture.h"
#include "kit/TDialogRunner.h"
#include "report/TTemplateXml.h"
#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorTextEdit.h"

#include <QCoreApplication>
#include <QImage>

namespace
{
struct AllKinds : TableFixture
{
    AllKinds() : picture(&workspace, "Picture"), text(&workspace, "Text Box")
    {
        workspace.addWidgetCreator(&picture);
        workspace.addWidgetCreator(&text);
    }
    TWidgetCreatorImage picture;
    TWidgetCreatorTextEdit text;
};

AllKinds& Workspace()
{
    static AllKinds* kinds = new AllKinds;
    return *kinds;
}
} // namespace

// A layout of a table with keys of every kind, a picture and a text box, as the workspace exports it.
void ZarvoFuzzSeeds()
{
    WriteFcsSeeds();
    AllKinds f;
    TTemplateLayoutItem* table = f.create({{"StatList", "Count||\n||Mean"},
                                           {"PropertyList", "StatName||\n||Value"},
                                           {"ExtraStatCount", "1"},
                                           {"ExtraStatName_1", "Note"},
                                           {"StatOrder", "2||\n||0||\n||1"},
                                           {"ColumnWidthsPercent", "40||\n||60"}});
    TWidgetCreatorTable::setCellValue(table, "ExtraStatName_1", "Value", "by hand\n<b>&</b>");
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    f.picture.setItemImage(f.workspace.createItem("QImage", {}), image);
    f.workspace.createItem("QTextEdit", {{"HTMLText", "<p>Well [[{WELL}]] <b>[[Count]]</b></p>"}});
    QString xml;
    f.workspace.slotExportToXml(xml);
    ZarvoFuzz::WriteSeed(QStringLiteral("layout.xml"), xml.toUtf8());
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    // A layout that does not parse is told through the dialog seam; here nobody answers but the handler.
    TScopedDialogHandler answers([](TDialogRunner::Request&) { return 1; });
    AllKinds& f = Workspace();
    f.workspace.slotImportFromXml(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    f.workspace.templateLayout()->setGeometry(QRect(0, 0, 500, 400));
    f.workspace.slotApplyStatsHandler();
    QString xml;
    f.workspace.slotExportToXml(xml);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    xmlExtractFileTemplate(ZarvoFuzz::InputFile(data, size, QStringLiteral(".zst")));
}
