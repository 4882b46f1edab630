/*
 * Runs the worklist editing window: it builds the controls, fills them from the selected wells and
 * tubes, and writes the operator's edits back to those places. The sample handlers gather the
 * selection through mPlate, change its TWell objects and set Modified, while the run options go
 * straight into mWorklist. A worklist enters through ReplaceWorklist and is displayed by
 * ShowWorklist, which runs AssayChange first because that sets defaults and edit bounds before the
 * loaded settings go over them. While mPlate->Updating is set, the handlers that test it return at
 * once, so a refill is not taken for an edit. Modified decides whether opening, importing or
 * closing first asks to save, so the loading paths clear it as their last step.
 */
#include "TWorkListEditorForm.h"

#include "TEditorRack.h"
#include "TWashAndMixAlert.h"

#include "app/TModuleStart.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoSystem.h"
#include "report/TQuickRep.h"
#include "vcl/TVclDialogs.h"
#include "vcl/TVclFormat.h"
#include "vcl/TVclSets.h"
#include "worklist/TSaveAlert.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
// One row of the assay list. The row's position is the combo box entry, while Code is what a
// worklist stores, and the two differ: entry 1 has code 15. EntryOfCode and CodeOfEntry translate
// between them, so reordering rows is harmless but changing a code changes what is stored.
struct TAssayEntry
{
    const char* Name;
    int Code;
    // The event count an operator's change of assay gives to the sample places that are not marked
    // for acquisition.
    int Events;
};
// The list the first showing builds, in its order.
const TAssayEntry AssayList[] = {
    {"Zarvo Ferrowin", 0, 1000}, {"Zarvo SolvanePlus", 15, 5000}, {"Zarvo Tramo", 2, 2000},
    {"Zarvo Marlo", 4, 2000},    {"Zarvo Sybrath", 17, 2000},     {"Zarvo Orbanel", 5, 5000},
    {"Zarvo Quenmor", 11, 2000}, {"Zarvo Fynlore", 12, 1000},     {"Zarvo Brastel", 13, 2000},
};
// The designer's list, until the first showing.
const char* const DesignedAssays[] = {"Zarvo Ferrowin", "Zarvo Solvane",     "Zarvo Tramo",       "Zarvo Marlo",
                                      "Zarvo Orbanel",  "Zarvo SolvaneZOD", "Zarvo Solvane SSc", "Zarvo 4-Parameter Tivan-96"};
// These four codes must equal the Code values in AssayList, because AssayChange and
// UpdateSampleControls branch on them; the other assays share the general branch.
constexpr int FerrowinCode = 0;
constexpr int SolvanePlusCode = 15;
constexpr int OrbanelCode = 5;
constexpr int FynloreCode = 12;
constexpr int WindowHeight = 680;
constexpr int AssayBoxHeight = 110;
// Added to AssayBoxHeight while the limits panel is shown: 110 + 50 gives a box 160 high.
constexpr int SolvanePlusExtraHeight = 50;

// The parent owns the label, so a caller that needs no later access may drop the pointer.
QLabel* Label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Hands the widget back with its own type, so that creating, naming and storing it in a typed
// member is one expression without a cast.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A file the dialogs name without a folder is the samples folder's, where the programs keep their files.
QString InSamples(const QString& chosen)
{
    // An empty answer means the dialog was cancelled and must stay empty. An empty name also
    // counts as relative, so without the first test a cancel would turn into the path of the
    // samples folder.
    if (chosen.isEmpty() || !QFileInfo(chosen).isRelative())
        return chosen;
    return QDir(ZarvoSystem::SamplesFolder()).filePath(chosen);
}

// An open dialog's default extension: put on a name without one that names no file.
QString WithDefaultSuffix(const QString& answer, const QString& suffix)
{
    const QString chosen = InSamples(answer);
    // With "zwl", the name "plate7" becomes "plate7.zwl", unless a file called just "plate7"
    // exists. Text after a dot counts as an extension, so "run.2" is left as it is.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty() || QFileInfo::exists(chosen))
        return chosen;
    return chosen + QLatin1Char('.') + suffix;
}

QString FormatOrEmpty(double value)
{
    // Zero is shown as an empty edit. WriteEnterFields skips an empty edit, so pressing Enter does
    // not replace a stored zero with the lower bound.
    return value == 0 ? QString() : Vcl::FormatFloat(QStringLiteral("###0.##"), value);
}
} // namespace

void SetUpTrovlaneMsg(TAZarvoMsg& msg)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    msg.LMsg->setFont(font);
    msg.LMsg->setStyleSheet(QStringLiteral("color: green;"));
    msg.LMsg->setFixedSize(380, 122);
    // A layout constraint that fixes the dialog to its size hint would override the size set on
    // the next line, so the default constraint has to be in place first.
    msg.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    msg.setFixedSize(470, 193);
}

// ---- the number edit ------------------------------------------------------------------------------------

TNumberEdit::TNumberEdit(bool whole, double lower, double upper, QWidget* parent)
    : QLineEdit(parent), Whole(whole), LowerBound(lower), UpperBound(upper)
{
}

