// quorla_layout: imports a workspace layout file (or a built-in layout by name, such as 2x2) into a report
// workspace with stand-in kinds for the five item types, lists its items and, given an output path,
// exports the workspace again.
#include "platform/ZarvoHelp.h"
#include "kit/TToolPlatform.h"
#include "report/TPlainItemKind.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"
#include "report/TXmlWorkspacePersister.h"

#include <QApplication>
#include <QTextStream>

#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    // Answered before the application object exists, so the help needs no display.
    if (ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(true, "usage: quorla_layout <layout.WLXML | built-in name> [<exported.WLXML>]\n");
    // Has to come before QApplication, which loads its platform plugin while it is constructed.
    chooseToolPlatform();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Taken from the application rather than argv, because Qt has removed the options it handles
    // itself, such as -platform, which would upset the count.
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3)
    {
        err << "usage: quorla_layout <layout.WLXML | built-in name> [<exported.WLXML>]\n";
        return 2;
    }
    QString path = args.at(1);
    // A name without a slash or dot means a built-in layout: 2x2 becomes
    // :/BasicLayouts/BasicLayouts/2x2.WLXML. A file of the current folder without an extension
    // therefore has to be given as ./name.
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('.')))
        path = QStringLiteral(":/BasicLayouts/BasicLayouts/%1.WLXML").arg(path);

    QString text;
    QString error;
    if (!TXmlWorkspacePersister::readLayoutFile(path, text, error))
    {
        err << error << "\n";
        return 1;
    }
    TTemplateWorkspace workspace;
    // The workspace is handed plain pointers, and this vector owns the kinds. Growing it moves the
    // smart pointers, not the objects, so those addresses stay good.
    std::vector<std::unique_ptr<TPlainItemKind>> kinds;
    // The kinds are registered before the import, which needs them to make the items of the
    // layout.
    for (const char* type : {"Plot", "PlateTable", "QImage", "QTable", "QTextEdit"})
    {
        kinds.push_back(std::make_unique<TPlainItemKind>(&workspace, QString::fromLatin1(type)));
        workspace.addWidgetCreator(kinds.back().get());
    }
    TXmlWorkspacePersister persister(&workspace);
    // Only a negative result is a failure, so a layout without items passes and simply lists none.
    if (persister.importFromString(text) < 0)
    {
        err << path << ": " << persister.lastError() << "\n";
        return 1;
    }
    const QSize size = workspace.templateLayout()->originalSize();
    out << "size " << size.width() << " x " << size.height() << "\n";
    for (int i = 0; i < workspace.templateLayout()->count(); ++i)
    {
        TTemplateLayoutItem* item = workspace.itemAt(i);
        out << item->stringProperty(QStringLiteral("ItemType"));
        if (item->hasProperty(QStringLiteral("PlotName")))
            out << " " << item->stringProperty(QStringLiteral("PlotName"));
        // The position is the one the workspace stores for the widget, while the size comes from
        // the item's own original width and height.
        out << " " << workspace.storedGeometry(item->widget()).x() << "," << workspace.storedGeometry(item->widget()).y()
            << " " << item->intProperty(QStringLiteral("OriginalWidth")) << " x "
            << item->intProperty(QStringLiteral("OriginalHeight")) << "\n";
    }
    // The export runs only when a third argument is given. It writes what the workspace now holds,
    // not the text that was read, so comparing the two files shows what the round trip keeps.
    if (args.size() == 3 && !TXmlWorkspacePersister::writeLayoutFile(args.at(2), persister.exportToString(), error))
    {
        err << error << "\n";
        return 1;
    }
    return 0;
}
