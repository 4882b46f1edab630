// The five-parameter window's sample values (dilution factor and original volume), its concentration limit,
// the enabling of "Change Parameter Names" and "Configure Settings", the end of a protocol, the conversion
// of the previous generation's data files and the print of the report.
#include "U5ParamSolvanePlus.h"
#include "U5ParamSolvanePlusPrint.h"

#include "TSolvanePlusCore.h"

#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclFormat.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace SolvanePlus;

namespace
{
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// A float edit of the sample panel: its text, at most `length` characters.
QLineEdit* SampleEdit(QWidget* parent, const QString& name, const QString& text, int length)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaxLength(length);
    edit->setFixedWidth(70);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Leaving a sample edit: the value limited and shown "###0.##"; the value the edit then reads when it differs
// from the engine's by 0.01 or more, none otherwise.
std::optional<float> LeftEdit(QLineEdit& edit, TLimits limits, double engine)
{
    // The text is limited, formatted and then read back, so the comparison uses what the operator
    // sees. With 1 in the engine, "1.004" is shown as "1" and nothing is returned, while "1.5", if
    // within the limits, returns 1.5.
    const double value = LeftSampleValue(edit.text(), limits, engine);
    edit.setText(SampleValueText(value));
    const double shown = LeftSampleValue(edit.text(), limits, value);
    if (!SampleValueDiffers(shown, engine))
        return std::nullopt;
    return float(shown);
}
} // namespace

// Builds the panel with the sample edits, the cell count and the settings button, then the report
// object. PrintResults and UpdateOwnButtons rely on what is made here.
void TA5ParamSolvanePlus::BuildSampleControls()
{
    // Beside the results: the sample's values, its cell count and the settings button.
    auto* sample = new QWidget(PAppClient);
    sample->setObjectName(QStringLiteral("PSampleValues"));
    sample->setGeometry(644, 292, 330, 106);
    // Compact: the whole panel stays above the loader frame, which stands in the client's lower right corner.
    auto* column = new QVBoxLayout(sample);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* values = new QGridLayout;
    values->setVerticalSpacing(2);
    BtSettingsOption = new QPushButton(QStringLiteral("Configure Settings"), sample);
    BtSettingsOption->setObjectName(QStringLiteral("BtSettingsOption"));
    EDilution = SampleEdit(sample, QStringLiteral("EDilution"), QStringLiteral("1"), 15);
    ETotalVolume = SampleEdit(sample, QStringLiteral("ETotalVolume"), QStringLiteral("10"), 17);
    values->addWidget(new QLabel(QStringLiteral("Dilution Factor:"), sample), 0, 0);
    values->addWidget(EDilution, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Original Volume:"), sample), 1, 0);
    values->addWidget(ETotalVolume, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("mL"), sample), 1, 2);
    // The empty column 3 takes the spare width and so pushes the settings button in column 4 to
    // the right edge.
    values->setColumnStretch(3, 1);
    column->addLayout(values);
    // editingFinished comes on Enter or when the edit loses the focus, so the engine gets a
    // finished value and not each keystroke.
    connect(EDilution, &QLineEdit::editingFinished, this, [this] { EDilutionChange(); });
    connect(ETotalVolume, &QLineEdit::editingFinished, this, [this] { ETotalVolumeChange(); });
    // textEdited reports typing only. The handlers may therefore call setText themselves without
    // being called again.
    connect(EDilution, &QLineEdit::textEdited, this, [this] { OnDilutionFactorTextChange(); });
    connect(ETotalVolume, &QLineEdit::textEdited, this, [this] { OnTotalVolumeTextChange(); });

    auto* count = new QGroupBox(QStringLiteral(" Cell Count "), sample);
    count->setObjectName(QStringLiteral("GBCellCount"));
    auto* counts = new QGridLayout(count);
    counts->setContentsMargins(6, 2, 6, 2);
    counts->setVerticalSpacing(0);
    LTFSC = new QLabel(QStringLiteral("0"), count);
    LTFSC->setObjectName(QStringLiteral("LTFSC"));
    LFSC = new QLabel(QStringLiteral("0.0"), count);
    LFSC->setObjectName(QStringLiteral("LFSC"));
    for (QLabel* value : {LTFSC, LFSC})
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts->addWidget(new QLabel(QStringLiteral("Total Particles Count :"), count), 0, 0);
    counts->addWidget(LTFSC, 0, 1);
    counts->addWidget(new QLabel(QString::fromUtf8("Total Particles per \xc2\xb5L :"), count), 1, 0);
    counts->addWidget(LFSC, 1, 1);
    column->addWidget(count);

    // Its click does nothing in this window. Beside the dilution factor, so that the panel stays short.
    values->addWidget(BtSettingsOption, 0, 4);
    // Takes up the height left over, which keeps the rows together at the top of the panel.
    column->addStretch();

    BtnParamName->setToolTip(QStringLiteral("Change the Long or Stain name assigned to the parameters."));
    FormPrint = std::make_unique<TForm5ParamSolvanePlusPrint>(*this);
}