double TNumberEdit::Value() const
{
    bool ok = false;
    const double value = Whole ? double(text().trimmed().toLongLong(&ok)) : text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Tells a typed 0 from unreadable text, which Value both reports as 0. The exit handlers ask this
// before BoundedValue, since "abc" in the events edit would otherwise become 0 and be raised to
// 100.
bool TNumberEdit::HoldsNumber() const
{
    bool ok = false;
    const double value = Whole ? double(text().trimmed().toLongLong(&ok)) : text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// With bounds 100 and 20000, 50 gives 100 and 30000 gives 20000. AssayChange moves some of the
// bounds at run time; the lower one must not pass the upper one, as std::clamp requires.
double TNumberEdit::BoundedValue() const
{
    return std::clamp(Value(), LowerBound, UpperBound);
}

// ---- creation -------------------------------------------------------------------------------------------

TWorkListEditorForm::TWorkListEditorForm(const QString& versionText, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkListEditorForm"));
    mCaption = QStringLiteral("Trovlane ") + versionText;
    setWindowTitle(mCaption);
    SaveAlert = new TSaveAlert(this);
    WashAndMixAlert = new TWashAndMixAlert(this);

    SetUpTrovlaneMsg(ModuleMsg());

    // Made before the layouts, because its grid and tube view are placed in the right-hand column
    // below.
    mPlate = std::make_unique<TPlateEditor>(TEditorRack::PlateOptions(), this);

    // Left: the assay, the well group, the run options, the assay-specific parameters.
    auto* left = new QVBoxLayout;
    auto* assayRow = new QHBoxLayout;
    assayRow->addWidget(Label(QStringLiteral("Assay Type"), this));
    Assay = Named(new QComboBox(this), "Assay");
    for (const char* name : DesignedAssays)
        Assay->addItem(QString::fromLatin1(name));
    assayRow->addWidget(Assay, 1);
    left->addLayout(assayRow);

    WellGroup = Named(new QGroupBox(QStringLiteral(" Well "), this), "WellGroup");
    auto* well = new QGridLayout(WellGroup);
    AcquireSample = Named(new QCheckBox(QStringLiteral("Acquire this sample"), WellGroup), "AcquireSample");
    well->addWidget(AcquireSample, 0, 0, 1, 4);
    well->addWidget(Label(QStringLiteral("Events"), WellGroup), 1, 0);
    // 20000 is the starting upper bound; AssayChange sets it anew for the assay shown. The lower
    // bound also reaches the CSV import through CsvValues.
    EventsToAcquire = Named(new TNumberEdit(true, 100, 20000, WellGroup), "EventsToAcquire");
    EventsToAcquire->setMaxLength(7);
    well->addWidget(EventsToAcquire, 1, 1, 1, 3);
    well->addWidget(Label(QStringLiteral("Sample ID"), WellGroup), 2, 0);
    SampleID = Named(new QLineEdit(WellGroup), "SampleID");
    SampleID->setMaxLength(40);
    well->addWidget(SampleID, 2, 1, 1, 3);
    well->addWidget(Label(QStringLiteral("Do"), WellGroup), 3, 0);
    ReplicateCount = Named(new QComboBox(WellGroup), "ReplicateCount");
    // Entry 0, "No", stands for one replicate and the entries 2 to 8 follow at index 1 to 7, so
    // the replicate count is the index plus one.
    ReplicateCount->addItem(QStringLiteral("No"));
    for (int n = 2; n <= 8; ++n)
        ReplicateCount->addItem(QString::number(n));
    well->addWidget(ReplicateCount, 3, 1);
    well->addWidget(Label(QStringLiteral("Replicates"), WellGroup), 3, 2, 1, 2);
    AutosaveSample = Named(new QCheckBox(QStringLiteral("Autosave FCS 2.0 files"), WellGroup), "AutosaveSample");
    well->addWidget(AutosaveSample, 4, 0, 1, 4);
    left->addWidget(WellGroup);

    auto* orderRow = new QHBoxLayout;
    byRow = Named(new QRadioButton(QStringLiteral("by Row"), this), "byRow");
    byCol = Named(new QRadioButton(QStringLiteral("by Column"), this), "byCol");
    byRow->setChecked(true);
    orderRow->addWidget(byRow);
    orderRow->addWidget(byCol);
    orderRow->addStretch();
    left->addLayout(orderRow);
    WashCapillary = Named(new QCheckBox(QStringLiteral("Wash only capillary."), this), "WashCapillary");
    WashCapillaryAndMixer =
        Named(new QCheckBox(QStringLiteral("Wash both capillary and mixer."), this), "WashCapillaryAndMixer");
    left->addWidget(WashCapillary);
    left->addWidget(WashCapillaryAndMixer);
    auto* mixRow = new QHBoxLayout;
    MixEachWell = Named(new QCheckBox(QStringLiteral("Mix the sample for"), this), "MixEachWell");
    MixTime = Named(new QComboBox(this), "MixTime");
    // The worklist and the wells store the index of the entry, not the seconds: "1" is 0 and "10"
    // is 9.
    for (int s = 1; s <= 10; ++s)
        MixTime->addItem(QString::number(s));
    MixSpeed = Named(new QComboBox(this), "MixSpeed");
    for (const char* speed : EditorMixSpeedTexts)
        MixSpeed->addItem(QString::fromLatin1(speed));
    mixRow->addWidget(MixEachWell);
    mixRow->addWidget(MixTime);
    mixRow->addWidget(Label(QStringLiteral("secs at "), this));
    mixRow->addWidget(MixSpeed);
    mixRow->addWidget(Label(QStringLiteral("rpm"), this));
    mixRow->addStretch();
    left->addLayout(mixRow);
    auto* cleanRow = new QHBoxLayout;
    cleanRow->addWidget(Label(QStringLiteral("Do Quick Clean "), this));
    QuickCleanFrequency = Named(new QComboBox(this), "QuickCleanFrequency");
    for (const char* text : EditorQuickCleanTexts)
        QuickCleanFrequency->addItem(QString::fromLatin1(text));
    cleanRow->addWidget(QuickCleanFrequency, 1);
    left->addLayout(cleanRow);

    AssaySpecificGroupBox =
        Named(new QGroupBox(QStringLiteral(" Assay-Specific Parameters"), this), "AssaySpecificGroupBox");
    auto* specific = new QVBoxLayout(AssaySpecificGroupBox);
    FerrowinPanel = Named(new QWidget(AssaySpecificGroupBox), "FerrowinPanel");
    auto* ferrowin = new QGridLayout(FerrowinPanel);
    ferrowin->setContentsMargins(0, 0, 0, 0);
    LbDilutionFactor = Named(Label(QStringLiteral("Dilution Factor"), FerrowinPanel), "LbDilutionFactor");
    DilutionFactor = Named(new TNumberEdit(false, 0.1, 100000, FerrowinPanel), "DilutionFactor");
    DilutionFactor->setMaxLength(8);
    LbOriginalVolume = Named(Label(QStringLiteral("Original Volume"), FerrowinPanel), "LbOriginalVolume");
    OriginalVolume = Named(new TNumberEdit(false, 0.1, 1000, FerrowinPanel), "OriginalVolume");
    LbmL = Named(Label(QStringLiteral("mL"), FerrowinPanel), "LbmL");
    cbRCS = Named(new QCheckBox(QStringLiteral("Enable Quellmar"), FerrowinPanel), "cbRCS");
    // Stays disabled until UpdateSampleControls finds a selection marked for acquisition under the
    // Ferrowin assay.
    cbRCS->setEnabled(false);
    ferrowin->addWidget(LbDilutionFactor, 0, 0);
    ferrowin->addWidget(DilutionFactor, 0, 1);
    ferrowin->addWidget(LbOriginalVolume, 1, 0);
    ferrowin->addWidget(OriginalVolume, 1, 1);
    ferrowin->addWidget(LbmL, 1, 2);
    ferrowin->addWidget(cbRCS, 2, 0, 1, 3);
    specific->addWidget(FerrowinPanel);
    SolvanePlusPanel = Named(new QWidget(AssaySpecificGroupBox), "SolvanePlusPanel");
    auto* limits = new QGridLayout(SolvanePlusPanel);
    limits->setContentsMargins(0, 0, 0, 0);
    LbLimits = Label(QStringLiteral("High concentration warning limits for flow rates (cells/\u00b5L)"), SolvanePlusPanel);
    LbLimits->setWordWrap(true);
    limits->addWidget(LbLimits, 0, 0, 1, 6);
    LbVeryLow = Label(QStringLiteral("Very Low"), SolvanePlusPanel);
    LbLow = Label(QStringLiteral("Low"), SolvanePlusPanel);
    LbMedium = Label(QStringLiteral("Medium"), SolvanePlusPanel);
    IntEditvlow = Named(new TNumberEdit(true, 50, 9999, SolvanePlusPanel), "IntEditvlow");
    IntEditlow = Named(new TNumberEdit(true, 50, 9999, SolvanePlusPanel), "IntEditlow");
    IntEditmedium = Named(new TNumberEdit(true, 50, 9999, SolvanePlusPanel), "IntEditmedium");
    int column = 0;
    // Lays out label and edit in turn over columns 0 to 5, which is why the heading above them
    // spans six columns.
    for (auto [label, edit] : {std::pair{LbVeryLow, IntEditvlow}, {LbLow, IntEditlow}, {LbMedium, IntEditmedium}})
    {
        edit->setMaxLength(4);
        limits->addWidget(label, 1, column++);
        limits->addWidget(edit, 1, column++);
    }
    specific->addWidget(SolvanePlusPanel);
    specific->addStretch();
    left->addWidget(AssaySpecificGroupBox);
    left->addStretch();
    btClear = Named(new QPushButton(QStringLiteral("Reset"), this), "btClear");
    left->addWidget(btClear, 0, Qt::AlignLeft);

    // Right: the plate, the rack and the file buttons.
    auto* right = new QVBoxLayout;
    right->addWidget(mPlate->fPlateGrid, 0, Qt::AlignLeft);
    right->addWidget(mPlate->TubeView, 0, Qt::AlignLeft);
    auto* files = new QGridLayout;
    BtnOpenWorklist = Named(new QPushButton(QStringLiteral("Open Worklist File"), this), "BtnOpenWorklist");
    BtnSaveWorklist = Named(new QPushButton(QStringLiteral("Save Worklist File"), this), "BtnSaveWorklist");
    BtnXL = Named(new QPushButton(QStringLiteral("Import from CSV"), this), "BtnXL");
    BtnExport = Named(new QPushButton(QStringLiteral("Export to CSV"), this), "BtnExport");
    Button1 = Named(new QPushButton(QStringLiteral("Print"), this), "Button1");
    files->addWidget(BtnOpenWorklist, 0, 0);
    files->addWidget(BtnSaveWorklist, 0, 1);
    files->addWidget(BtnXL, 1, 0);
    files->addWidget(BtnExport, 1, 1);
    files->addWidget(Button1, 2, 0);
    right->addLayout(files);
    right->addStretch();
    BtnXL->setVisible(false);
    BtnExport->setVisible(false);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // The handlers listen to the operator's signals; the program's sets go through the toolkit's.
    connect(Assay, &QComboBox::activated, this, [this] { AssayChange(true); });
    connect(AcquireSample, &QCheckBox::clicked, this, [this] { AcquireSampleClick(); });
    connect(EventsToAcquire, &QLineEdit::editingFinished, this, [this] { EventsToAcquireExit(); });
    connect(SampleID, &QLineEdit::editingFinished, this, [this] { SampleIDExit(); });
    connect(ReplicateCount, &QComboBox::activated, this, [this] { ReplicateCountChange(); });
    connect(AutosaveSample, &QCheckBox::clicked, this, [this] { AutosaveSampleClick(); });
    connect(DilutionFactor, &QLineEdit::editingFinished, this, [this] { DilutionFactorExit(); });
    // textEdited comes from the operator's changes and not from setText, so a refill does not mark
    // the worklist. It also catches a paste by mouse, which the key filter does not see.
    connect(DilutionFactor, &QLineEdit::textEdited, this, [this] { Modified = true; });
    connect(OriginalVolume, &QLineEdit::editingFinished, this, [this] { OriginalVolumeExit(); });
    // The lambda reads mWorklist at the moment of the click, so it still reaches the right object
    // after ReplaceWorklist has put in another worklist.
    connect(byRow, &QRadioButton::clicked, this, [this] { mWorklist->AcquisitionOrder = 0; });
    connect(byCol, &QRadioButton::clicked, this, [this] { mWorklist->AcquisitionOrder = 1; });
    connect(WashCapillary, &QCheckBox::clicked, this, [this] { WashCapillaryClick(); });
    connect(WashCapillaryAndMixer, &QCheckBox::clicked, this, [this] { WashCapillaryAndMixerClick(); });
    connect(MixEachWell, &QCheckBox::clicked, this, [this] { MixEachWellClick(); });
    connect(MixTime, &QComboBox::activated, this, [this] { MixTimeChange(); });
    connect(MixSpeed, &QComboBox::activated, this, [this] { MixSpeedChange(); });
    connect(QuickCleanFrequency, &QComboBox::activated, this, [this] { QuickCleanFrequencyChange(); });
    connect(cbRCS, &QCheckBox::clicked, this, [this] { OnEnableRCSClick(); });
    // The edit is captured because the three limits share one handler, which picks the field to
    // write by comparing this pointer.
    for (TNumberEdit* edit : {IntEditvlow, IntEditlow, IntEditmedium})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { LimitExit(edit); });
    connect(btClear, &QPushButton::clicked, this, [this] { btClearClick(); });
    connect(BtnOpenWorklist, &QPushButton::clicked, this, [this] { BtnOpenWorklistClick(); });
    connect(BtnSaveWorklist, &QPushButton::clicked, this, [this] { BtnSaveWorklistClick(); });
    connect(BtnXL, &QPushButton::clicked, this, [this] { BtnXLClick(); });
    connect(BtnExport, &QPushButton::clicked, this, [this] { BtnExportClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Enter in these edits is the grid's Enter; any other key marks the worklist changed.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{EventsToAcquire, SampleID, DilutionFactor, OriginalVolume,
                                                            IntEditvlow, IntEditlow, IntEditmedium})
        edit->installEventFilter(this);

    mPlate->SetReplicateList(ReplicateCount);
    // The plate editor reaches the window through these callbacks. They capture the window itself,
    // which is sound because the window owns mPlate and so outlives it.
    mPlate->UpdateWellControls = [this] { UpdateSampleControls(); };
    mPlate->WriteFields = [this](TWell& well) { WriteEnterFields(well); };
    mPlate->MarkModified = [this] { Modified = true; };
    mPlate->FocusSampleID = [this] {
        // A disabled edit cannot take the focus. SampleID is enabled when exactly one place is
        // selected and that place is marked.
        if (SampleID->isEnabled())
        {
            SampleID->setFocus();
            SampleID->selectAll();
        }
    };
    // Pending edits are committed by their exit events before a tube press changes the selection.
    mPlate->ClearFocus = [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    };

    // The first entries of the lists; the assay-specific panels wait for the first showing.
    Assay->setCurrentIndex(0);
    // Index 2 is the entry "3", so mixing starts at three seconds; the line below picks the third
    // speed in the same way.
    MixTime->setCurrentIndex(2);
    MixSpeed->setCurrentIndex(2);
    ReplicateCount->setCurrentIndex(0);
    QuickCleanFrequency->setCurrentIndex(0);
    FerrowinPanel->setVisible(false);
    SolvanePlusPanel->setVisible(false);
    AssaySpecificGroupBox->setFixedHeight(AssayBoxHeight);
    // Has to come after the controls, mPlate and its callbacks, because it refills the controls
    // from the new worklist. From here on mWorklist is set, and the handlers rely on that without
    // a test.
    NewWorklist();
    resize(sizeHint().width(), WindowHeight);
}

TWorkListEditorForm::~TWorkListEditorForm()
{
    // The controls outlive the grid and the worklist by a little: the focus they lose while the window goes
    // must reach no handler.
    for (QObject* child : findChildren<QObject*>())
    {
        // mPlate and mWorklist are destroyed after this body but before the QWidget base deletes
        // the child controls. An editingFinished signal in between would run a handler on objects
        // already gone. findChildren searches recursively, so the edits inside the group boxes are
        // covered too.
        child->disconnect(this);
        child->removeEventFilter(this);
    }
}

// Puts in an empty worklist without running AssayChange or ShowWorklist, so the assay and run
// option controls stay as the constructor set them. ResetWorklist is the counterpart that brings
// those controls into line as well.
void TWorkListEditorForm::NewWorklist()
{
    auto worklist = std::make_unique<TEditorWorklist>(0);
    worklist->DocVersion = TEditorWorklist::EditorDocVersion;
    ReplaceWorklist(std::move(worklist));
    UpdateSampleControls();
    Modified = false;
}

void TWorkListEditorForm::ReplaceWorklist(std::unique_ptr<TEditorWorklist> worklist)
{
    // The items are made anew on the new tube places, the wash positions reserved, before the old
    // worklist goes.
    mPlate->SetWorklist(worklist.get());
    // This assignment destroys the old worklist, so mPlate must already point to the new one.
    mWorklist = std::move(worklist);
    // The list holds plain pointers into the worklist just destroyed; it is emptied before
    // anything can walk it.
    mPlate->SelectedList.clear();
    mPlate->Repaint();
}

void TWorkListEditorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The start names the window by the program; the caption carries the version as well.
    setWindowTitle(mCaption);
    // Show events also come when a hidden window is shown again. Running the set-up then would
    // clear Modified and the changes would no longer be asked about.
    if (!mShown)
    {
        mShown = true;
        FormShow(true);
    }
}

