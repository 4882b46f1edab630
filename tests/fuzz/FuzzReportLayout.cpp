// The main program's report layouts: a layout file's XML imported into a workspace with the table, picture
// and text kinds, laid out, exported again; and the layout a data or settings file carries in its method.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzFcsSeeds.h"

#include "ReportItemsFixture.h"
#include "kit/TDialogRunner.h"
#include "model/TTemplateXml.h"

#include <QCoreApplication>

namespace
{
AllKinds& Workspace()
{
    static AllKinds* kinds = new AllKinds;
    return *kinds;
}
} // namespace

void ZarvoFuzzSeeds()
{
    WriteFcsSeeds();
    ZarvoFuzz::WriteSeed(QStringLiteral("layout.xml"), SampleLayout().toUtf8());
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