// ---- Dilution factor and original volume -----------------------------------------------------------------

void TA5ParamSolvanePlus::EDilutionChange()
{
    // Without an engine the comparison is made against 0, and the edit is still limited and
    // reformatted, but nothing is sent.
    const double engine = EngineHandle ? double(Core().ZarvoAssayEngine_GetDilutionFactor(EngineHandle)) : 0.0;
    if (const auto value = LeftEdit(*EDilution, kDilutionLimits, engine); value && EngineHandle)
        Core().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, *value);
    // Runs even when the value did not change; the original volume's handler, by contrast, does
    // not refresh the displays.
    UpdateDisplays();
}

void TA5ParamSolvanePlus::ETotalVolumeChange()
{
    const double engine = EngineHandle ? double(Core().ZarvoAssayEngine_GetOriginalVolume(EngineHandle)) : 0.0;
    if (const auto value = LeftEdit(*ETotalVolume, kVolumeLimits, engine); value && EngineHandle)
        Core().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, *value);
}

void TA5ParamSolvanePlus::OnDilutionFactorTextChange()
{
    // An empty result leaves the typing alone; otherwise the text is replaced at once by the limit
    // returned.
    if (const std::optional<QString> limit = TypedSampleValue(EDilution->text(), kDilutionLimits))
        EDilution->setText(*limit);
}

void TA5ParamSolvanePlus::OnTotalVolumeTextChange()
{
    if (const std::optional<QString> limit = TypedSampleValue(ETotalVolume->text(), kVolumeLimits))
        ETotalVolume->setText(*limit);
}

// Copies the engine's values into the edits. setText raises neither of the signals connected to
// them, so nothing is sent back. With no engine the edits keep their text.
void TA5ParamSolvanePlus::ShowSampleValues()
{
    if (!EngineHandle)
        return;
    EDilution->setText(SampleValueText(Core().ZarvoAssayEngine_GetDilutionFactor(EngineHandle)));
    ETotalVolume->setText(SampleValueText(Core().ZarvoAssayEngine_GetOriginalVolume(EngineHandle)));
}

void TA5ParamSolvanePlus::ShowFlowInfo()
{
    TAOlderDeviceForm::ShowFlowInfo();
    if (!EngineHandle)
        return;
    const int32_t events = Core().Zarvo13_GetNumEvents(EngineHandle);
    const float volume = Core().ZarvoAssayEngine_CalculateFlowVolume(EngineHandle);
    LTFSC->setText(Vcl::Format(QStringLiteral("%4d"), {events}).trimmed());
    // A volume of 0 shows 0.0 and avoids the division: 5000 events in 2.5 give 2000.0. The width
    // in the format pads with spaces, which are trimmed off.
    LFSC->setText(Vcl::Format(QStringLiteral("%6.1f"), {volume > 0 ? double(events) / double(volume) : 0.0}).trimmed());
}

int TA5ParamSolvanePlus::GetMaxConcentration()
{
    auto& own = SolvanePlusCore();
    // The module's own trigger is used only with an engine and a library that provides the
    // function; otherwise the base class's limit holds.
    if (!EngineHandle || !own.ZarvoSolvanePlusAssayEngine_GetHighConcentrationTrigger)
        return TAOlderDeviceForm::GetMaxConcentration();
    return own.ZarvoSolvanePlusAssayEngine_GetHighConcentrationTrigger(EngineHandle);
}

// ---- Control states ------------------------------------------------------------------------------------