// ---- lists and helpers ----------------------------------------------------------------------------------

int TWorkListEditorForm::EntryOfCode(int code) const
{
    // Before the first showing the combo box holds DesignedAssays, whose positions do not match
    // AssayList: entry 1 is "Zarvo Solvane" there and "Zarvo SolvanePlus" here. Just Ferrowin,
    // entry 0 in both, can be answered.
    if (!mListBuilt)
        return code == FerrowinCode ? 0 : -1;
    // Code 17 gives entry 4. A code without a row, such as 7, gives -1, which ShowWorklist reports
    // as an unsupported assay.
    for (int entry = 0; entry < int(std::size(AssayList)); ++entry)
        if (AssayList[entry].Code == code)
            return entry;
    return -1;
}

// The way back from EntryOfCode. An entry outside the list, including the -1 of an empty combo
// box, falls back to Ferrowin, so AssayChange stores a code from the list.
int TWorkListEditorForm::CodeOfEntry(int entry) const
{
    if (!mListBuilt)
        return FerrowinCode;
    return entry >= 0 && entry < int(std::size(AssayList)) ? AssayList[entry].Code : FerrowinCode;
}

// Visits the whole plate and the whole rack, wash positions included; rows, columns and tubes
// count from 1. Use ForEachSamplePlace for assay defaults.
void TWorkListEditorForm::ForEachPlace(const std::function<void(TWell&)>& change)
{
    TEditorWellArray& wells = mWorklist->Wells();
    for (int row = 1; row <= wells.Rows; ++row)
        for (int column = 1; column <= wells.Columns; ++column)
            change(*wells.GetWell(row, column));
    for (int index = 1; index <= wells.TubeCount; ++index)
        change(*wells.GetTube(index));
}

