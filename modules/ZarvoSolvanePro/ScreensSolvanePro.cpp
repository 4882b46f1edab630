// The protein-expression window's menus and the first page of its report, over the program's build with a
// synthetic sample. The window itself, in each state the operator meets, is pictured live (screens.txt).
#include "TSallowmarStub.h"
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"

#include "TAEightPlotForm.h"
#include "kit/TScreenRegistry.h"

#include <QLabel>
#include <QMenu>

namespace
{
// The window over the stand-in's sample whose menus and report the screens picture.
class TScreenWindow : public TSallowmarStubWindow
{
public:
    explicit TScreenWindow(int workWidth) : TSallowmarStubWindow({.workWidth = workWidth}) {}
};
} // namespace

static TScreenRegistry::Add channelMenu("ZarvoSolvanePro", "channel-menu", [] {
    static TScreenWindow* window = new TScreenWindow(1280);
    window->FillChannelMenu();
    window->pmChannelSelector->adjustSize();
    return static_cast<QWidget*>(window->pmChannelSelector);
});
static TScreenRegistry::Add plotMenu("ZarvoSolvanePro", "plot-menu", [] {
    static TScreenWindow* window = new TScreenWindow(1280);
    window->OnPlotMenuPopup(2);
    window->pmPlotActionMenu->adjustSize();
    return static_cast<QWidget*>(window->pmPlotActionMenu);
});
static TScreenRegistry::Add reportPage("ZarvoSolvanePro", "report-page", [] {
    static TScreenWindow* window = new TScreenWindow(1280);
    window->FormSallowmarPrint->BuildReport();
    auto* label = new QLabel;
    const QImage page = window->FormSallowmarPrint->Report.RenderPage(1, 96);
    label->setPixmap(QPixmap::fromImage(page));
    label->setFixedSize(page.size());
    return static_cast<QWidget*>(label);
});