TControlState TA5ParamSolvanePlus::ControlState() const
{
    // Gathers the window's state into one value, so that the rules for the buttons can decide from
    // it without reading the window.
    TControlState s;
    s.FullAccess = HasFullAccess();
    s.Analysis = IsAnalysisMode();
    s.AcquisitionFileOpen = SessionOpen;
    // Any protocol number but 0 counts as running. The pause is a separate flag, so a paused
    // worklist can be both running and paused.
    s.WorklistRunning = WorklistProtocol != 0;
    s.WorklistPaused = WorklistPaused;
    s.Adjusting = Adjusting;
    s.ProtocolRunning = IsProtocolRunning();
    s.InstrumentAvailable = InstrumentAvailable;
    return s;
}

void TA5ParamSolvanePlus::UpdateParamNameButton()
{
    if (BtnParamName)
        BtnParamName->setEnabled(ParamNameButtonEnabled(ControlState()));
}

// Sets both of the module's buttons. The loader's update applies its own rule to the settings
// button, so that button follows whichever update ran last.
void TA5ParamSolvanePlus::UpdateOwnButtons(bool byLoader)
{
    // The update methods may run before BuildSampleControls has made the button.
    if (!BtSettingsOption)
        return;
    UpdateParamNameButton();
    const TControlState state = ControlState();
    BtSettingsOption->setEnabled(byLoader ? SettingsOptionEnabledByLoader(state) : SettingsOptionEnabled(state));
}

void TA5ParamSolvanePlus::UpdateControlStates()
{
    TAOlderDeviceForm::UpdateControlStates();
    // Comes after the base class's update so that the module's rules for its own buttons have the
    // last word.
    UpdateOwnButtons(false);
}

void TA5ParamSolvanePlus::UpdateLoaderButtons()
{
    TAOlderDeviceForm::UpdateLoaderButtons();
    UpdateOwnButtons(true);
}

// Empties all three plots and sets their controls by the operator's access.
void TA5ParamSolvanePlus::ProtocolStopped()
{
    TAOlderDeviceForm::ProtocolStopped();
    const bool enable = HasFullAccess();
    for (TPlot& p : mPlots)
    {
        p.Dot.Panel->setEnabled(enable);
        p.Dot.Curve->Data().Clear();
        // Drawn counts along with the dots and goes back to 0 whenever they are cleared, as it
        // does when a data set is shown.
        p.Drawn = 0;
        p.Histo.Panel->setEnabled(enable);
        TDataXY& data = p.Histo.Curve->Data();
        // Only the heights are zeroed: the histogram's points and their X positions stay, so the
        // curve becomes flat instead of losing its bins.
        for (int i = 0; i < data.Count(); ++i)
            data.SetY(i, 0);
    }
    EnablePlotControls(enable);
}

// ---- Old data files ------------------------------------------------------------------------------------

bool TA5ParamSolvanePlus::ConvertOldDataFile(QString& fileName)
{
    // No target name means there is nothing to convert. Every path that returns false leaves
    // fileName as it was.
    const std::optional<QString> target = ConvertedFileName(fileName, DataCode());
    if (!target)
        return false;
    TAZarvoMsg& msg = ModuleMsg();
    // An answer of 1 is the first button, "Yes"; any other ends without converting.
    if (msg.ShowMsg(kOldFileQuestion, QStringLiteral("Yes"), true, QStringLiteral("No")) != 1)
        return false;
    // A file converted before is kept unless the operator agrees to replace it.
    if (QFileInfo::exists(*target) &&
        msg.ShowMsg(ReplaceConvertedQuestion(*target), QStringLiteral("Yes"), true, QStringLiteral("No")) != 1)
        return false;
    auto& own = SolvanePlusCore();
    // Both byte arrays are named variables because the library gets raw pointers into them, which
    // must stay valid during the call.
    const QByteArray source = fileName.toUtf8(), destination = target->toUtf8();
    // The open operation keeps the window busy meanwhile.
    if (!own.Zarvo5ParamSolvanePlusAssayEngine_ConvertSolvanePlus10FCS ||
        !own.Zarvo5ParamSolvanePlusAssayEngine_ConvertSolvanePlus10FCS(EngineHandle, source.constData(),
                                                                       destination.constData()))
    {
        msg.ShowMsg(kConversionFailed);
        return false;
    }
    // Changed only after a successful conversion, so the caller goes on with the new file.
    fileName = *target;
    msg.ShowMsg(kConversionDone);
    return true;
}

// ---- Report --------------------------------------------------------------------------------------------

void TA5ParamSolvanePlus::PrintResults()
{
    // The preview is modal through the dialog seam and a print ends done or cancelled: nothing is waited for.
    FormPrint->PrintReport(PrintPreview);
}