void TWorkListEditorForm::ForEachSamplePlace(const std::function<void(TWell&)>& change)
{
    // The wash positions hold no sample: an assay's defaults leave them as a new worklist has them, so
    // they do not count as in use.
    TEditorWellArray& wells = mWorklist->Wells();
    for (int row = 1; row <= wells.Rows; ++row)
        for (int column = 1; column <= wells.Columns; ++column)
            change(*wells.GetWell(row, column));
    for (int index = 1; index < TEditorRack::FirstWashPosition; ++index)
        change(*wells.GetTube(index));
}

// Collects the selection afresh, so the pointers belong to the current worklist and the current
// marks. The callback must not change the selection, because the loop walks that same list. With
// nothing selected it does nothing.
void TWorkListEditorForm::ForSelection(const std::function<void(TWell&)>& change)
{
    mPlate->CollectSelection();
    for (TWell* well : mPlate->SelectedList)
        change(*well);
}

void TWorkListEditorForm::ClearAcquireMarks()
{
    ForEachPlace([](TWell& well) { well.Acquire = false; });
}

// The collection comes last, so that SelectedList matches the cleared grid and rack and keeps no
// place selected before.
void TWorkListEditorForm::ClearSelections()
{
    mPlate->DeselectAllWells();
    mPlate->DeselectAllTubes();
    mPlate->FilterTubeSelection();
    mPlate->CollectSelection();
}

void TWorkListEditorForm::ShowMessage(const QString& text)
{
    ModuleMsg().ShowMsg(text, QStringLiteral("OK"));
}

// Taken by value at the moment of an import or export, because the texts and the option follow
// what the window shows just then. The bounds come from the edits themselves, so typed and
// imported values share them.
TCsvWindowValues TWorkListEditorForm::CsvValues() const
{
    TCsvWindowValues values;
    values.AssayName = Assay->currentText();
    values.QuickCleanText = QuickCleanFrequency->currentText();
    values.Quellmar = cbRCS->isChecked();
    values.EventsLowerBound = int(EventsToAcquire->LowerBound);
    values.VolumeLowerBound = OriginalVolume->LowerBound;
    values.DilutionUpperBound = DilutionFactor->UpperBound;
    return values;
}

bool TWorkListEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched))
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            // Returning true keeps Enter from the line edit, so it raises no editingFinished of
            // its own. The values take the grid's route instead, which writes them through
            // WriteEnterFields.
            mPlate->WorklistEditKeyPress(key);
            return true;
        }
        // Arrow keys, Home and End carry no text and leave Modified alone. Backspace and Delete
        // are named so that they count whether or not the platform gives them a text.
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete)
            Modified = true;
    }
    return QWidget::eventFilter(watched, event);
}

// Called by the plate editor through its WriteFields callback for a well it passes in. Numbers are
// put within the current bounds, and a disabled edit is not written, because its content does not
// belong to a place marked for acquisition.
void TWorkListEditorForm::WriteEnterFields(TWell& well)
{
    well.SampleID = SampleID->text();
    if (EventsToAcquire->isEnabled())
    {
        const int events = int(EventsToAcquire->BoundedValue());
        EventsToAcquire->setText(QString::number(events));
        well.EventsToAcquire = events;
    }
    // The edit is empty when the selected places differ or hold 0. Skipping it lets each place
    // keep its own dilution; the volume below follows the same rule.
    if (DilutionFactor->isEnabled() && !DilutionFactor->text().isEmpty())
        well.DilutionFactor = DilutionFactor->BoundedValue();
    if (OriginalVolume->isEnabled() && !OriginalVolume->text().isEmpty())
        well.OriginalVolume = OriginalVolume->BoundedValue();
    Modified = true;
}

// ---- the assay ------------------------------------------------------------------------------------------

