// The quantitation window's plate map menu and well tips as the operator sees them: the well-types menu
// and its standards with B01-B03 selected, the tips of a standard and a diluted unknown, and the results
// file's template in this program's terms. The window itself is pictured live (screens.txt).
#include "TKelvaraPlate.h"
#include "UKelvara.h"
#include "UKelvaraPlateMap.h"

#include "TCSVTemplatePanel.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TScreenRegistry.h"
#include "vcl/TVclFormat.h"

#include <QMenu>

namespace
{
// A window with the engine's default standards and B01-B03 dragged on the grid; one per screen, as the
// tool deletes the menu it renders.
TAKelvara& Window()
{
    TAKelvara* window = [] {
        TZarvoCore::Instance().Resolve();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo Kelvara");
        static TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
        auto* w = new TAKelvara(common);
        w->StdQtyList = TAKelvara::kDefaultStdQtys.split(QLatin1Char(','), Qt::SkipEmptyParts);
        w->CreatePlateMap();
        w->BuildWellTypesMenu();
        w->Plate().GridMouseDown(2, 1, false, false);
        w->Plate().GridMouseUp(2, 3);
        w->OnSCWellTypesMenuPopup();
        return w;
    }();
    return *window;
}

QWidget* Menu(QMenu* menu)
{
    menu->adjustSize();
    return menu;
}

QWidget* Tip(int type, int index, const char* name, float quantity, float dilution, int replicate)
{
    Kelvara::TWellInfo info;
    info.Type = type;
    info.Quantity = quantity;
    info.Dilution = dilution;
    info.Replicate = replicate;
    Kelvara::TTip tip;
    Kelvara::TipOf(info, index, QString::fromLatin1(name), TAKelvara::kDefaultUnit, tip);
    auto* label = new TKelvaraTip();
    label->ShowAt(tip.Text, Vcl::ToQColor(tip.Colour), QPoint(0, 0));
    label->hide();
    return label;
}
} // namespace

static TScreenRegistry::Add wellTypesMenu("ZarvoKelvara", "well-types-menu", [] { return Menu(Window().pmSCWellTypes); });
static TScreenRegistry::Add standardsMenu("ZarvoKelvara", "well-types-standards",
                                          [] { return Menu(Window().StandardMenu); });
static TScreenRegistry::Add standardTip("ZarvoKelvara", "well-tip-standard",
                                        [] { return Tip(Kelvara::Standard, 0, "A01", 10.0f, 1.0f, 0); });
static TScreenRegistry::Add unknownTip("ZarvoKelvara", "well-tip-unknown",
                                       [] { return Tip(Kelvara::Unknown, 14, "B03", -1.0f, 2.0f, 2); });
static TScreenRegistry::Add csvTemplate("ZarvoKelvara", "csv-template", [] {
    TAKelvara& window = Window();
    window.ShowCSVTemplate(1);
    return static_cast<QWidget*>(window.CSVTemplatePanel);
});
