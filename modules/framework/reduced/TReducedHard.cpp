#include "reduced/TReducedHard.h"

#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "reduced/TReducedCore.h"

namespace
{
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}
} // namespace

TReducedHard::TReducedHard(const QString& title, const QStringList& arguments) : THard(title, TOwnStart{})
{
    if (!AlreadyRunning)
        DataModuleCreate(arguments);
}

bool TReducedHard::ConnectInstrument()
{
    const ZarvoHandle driver = InstrumentDriver();
    if (driver == 0)
        return false;
    auto& core = Core();
    const bool canConnect = core.ZarvoInstrumentDriverTivan_CanConnect(driver);
    if (!canConnect)
        return false;
    if (core.ZarvoInstrumentDriverTivan_Connect(driver) != 0)
        return false;
    core.ZarvoInstrumentDriverTivan_Initialize(driver);
    return canConnect;
}

void TReducedHard::ShowLibraryMessage(const char* text)
{
    ModuleMsg().ShowMsg(QString::fromLocal8Bit(text ? text : ""), QStringLiteral("OK"));
}

void TReducedHard::DiscardDriver()
{
    auto& core = Core();
    core.ZarvoInstrumentDriverTivan_Shutdown(InstrumentDriver());
    core.DestroyZarvoInstrumentDriverTivan(InstrumentDriver());
    InstrumentDriver() = 0;
}

void TReducedHard::DataModuleCreate(const QStringList& arguments)
{
    auto& core = Core();
    auto& blue = ReducedCore();
    // 1
    core.ZarvoRunDriver_RegisterGetRAWFileNameCallback(&THard::SelectRAWFile);
    core.RegisterCallback_ZarvoMessageBox(reinterpret_cast<void*>(&TReducedHard::ShowLibraryMessage));
    DemoMode = ConnectedAtStart = CreateFailed = false;
    Connected() = false;
    // 2
    if (IsDemoModeAllowed())
        for (const QString& argument : arguments.mid(1))
            DemoMode = DemoMode || argument.toLower() == QLatin1String("-demo");
    // 3: no driver at all is the start's to report.
    CanConnect = false;
    InstrumentDriver() = blue.CreateZarvoInstrumentDriverUEI ? blue.CreateZarvoInstrumentDriverUEI() : 0;
    if (InstrumentDriver() == 0)
        return;
    // 4
    CanConnect = ConnectInstrument();
    Connected() = CanConnect;
    bool discard = DemoMode;
    if (!DemoMode)
    {
        if (IsConnected())
            ConnectedAtStart = true;
        else
        {
            ModuleMsg().ShowMsg(QStringLiteral("The instrument appears to be either off or not connected. You "
                                               "can run in Analysis mode only."),
                                QStringLiteral("OK"));
            discard = true;
        }
    }
    // 5
    if (discard)
    {
        DiscardDriver();
        Connected() = false;
        InstrumentDriver() = core.CreateZarvoInstrumentDriverDetached();
        if (InstrumentDriver() == 0)
        {
            CreateFailed = true;
            return;
        }
        const ZarvoHandle driver = InstrumentDriver();
        CanConnect = core.ZarvoInstrumentDriverTivan_CanConnect(driver);
        core.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(driver, DemoMode);
        core.ZarvoRunDriverDriverTivan_SetLaserLineState(driver, 0, DemoMode);
        if (CanConnect)
        {
            if (core.ZarvoInstrumentDriverTivan_Connect(driver) != 0)
            {
                ModuleMsg().ShowMsg(QStringLiteral("Error trying to connect to instrument."), QStringLiteral("OK"));
                CreateFailed = true;
                return;
            }
            core.ZarvoInstrumentDriverTivan_Initialize(driver);
            CanConnect = false;
            if (blue.ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode)
                blue.ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode(driver, kDemoType);
        }
    }
    // 6: the first "-channels" only.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].toLower() == QLatin1String("-channels"))
        {
            bool number = false;
            const int channels = arguments.value(i + 1).trimmed().toInt(&number);
            if (number && channels >= 3 && channels <= 5)
                core.ZarvoInstrumentDriver_SetNumChannelsSupported(InstrumentDriver(), channels);
            break;
        }
    // 7
    FlowConstant = 0.0995f;
    HardwareCode.clear();
    SerialNumber = QStringLiteral("N/A");
}