void TWorkListEditorForm::AssayChange(bool byOperator)
{
    // With byOperator set, this resets the worklist and writes the new assay's defaults into the
    // sample places. Without it, as when ShowWorklist calls, it sets the controls, the edit
    // bounds, the assay code and the mixing mode, and leaves the places' values as loaded.
    int entry = Assay->currentIndex();
    if (byOperator)
    {
        // The entry already shown: nothing to change, and nothing of the operator's is thrown away.
        if (entry == ShownAssayEntry)
            return;
        const int answer = ModuleMsg().ShowMsg(
            QStringLiteral("Warning! Default Number of Events for the current selection may be changed for the new "
                           "assay. Continue?"),
            QStringLiteral("OK"), true, QStringLiteral("Cancel"));
        // Any answer but OK puts the former entry back, since the combo box already shows the new
        // choice by the time this handler runs.
        if (answer != 1)
        {
            Vcl::SetItemIndexQuietly(*Assay, ShownAssayEntry);
            return;
        }
        // The reset shows a new worklist, and through ShowWorklist it moves the combo box and
        // ShownAssayEntry to that worklist's assay. The operator's choice survives in the local
        // entry and is put back on the next line.
        ResetWorklist();
        Vcl::SetItemIndexQuietly(*Assay, entry);
    }
    const int code = CodeOfEntry(entry);
    const int events = mListBuilt ? AssayList[entry].Events : 1000;
    // 2
    SolvanePlusPanel->setVisible(false);
    if (byOperator)
        ForEachSamplePlace([](TWell& well) { well.SaveFCS20 = false; });
    AssaySpecificGroupBox->setFixedHeight(AssayBoxHeight);
    // 3
    mWorklist->AssayCode = uint8_t(code);
    if (code == FerrowinCode)
    {
        AssaySpecificGroupBox->setVisible(true);
        FerrowinPanel->setVisible(true);
        // Both assays that show these edits set the dilution's lower bound and the volume's upper
        // bound, so switching between them leaves nothing behind: 0.1 and 1000 here, 0.01 and
        // 10000000 for SolvanePlus.
        DilutionFactor->LowerBound = 0.1;
        DilutionFactor->setText(QStringLiteral("20"));
        OriginalVolume->UpperBound = 1000;
        OriginalVolume->setText(QStringLiteral("10"));
        if (byOperator)
            ForEachSamplePlace([](TWell& well) {
                if (!well.Acquire)
                {
                    well.OriginalVolume = 10;
                    well.DilutionFactor = 20;
                }
            });
    }
    else if (code == SolvanePlusCode)
    {
        AssaySpecificGroupBox->setVisible(true);
        AssaySpecificGroupBox->setFixedHeight(AssayBoxHeight + SolvanePlusExtraHeight);
        FerrowinPanel->setVisible(true);
        SolvanePlusPanel->setVisible(true);
        DilutionFactor->LowerBound = 0.01;
        DilutionFactor->setText(QStringLiteral("1"));
        OriginalVolume->UpperBound = 10000000;
        OriginalVolume->setText(QStringLiteral("10"));
        if (byOperator)
            ForEachSamplePlace([](TWell& well) {
                if (!well.Acquire)
                {
                    well.OriginalVolume = 10;
                    well.DilutionFactor = 1;
                }
            });
    }
    else
    {
        AssaySpecificGroupBox->setVisible(false);
        // The flag was cleared on the sample places in step 2, so after an operator's change
        // Orbanel is the one assay that leaves it set.
        if (byOperator && code == OrbanelCode)
            ForEachSamplePlace([](TWell& well) { well.SaveFCS20 = true; });
    }
    // 4
    WellGroup->setEnabled(true);
    {
        // The former value is put back afterwards rather than false, so that a caller already in
        // the middle of a refill stays muted.
        const bool was = mPlate->Updating;
        mPlate->Updating = true;
        Vcl::SetItemIndexQuietly(*ReplicateCount, 0);
        Vcl::SetCheckedQuietly(*AcquireSample, false);
        AcquireSample->setEnabled(false);
        SampleID->clear();
        mPlate->Updating = was;
    }
    // A loaded worklist arrives here with byOperator false and keeps its own acquisition marks.
    if (byOperator)
        ClearAcquireMarks();
    // 5
    LbOriginalVolume->setText(QStringLiteral("Original Volume"));
    OriginalVolume->setVisible(true);
    cbRCS->setVisible(code != SolvanePlusCode);
    LbmL->setVisible(true);
    // 6
    mWorklist->Wells().PerWellMixing = false;
    if (byOperator)
    {
        Vcl::SetChecked(*MixEachWell, false);
        Vcl::SetChecked(*WashCapillaryAndMixer, false);
    }
    // 7
    EventsToAcquire->UpperBound = code == FynloreCode ? 100000 : code == SolvanePlusCode ? 200000 : 20000;
    // PerWellMixing decides where the mixing lists write: into the selected places when on, into
    // the worklist when off. Step 6 turned it off, so a former SolvanePlus choice does not linger
    // under another assay.
    if (code == SolvanePlusCode)
    {
        mWorklist->Wells().PerWellMixing = true;
        if (byOperator)
        {
            Vcl::SetChecked(*MixEachWell, true);
            Vcl::SetChecked(*WashCapillaryAndMixer, true);
        }
    }
    // 8
    MixSpeed->clear();
    for (const char* speed : EditorMixSpeedTexts)
        MixSpeed->addItem(QString::fromLatin1(speed));
    // Setting the index raises no activated signal, so MixSpeedChange does not run and the
    // worklist keeps its own speed. ShowWorklist puts the loaded speed into the box after this
    // call and therefore has to come later.
    MixSpeed->setCurrentIndex(2);
    // 9
    if (byOperator)
    {
        const double dilution = code == SolvanePlusCode ? 1 : 20;
        ForEachSamplePlace([events, dilution](TWell& well) {
            // The event count spares places that are marked, while time and dilution are written
            // to each sample place. Picking Sybrath gives 2000 events and dilution 20; SolvanePlus
            // gives 5000 and 1.
            if (!well.Acquire)
                well.EventsToAcquire = events;
            well.TimeToAcquire = 600;
            well.DilutionFactor = dilution;
        });
    }
    // 10
    mPlate->Repaint();
    UpdateSampleControls();
    // Cleared after the controls have been set, because setting them can mark a change. An assay
    // just chosen starts from defaults and holds nothing of the operator's to save.
    Modified = false;
    // Kept for the next change: it is compared with the new choice and restored when the operator
    // cancels.
    ShownAssayEntry = entry;
}

// ---- the sample controls --------------------------------------------------------------------------------

void TWorkListEditorForm::UpdateSampleControls()
{
    // Refills the controls from the selection. A field shows a value when the selected places
    // agree on it and is blank otherwise, and it can be edited when each selected place is marked
    // for acquisition. Call this after any change of the selection or the marks.
    mPlate->CollectSelection();
    const std::vector<TWell*>& selection = mPlate->SelectedList;
    const bool any = !selection.empty();
    // all_of is true for an empty range, so without the first test an empty selection would count
    // as marked and enable the edits.
    const bool marked = any && std::all_of(selection.begin(), selection.end(), [](TWell* w) { return w->Acquire; });
    // Gives the value the selected places share, or nothing as soon as two differ: 1000, 1000,
    // 2000 gives nothing. An empty selection gives nothing too; front() appears just inside
    // decltype and is not evaluated.
    auto common = [&](auto field) {
        using Value = decltype(field(*selection.front()));
        std::optional<Value> value;
        for (TWell* well : selection)
        {
            const Value v = field(*well);
            if (value && *value != v)
                return std::optional<Value>();
            value = v;
        }
        return value;
    };
    // Moving the focus or disabling a focused edit below can raise editingFinished at once. With
    // Updating set, the exit handler returns before it writes half-refilled controls into the
    // selection.
    const bool was = mPlate->Updating;
    mPlate->Updating = true;

    AcquireSample->setEnabled(any);
    Vcl::SetCheckedQuietly(*AcquireSample, marked);

    EventsToAcquire->setEnabled(marked);
    if (!any)
        EventsToAcquire->clear();
    else if (const auto events = common([](const TWell& w) { return w.EventsToAcquire; }))
        EventsToAcquire->setText(QString::number(*events));
    else
        EventsToAcquire->clear();

    // An ID belongs to one place. With several selected the edit is disabled, which also makes
    // SampleIDExit return, so one ID cannot be spread over the selection.
    if (selection.size() == 1)
    {
        SampleID->setEnabled(marked);
        SampleID->setText(selection.front()->SampleID);
        if (marked)
        {
            SampleID->setFocus();
            SampleID->selectAll();
        }
    }
    else
    {
        SampleID->setEnabled(false);
        SampleID->clear();
    }

    ReplicateCount->setEnabled(marked);
    const auto replicates = any ? common([](const TWell& w) { return int(w.Replicates); }) : std::nullopt;
    // The box has eight entries, so 1 gives index 0 and 8 gives index 7. A stored 0, a stored 9
    // and a mixed selection each give -1, which leaves the box blank.
    Vcl::SetItemIndexQuietly(*ReplicateCount, replicates && *replicates - 1 < ReplicateCount->count() ? *replicates - 1 : -1);

    AutosaveSample->setEnabled(marked);
    Vcl::SetCheckedQuietly(*AutosaveSample,
                           any && std::all_of(selection.begin(), selection.end(), [](TWell* w) { return w->SaveFCS20; }));

    // When mixing is set for the whole worklist, the two lists are left to MixEachWellClick and do
    // not depend on the selection.
    if (mWorklist->Wells().PerWellMixing)
    {
        MixTime->setEnabled(marked);
        MixSpeed->setEnabled(marked);
        if (any)
        {
            const auto time = common([](const TWell& w) { return w.MixTime; });
            const auto speed = common([](const TWell& w) { return w.MixSpeed; });
            // Times that differ or lie outside the list's ten entries show the first entry; the
            // stored values are not changed. The speed is handled alike with its three entries.
            Vcl::SetItemIndexQuietly(*MixTime, time && *time >= 0 && *time < 10 ? *time : 0);
            Vcl::SetItemIndexQuietly(*MixSpeed, speed && *speed >= 0 && *speed < 3 ? *speed : 0);
        }
    }

    const int code = mWorklist->AssayCode;
    // The other assays hide this group box, so its edits need no refill.
    if (code == FerrowinCode || code == SolvanePlusCode)
    {
        for (QWidget* w : std::initializer_list<QWidget*>{DilutionFactor, OriginalVolume, LbDilutionFactor, LbOriginalVolume, LbmL})
            w->setEnabled(marked);
        if (!any)
        {
            DilutionFactor->clear();
            OriginalVolume->clear();
        }
        else
        {
            const auto dilution = common([](const TWell& w) { return w.DilutionFactor; });
            const auto volume = common([](const TWell& w) { return w.OriginalVolume; });
            DilutionFactor->setText(dilution ? FormatOrEmpty(*dilution) : QString());
            OriginalVolume->setText(volume ? FormatOrEmpty(*volume) : QString());
        }
        if (code == FerrowinCode)
            cbRCS->setEnabled(marked);
        else
        {
            cbRCS->setVisible(false);
            for (QWidget* w : std::initializer_list<QWidget*>{IntEditvlow, IntEditlow, IntEditmedium, LbVeryLow, LbLow, LbMedium, LbLimits})
                w->setEnabled(marked);
        }
    }
    mPlate->Updating = was;
}

// ---- writing back ---------------------------------------------------------------------------------------

void TWorkListEditorForm::AcquireSampleClick()
{
    if (mPlate->Updating)
        return;
    const bool checked = AcquireSample->isChecked();
    ForSelection([checked](TWell& well) { well.Acquire = checked; });
    Modified = true;
    mPlate->Repaint();
    // The marks decide which edits are enabled, so the refill has to come after they have been
    // written.
    UpdateSampleControls();
}

// Writes the typed count to the whole selection, put within the bounds: 60 becomes 100. Places
// with different counts show a blank edit, which HoldsNumber refuses, so leaving it blank does not
// level them.
void TWorkListEditorForm::EventsToAcquireExit()
{
    if (mPlate->Updating || !EventsToAcquire->isEnabled())
        return;
    mPlate->CollectSelection();
    if (mPlate->SelectedList.empty())
        return;
    // What is no number is refused: the edit shows the selection's value again.
    if (!EventsToAcquire->HoldsNumber())
    {
        UpdateSampleControls();
        return;
    }
    const int events = int(EventsToAcquire->BoundedValue());
    EventsToAcquire->setText(QString::number(events));
    ForSelection([events](TWell& well) { well.EventsToAcquire = events; });
    Modified = true;
}

void TWorkListEditorForm::SampleIDExit()
{
    if (mPlate->Updating || !SampleID->isEnabled())
        return;
    const QString id = SampleID->text();
    bool changed = false;
    ForSelection([&](TWell& well) {
        // Compared before the assignment, since afterwards the two would be equal. Leaving the
        // edit with the ID unchanged does not mark the worklist as modified.
        changed = changed || well.SampleID != id;
        well.SampleID = id;
    });
    if (changed)
        Modified = true;
}

void TWorkListEditorForm::ReplicateCountChange()
{
    if (mPlate->Updating || ReplicateCount->currentIndex() < 0)
        return;
    // Index 0, "No", is one replicate and index 3 is four. The guard above keeps -1, the blank of
    // a mixed selection, from being stored as 0.
    const int count = ReplicateCount->currentIndex() + 1;
    ForSelection([count](TWell& well) { well.Replicates = uint8_t(count); });
    Modified = true;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    UpdateSampleControls();
    mPlate->Repaint();
}

void TWorkListEditorForm::AutosaveSampleClick()
{
    if (mPlate->Updating)
        return;
    const bool checked = AutosaveSample->isChecked();
    ForSelection([checked](TWell& well) { well.SaveFCS20 = checked; });
    Modified = true;
}

void TWorkListEditorForm::DilutionFactorExit()
{
    if (mPlate->Updating || !DilutionFactor->isEnabled())
        return;
    mPlate->CollectSelection();
    if (mPlate->SelectedList.empty())
        return;
    // What is no number is refused: the edit shows the selection's value again.
    if (!DilutionFactor->HoldsNumber())
    {
        UpdateSampleControls();
        return;
    }
    // The same entry can end differently by assay: 0.05 is raised to 0.1 under Ferrowin but stays
    // 0.05 under SolvanePlus, whose lower bound is 0.01.
    const double value = DilutionFactor->BoundedValue();
    DilutionFactor->setText(Vcl::FloatToStr(value));
    ForSelection([value](TWell& well) { well.DilutionFactor = value; });
    Modified = true;
}

void TWorkListEditorForm::OriginalVolumeExit()
{
    if (mPlate->Updating || !OriginalVolume->isEnabled())
        return;
    mPlate->CollectSelection();
    if (mPlate->SelectedList.empty())
        return;
    // What is no number is refused: the edit shows the selection's value again.
    if (!OriginalVolume->HoldsNumber())
    {
        UpdateSampleControls();
        return;
    }
    // Under Ferrowin 1500 is cut to 1000, while under SolvanePlus it stays as typed. The edit then
    // shows the value that is stored.
    const double value = OriginalVolume->BoundedValue();
    OriginalVolume->setText(Vcl::FloatToStr(value));
    ForSelection([value](TWell& well) { well.OriginalVolume = value; });
    Modified = true;
}

// Besides the click, ShowWorklist and FormShow call this to bring the two lists into line with the
// box. It sets Modified even then, so those paths clear the flag afterwards.
void TWorkListEditorForm::MixEachWellClick()
{
    mWorklist->MixerOn = MixEachWell->isChecked();
    MixTime->setEnabled(MixEachWell->isChecked());
    MixSpeed->setEnabled(MixEachWell->isChecked());
    Modified = true;
}

void TWorkListEditorForm::MixTimeChange()
{
    const int index = MixTime->currentIndex();
    if (index < 0)
        return;
    // With mixing per place, the index goes to the selected places, and with none selected nothing
    // is stored; otherwise it goes to the worklist. Choosing "5" stores 4.
    if (mWorklist->Wells().PerWellMixing)
        ForSelection([index](TWell& well) { well.MixTime = index; });
    else
        mWorklist->MixTime = uint8_t(index);
    Modified = true;
}

void TWorkListEditorForm::MixSpeedChange()
{
    const int index = MixSpeed->currentIndex();
    if (index < 0)
        return;
    if (mWorklist->Wells().PerWellMixing)
        ForSelection([index](TWell& well) { well.MixSpeed = index; });
    else
        mWorklist->MixSpeed = uint8_t(index);
    Modified = true;
}

void TWorkListEditorForm::QuickCleanFrequencyChange()
{
    // The list and the frequency table share their order, so entry 1 stores 48. The range test
    // keeps -1 from indexing the table.
    const int entry = QuickCleanFrequency->currentIndex();
    if (entry >= 0 && entry < 4)
        mWorklist->QuickCleanFrequency = EditorQuickCleanFrequencies[entry];
}

void TWorkListEditorForm::OnEnableRCSClick()
{
    mWorklist->RCSEnabled = cbRCS->isChecked();
}

// Empty or unreadable text counts as 0 and becomes 50. The upper bound of 9999 fits the 16-bit
// fields. The edit named medium writes HighConcLimit, and ShowWorklist reads it back from there.
void TWorkListEditorForm::LimitExit(TNumberEdit* edit)
{
    const int value = int(edit->BoundedValue());
    edit->setText(QString::number(value));
    if (edit == IntEditvlow)
        mWorklist->VeryLowLimit = uint16_t(value);
    else if (edit == IntEditlow)
        mWorklist->LowLimit = uint16_t(value);
    else
        mWorklist->HighConcLimit = uint16_t(value);
    Modified = true;
}

// ---- washing --------------------------------------------------------------------------------------------

bool TWorkListEditorForm::CanWashCapillary()
{
    // The question is asked just when T15 has been modified. Answer 7 leaves the tube as it is and
    // returns false; otherwise T15 is reset and the wash places are reserved again.
    TWell& w5 = *mWorklist->Wells().GetTube(15);
    if (TEditorWell::IsModified(w5, QStringLiteral("T15")) && WashAndMixAlert->Execute() == 7)
        return false;
    TEditorWell::Reset(w5, QStringLiteral("T15"));
    mPlate->ReserveTubePlaces(TEditorRack::FirstWashPosition);
    return true;
}

bool TWorkListEditorForm::CanWashCapillaryAndMixer()
{
    TEditorWellArray& wells = mWorklist->Wells();
    const bool inUse = std::any_of(std::begin({15, 12, 16, 13}), std::end({15, 12, 16, 13}), [&](int index) {
        return TEditorWell::IsModified(*wells.GetTube(index), QStringLiteral("T%1").arg(index));
    });
    if (inUse && WashAndMixAlert->Execute() == 7)
        return false;
    // Both ends are included, so T11 to T16 are reset before their places are reserved again.
    for (int index = 11; index <= 16; ++index)
        TEditorWell::Reset(*wells.GetTube(index), QStringLiteral("T%1").arg(index));
    mPlate->ReserveTubePlaces(TEditorRack::FirstWashPosition);
    return true;
}

void TWorkListEditorForm::WashCapillaryClick()
{
    if (mPlate->Updating)
        return;
    // Asked before any setting changes. On a refusal the box goes back quietly and the handler
    // ends without touching Modified.
    if (!CanWashCapillary())
    {
        Vcl::SetCheckedQuietly(*WashCapillary, false);
        mWorklist->SetWashCapillary(false);
        return;
    }
    // The two wash options exclude each other, so the other one is taken off, in the box and in
    // the worklist, before this one is stored. WashCapillaryAndMixerClick does the same the other
    // way round.
    if (WashCapillaryAndMixer->isChecked())
    {
        Vcl::SetCheckedQuietly(*WashCapillaryAndMixer, false);
        mWorklist->SetWashCapillaryAndMixer(false);
    }
    // A click can also clear the box, so its state is stored rather than true. The refill below is
    // needed because the reset may have changed a tube that is selected.
    mWorklist->SetWashCapillary(WashCapillary->isChecked());
    mPlate->Repaint();
    UpdateSampleControls();
    Modified = true;
}

void TWorkListEditorForm::WashCapillaryAndMixerClick()
{
    if (mPlate->Updating)
        return;
    if (!CanWashCapillaryAndMixer())
    {
        Vcl::SetCheckedQuietly(*WashCapillaryAndMixer, false);
        mWorklist->SetWashCapillaryAndMixer(false);
        return;
    }
    if (WashCapillary->isChecked())
    {
        Vcl::SetCheckedQuietly(*WashCapillary, false);
        mWorklist->SetWashCapillary(false);
    }
    mWorklist->SetWashCapillaryAndMixer(WashCapillaryAndMixer->isChecked());
    mPlate->Repaint();
    UpdateSampleControls();
    Modified = true;
}

// ---- loading and resetting ------------------------------------------------------------------------------

void TWorkListEditorForm::ShowWorklist()
{
    // Shows the settings of mWorklist, so ReplaceWorklist must have run. The steps below can set
    // Modified; clearing it is left to the callers.
    mPlate->SetWorklist(mWorklist.get());
    mPlate->fPlateGrid->setFocus();
    TEditorWorklist& w = *mWorklist;
    // A limit outside 50 to 9999 is shown as its default: 0 shows as 1200 for the first edit,
    // while 9999 is kept. This changes the text alone; the worklist takes the number when
    // LimitExit runs.
    auto limit = [](int value, int fallback) { return value >= 50 && value <= 9999 ? value : fallback; };
    IntEditvlow->setText(QString::number(limit(w.VeryLowLimit, 1200)));
    IntEditlow->setText(QString::number(limit(w.LowLimit, 800)));
    IntEditmedium->setText(QString::number(limit(w.HighConcLimit, 500)));
    const int entry = EntryOfCode(w.AssayCode);
    if (entry < 0)
    {
        ShowMessage(QStringLiteral("This type of assay is not supported in this version of Trovlane."));
        // An assay without an entry loses its acquisition marks, and AssayChange then gives the
        // worklist the code of the entry still shown. The remaining settings are not put into the
        // controls.
        ClearAcquireMarks();
        AssayChange(false);
        return;
    }
    Vcl::SetItemIndexQuietly(*Assay, entry);
    // Must precede the settings below, because it refills the speed list and sets the mixing mode;
    // run later, it would wipe what they show.
    AssayChange(false);
    if (w.AcquisitionOrder == 0)
        byRow->setChecked(true);
    else if (w.AcquisitionOrder == 1)
        byCol->setChecked(true);
    Vcl::SetChecked(*WashCapillary, w.CapillaryWash);
    Vcl::SetChecked(*WashCapillaryAndMixer, w.MixerWash);
    Vcl::SetChecked(*MixEachWell, w.MixerOn);
    // Called directly, so the two lists are enabled to match the box whether or not the set above
    // changed it.
    MixEachWellClick();
    // The box holds ten entries, so a stored 12 shows index 2, "3"; the speed falls back to its
    // third entry in the same way.
    Vcl::SetItemIndexQuietly(*MixTime, w.MixTime < 10 ? w.MixTime : 2);
    Vcl::SetItemIndexQuietly(*MixSpeed, w.MixSpeed < 3 ? w.MixSpeed : 2);
    // A frequency that is not in the table shows the first entry, while the worklist keeps its own
    // number. 24 is found at entry 2.
    int clean = 0;
    for (int e = 0; e < 4; ++e)
        if (EditorQuickCleanFrequencies[e] == w.QuickCleanFrequency)
            clean = e;
    Vcl::SetItemIndexQuietly(*QuickCleanFrequency, clean);
    Vcl::SetCheckedQuietly(*cbRCS, w.RCSEnabled);
    mPlate->Repaint();
}

// Takes a new worklist along the same path as a loaded one: replace, show, clear the selection,
// refill. Modified is cleared at the end because showing the worklist sets it.
void TWorkListEditorForm::ResetWorklist()
{
    auto worklist = std::make_unique<TEditorWorklist>(0);
    worklist->DocVersion = TEditorWorklist::EditorDocVersion;
    ReplaceWorklist(std::move(worklist));
    ShowWorklist();
    ClearSelections();
    UpdateSampleControls();
    Modified = false;
}

void TWorkListEditorForm::btClearClick()
{
    ResetWorklist();
    // Repeats the show-time set-up without rebuilding the assay list, which would be pointless
    // once the window has been shown.
    FormShow(false);
    Modified = false;
}

void TWorkListEditorForm::FormShow(bool buildList)
{
    BtnXL->setVisible(true);
    BtnExport->setVisible(true);
    if (buildList && !mListBuilt)
    {
        Assay->clear();
        for (const TAssayEntry& entry : AssayList)
            Assay->addItem(QString::fromLatin1(entry.Name));
        // Set before the next line, because EntryOfCode answers just for Ferrowin until then.
        // Filling the box raises no activated signal, so AssayChange does not run here.
        mListBuilt = true;
        Assay->setCurrentIndex(EntryOfCode(mWorklist->AssayCode) < 0 ? 0 : EntryOfCode(mWorklist->AssayCode));
    }
    // Brought into line with the box, as positions in the designer's list mean other assays than
    // those in AssayList.
    ShownAssayEntry = Assay->currentIndex();
    AssaySpecificGroupBox->setVisible(true);
    FerrowinPanel->setVisible(true);
    resize(width(), WindowHeight);
    mWorklist->Wells().PerWellMixing = false;
    // Run for its effect on the two mixing lists, which follow the box once mixing per place is
    // off. It sets Modified, hence the clearing on the next line.
    MixEachWellClick();
    Modified = false;
}

// ---- files ----------------------------------------------------------------------------------------------

bool TWorkListEditorForm::SaveThroughDialog()
{
    // Returns true just when the file has been written. MayReplace and FormCloseQuery pass this
    // result on, so a cancelled dialog or a failed write keeps the worklist and the window.
    QString chosen = InSamples(TDialogRunner::getSaveFileName(this, QStringLiteral("Save Worklist"),
                                                              QStringLiteral("Worklist"),
                                                              Vcl::QtFilter(QStringLiteral("Worklist files|*.zwl"))));
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".zwl");
    try
    {
        mWorklist->SaveToFile(chosen);
    }
    catch (const std::exception& error)
    {
        ShowMessage(QStringLiteral("Error!!!\r\n") + QString::fromLocal8Bit(error.what()));
        return false;
    }
    // Reached after a successful write alone; after a failure the changes still count as unsaved.
    Modified = false;
    return true;
}

void TWorkListEditorForm::BtnSaveWorklistClick()
{
    // This test belongs to the button. The save offered before replacing or closing goes straight
    // to SaveThroughDialog, so a worklist without marked places can be saved there.
    if (mWorklist->CountToAcquire() == 0)
    {
        ShowMessage(QStringLiteral("No well or tube is selected."));
        return;
    }
    SaveThroughDialog();
}

bool TWorkListEditorForm::MayReplace()
{
    if (!Modified)
        return true;
    // Answer 6 saves and goes on if the save succeeds, 7 goes on without saving, and anything else
    // stops the caller.
    const int answer = SaveAlert->Execute();
    if (answer == 6)
        return SaveThroughDialog();
    return answer == 7;
}

void TWorkListEditorForm::BtnOpenWorklistClick()
{
    if (!MayReplace())
        return;
    const QString chosen = WithDefaultSuffix(
        TDialogRunner::getOpenFileName(this, QStringLiteral("Open Worklist Dialog"), QStringLiteral("Worklist"),
                                       Vcl::QtFilter(QStringLiteral("Worklist Files|*.zwl"))),
        QStringLiteral("zwl"));
    if (chosen.isEmpty())
        return;
    // Read into a worklist of its own: a file that cannot be read leaves the current one as it is.
    std::unique_ptr<TEditorWorklist> read;
    try
    {
        read = TEditorWorklist::CreateFromFile(chosen);
    }
    catch (const std::exception& error)
    {
        ShowMessage(QStringLiteral("Error!!! File could not be opened\r\n") + QString::fromLocal8Bit(error.what()));
        return;
    }
    // The tests on the file's content come before ReplaceWorklist, so a refused file leaves the
    // current worklist in place.
    if (read->DocVersion < 2)
    {
        ShowMessage(QStringLiteral("Trovlane is unable to edit beta worklists."));
        return;
    }
    // These two codes are refused outright. Another code missing from AssayList is still loaded,
    // and ShowWorklist then reports it.
    if (read->AssayCode == 7 || read->AssayCode == 8)
    {
        ShowMessage(QStringLiteral("Trovlane is unable to edit this type of worklists."));
        return;
    }
    // A newer version keeps its settings the editor does not show.
    if (read->DocVersion <= TEditorWorklist::EditorDocVersion)
        read->DocVersion = TEditorWorklist::EditorDocVersion;
    ReplaceWorklist(std::move(read));
    // Done before ShowWorklist, whose refill through AssayChange would otherwise work on the
    // former selection.
    ClearSelections();
    ShowWorklist();
    UpdateSampleControls();
    Modified = false;
}

void TWorkListEditorForm::BtnXLClick()
{
    if (!MayReplace())
        return;
    const QString chosen = WithDefaultSuffix(
        TDialogRunner::getOpenFileName(this, QStringLiteral("Open Worklist Dialog"), QStringLiteral("Worklist"),
                                       Vcl::QtFilter(QStringLiteral("Trovlane CSV files|*.CSV"))),
        QStringLiteral("xls"));
    if (chosen.isEmpty())
        return;
    // The window's values are read before anything is replaced, so the import works with the assay
    // and the bounds shown at that moment.
    TTrovlaneCsv::Result result = TTrovlaneCsv::ImportFile(chosen, CsvValues());
    if (result.Kind == TTrovlaneCsv::Result::Replaced)
    {
        // Ownership moves to the window here, and result.Worklist is empty afterwards.
        ReplaceWorklist(std::move(result.Worklist));
        ClearSelections();
        Modified = false;
        ShowWorklist();
        ClearSelections();
        UpdateSampleControls();
        Modified = false;
    }
    else if (result.Kind == TTrovlaneCsv::Result::Reset)
        ResetWorklist();
    // Shown after loading, so the window already displays the result behind the messages. A
    // refused file skips both branches above and gets here with the worklist untouched.
    for (const QString& message : std::as_const(result.Messages))
        ShowMessage(message);
}

void TWorkListEditorForm::BtnExportClick()
{
    // The system's own caption of a save dialog that names none.
    QString chosen = InSamples(TDialogRunner::getSaveFileName(this, QStringLiteral("Save As"), QString(),
                                                              Vcl::QtFilter(QStringLiteral("Worklist CSV Files|*.CSV"))));
    if (chosen.isEmpty())
        return;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".tv1");
    // A CSV is no binary worklist: the changes are still unsaved afterwards.
    const QString error = TTrovlaneCsv::ExportToFile(chosen, *mWorklist, CsvValues());
    // An empty text means the export was written.
    if (!error.isEmpty())
        ShowMessage(error);
}

void TWorkListEditorForm::Button1Click()
{
    const QImage picture = grab().toImage();
    TQuickRep report;
    report.DocumentName = QStringLiteral("Trovlane");
    report.Orientation = picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The picture whole on one page, at most at its own size.
    const double mm = 96 * report.Zoom / 25.4;
    const double height = report.PageHeight() - (report.MarginsMm.top() + report.MarginsMm.bottom()) * mm - 2;
    // The smallest ratio wins, and the 1.0 keeps a small picture from being enlarged. A picture of
    // 1000 by 680 on a band 700 wide with 900 of height gives min(1, 0.7, 1.32) = 0.7, so it
    // prints at 700 by 476.
    const double scale = std::min({1.0, report.BandWidth() / picture.width(), height / picture.height()});
    // The band gets the same scaled height as the image, which was chosen to fit between the page
    // margins.
    TQRBand* band = report.AddBand(TQRBandType::Detail, picture.height() * scale);
    auto* image = band->Add<TQRImage>();
    image->Stretch = true;
    image->SetImage(picture);
    image->SetBounds(0, 0, picture.width() * scale, picture.height() * scale);
    if (!report.Print())
        ShowMessage(QStringLiteral("The worklist could not be printed: no printer is available, or the printer's "
                                   "file cannot be written."));
}

bool TWorkListEditorForm::FormCloseQuery()
{
    if (!Modified)
        return true;
    // The answers count as in MayReplace, but here false keeps the window open.
    const int answer = SaveAlert->Execute();
    if (answer == 6)
        return SaveThroughDialog();
    return answer == 7;
}

void TWorkListEditorForm::closeEvent(QCloseEvent* event)
{
    // An ignored close event leaves the window open, as after a cancelled question or a save that
    // failed.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
