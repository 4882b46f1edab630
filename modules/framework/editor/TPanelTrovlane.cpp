/*
 * Builds and runs the page on which a worklist of plate wells and rack tubes is set up, opened,
 * saved, cleared, started and printed. The page owns the worklist; the plate editor works on it
 * through a plain pointer, gathers the selected containers and calls back into the page. Handlers
 * on the users' signals write a control's value into the selected containers or the worklist, and
 * the show methods carry the worklist's values back to the controls. Methods that refill controls
 * raise mUpdating, which many handlers test before they write. A replaced worklist has to be
 * linked to the editor again.
 */
#include "editor/TPanelTrovlane.h"

#include "app/TModuleStart.h"
#include "app/TWinUtils.h"
#include "app/TWorklistCorePort.h"
#include "app/TZarvoCore.h"
#include "editor/TContainerEntry.h"
#include "editor/TSettingsIni.h"
#include "editor/TTrovlaneTables.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "kit/TPathLabel.h"
#include "platform/ZarvoSystem.h"
#include "vcl/TVclDialogs.h"
#include "vcl/TVclSets.h"
#include "worklist/TSaveAlert.h"
#include "worklist/TWorklist.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The library's entries may be absent, so the callers in this page test an entry for null before
// they call through it.
const TZarvoCore::Functions& Table()
{
    return TZarvoCore::Instance().Table();
}

// Returns the widget it was given, so a control can be created, named and assigned to its member
// in one expression.
template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* Edit(const char* name, QWidget* parent, int width = 70)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setFixedWidth(width);
    return edit;
}

QString Number(double value)
{
    // Ten significant digits without trailing zeros: 1.0 shows as "1", and the largest volume as
    // "10000000" rather than with an exponent, since its eight digits fit the ten.
    return QString::number(value, 'g', 10);
}

// A field's whole number, held to its bounds; fallback when it holds none.
int BoundedInt(const QLineEdit* edit, int minimum, int maximum, int fallback)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    // The fallback is held to the bounds too. With bounds 100 and 200000, "50" gives 100, while
    // "abc", an empty text or a number too large for an int fails to convert and gives the
    // fallback.
    return std::clamp(ok ? value : fallback, minimum, maximum);
}

double BoundedDouble(const QLineEdit* edit, double minimum, double maximum, double fallback)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    // The text "nan" converts without an error, and a NaN would pass through the clamp because its
    // comparisons are false; the finite test sends it to the fallback instead.
    return std::clamp(ok && std::isfinite(value) ? value : fallback, minimum, maximum);
}

constexpr double DilutionMinimum = 0.01;
constexpr double DilutionMaximum = 1000000.0;
constexpr double VolumeMaximum = 10000000.0;

TTrovlaneBuildPolicy& BuildPolicy()
{
    // One policy for the whole program, built on first use with its default values; the setter
    // overwrites this same object.
    static TTrovlaneBuildPolicy policy;
    return policy;
}

TPlateEditorOptions EditorOptions(const TTrovlaneBuildPolicy& policy)
{
    TPlateEditorOptions options;
    options.FirstWashPlace = policy.FirstWashPlace;
    return options;
}
} // namespace

// Gives a reference to the shared policy, so a later SetTrovlaneBuildPolicy shows through a
// reference taken earlier.
const TTrovlaneBuildPolicy& TrovlaneBuildPolicy()
{
    return BuildPolicy();
}

void SetTrovlaneBuildPolicy(const TTrovlaneBuildPolicy& policy)
{
    BuildPolicy() = policy;
}

// Puts the program's version after the title of the top-level window that holds the parent. The
// text is appended, so a second call for the same window adds it again. Without a parent no title
// changes and the caller owns the page.
TPanelTrovlane* TrovlaneEditorCreate(ITrovlaneHost& host, const TTrovlaneBuildPolicy& policy, QWidget* parent)
{
    if (parent)
    {
        QWidget* form = parent->window();
        form->setWindowTitle(form->windowTitle() + QLatin1Char(' ') +
                             TVersionInfo(QCoreApplication::applicationFilePath()).GetVersionText());
    }
    return new TPanelTrovlane(host, policy, parent);
}

TPanelTrovlane::TPanelTrovlane(ITrovlaneHost& host, const TTrovlaneBuildPolicy& policy, QWidget* parent)
    : QWidget(parent), mHost(host), mPolicy(policy)
{
    setObjectName(QStringLiteral("PanelTrovlane"));
    setAutoFillBackground(true);
    SaveAlert = std::make_unique<TSaveAlert>(this);
    TakeWorklistAssay(Table(), mHost.AssayEngine());
    // The editor has to exist before BuildControls, which lays out its plate grid and tube view.
    mEditor = std::make_unique<TPlateEditor>(mHost, this, EditorOptions(policy));
    BuildControls(policy);
    mUpdating = true;
    Assay->setCurrentIndex(0);
    // The entries are looked up by text: "3" is the entry at index 2, and that index, not the
    // seconds, is what MixTimeChange stores.
    MixTime->setCurrentIndex(MixTime->findText(QStringLiteral("3")));
    MixSpeed->setCurrentIndex(MixSpeed->findText(QStringLiteral("High")));
    ReplicateCount->setCurrentIndex(0);
    QuickCleanFrequency->setCurrentIndex(0);
    mUpdating = false;

    // The worklist comes after the controls and the editor, since LinkWorklist hands it to the
    // editor at once.
    mWorklist = std::make_unique<TWorklist>(0);
    mWorklist->DocVersion = NewWorklistDocVersion;
    LinkWorklist();
    mEditor->SetReplicateList(ReplicateCount);
    mEditor->UpdateWellControls = [this] { UpdateWellControls(); };
    mEditor->MarkModified = [this] { SetWorklistModified(true); };
    // A line edit that loses the focus emits editingFinished, so clearing the focus also runs the
    // exit handler that stores the text still in the field.
    mEditor->ClearFocus = [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    };
    // The field is enabled only while exactly one container is selected, so with none or several
    // the focus stays where it is.
    mEditor->FocusSampleID = [this] {
        if (SampleID->isEnabled())
        {
            SampleID->setFocus();
            SampleID->selectAll();
        }
    };
    // Writes the fields into one container. A field that is empty or unreadable falls back to that
    // container's own value, so a field left blank because the selection differs does not level
    // the containers.
    mEditor->WriteFields = [this](TWell& well) {
        well.SampleID = SampleID->text().left(40);
        well.EventsToAcquire = BoundedInt(EventsToAcquire, 100, EventsMaximum, well.EventsToAcquire);
        well.DilutionFactor = BoundedDouble(DilutionFactor, DilutionMinimum, DilutionMaximum, well.DilutionFactor);
        well.OriginalVolume = BoundedDouble(OriginalVolume, 0, VolumeMaximum, well.OriginalVolume);
    };
    UpdateWellControls();
    SetWorklistModified(false);
    // Comes last: it sets the defaults in the controls and in the worklist together, so it needs
    // both, linked to each other.
    TrovlaneEditorShow();
}

TPanelTrovlane::~TPanelTrovlane()
{
    // The children go after this part of the page: none of their events or signals may reach it then.
    for (QWidget* child : findChildren<QWidget*>())
    {
        // Members such as the editor and the worklist are destroyed before the QWidget base
        // deletes the children. A child losing the focus in between would otherwise run a handler
        // on members already gone. Removing a filter that was never installed does nothing.
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

// Creates the controls in a grid: the plate at the left, the selected containers beside it, then
// the worklist's options, the automation group and the buttons. Controls the policy leaves out are
// still created and only hidden, so the handlers and show methods can use them without a null
// test.
void TPanelTrovlane::BuildControls(const TTrovlaneBuildPolicy& policy)
{
    auto* page = new QGridLayout(this);
    page->setContentsMargins(6, 6, 6, 6);

    // The plate and the rack.
    auto* left = new QVBoxLayout;
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File Name:"), this));
    LFileName = Named(new TPathLabel(this), "LFileName");
    fileRow->addWidget(LFileName, 1);
    left->addLayout(fileRow);
    left->addWidget(mEditor->fPlateGrid);
    left->addWidget(mEditor->TubeView);
    left->addStretch();
    page->addLayout(left, 0, 0, 2, 1, Qt::AlignTop);

    // The selected containers.
    GBWell = Named(new QGroupBox(QStringLiteral(" Well "), this), "GBWell");
    auto* well = new QGridLayout(GBWell);
    AcquireSample = Named(new QCheckBox(QStringLiteral("Acquire this sample"), GBWell), "AcquireSample");
    EventsToAcquire = Edit("EventsToAcquire", GBWell);
    TimeToAcquire = Edit("TimeToAcquire", GBWell);
    SampleID = Edit("SampleID", GBWell, 160);
    // The same 40 characters to which SampleIDExit and WriteFields cut the text.
    SampleID->setMaxLength(40);
    // An entry's index is the number of replicates less one: "No" at index 0 stands for 1, "2" at
    // index 1 for 2, up to "8" at index 7. ReplicateCountChange and UpdateWellControls both rely
    // on this.
    ReplicateCount = Named(new QComboBox(GBWell), "ReplicateCount");
    ReplicateCount->addItem(QStringLiteral("No"));
    for (int n = 2; n <= 8; ++n)
        ReplicateCount->addItem(QString::number(n));
    AutosaveSample = Named(new QCheckBox(QStringLiteral("Autosave FCS 2.0 files"), GBWell), "AutosaveSample");
    MixTime = Named(new QComboBox(GBWell), "MixTime");
    for (int n = 1; n <= 10; ++n)
        MixTime->addItem(QString::number(n));
    MixSpeed = Named(new QComboBox(GBWell), "MixSpeed");
    // The order matters, because the index is stored as the speed: 0 for Low, 1 for Medium, 2 for
    // High.
    MixSpeed->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    well->addWidget(AcquireSample, 0, 0, 1, 2);
    well->addWidget(new QLabel(QStringLiteral("Events to acquire"), GBWell), 1, 0);
    well->addWidget(EventsToAcquire, 1, 1);
    well->addWidget(new QLabel(QStringLiteral("Time limit (s)"), GBWell), 2, 0);
    well->addWidget(TimeToAcquire, 2, 1);
    well->addWidget(new QLabel(QStringLiteral("Sample ID"), GBWell), 3, 0);
    well->addWidget(SampleID, 3, 1);
    well->addWidget(new QLabel(QStringLiteral("Replicates"), GBWell), 4, 0);
    well->addWidget(ReplicateCount, 4, 1);
    well->addWidget(AutosaveSample, 5, 0, 1, 2);

    AssayGroup = Named(new QGroupBox(GBWell), "AssayGroup");
    auto* assay = new QGridLayout(AssayGroup);
    FerrowinPanel = Named(new QWidget(AssayGroup), "FerrowinPanel");
    auto* ferrowin = new QGridLayout(FerrowinPanel);
    ferrowin->setContentsMargins(0, 0, 0, 0);
    DilutionFactor = Edit("DilutionFactor", FerrowinPanel);
    OriginalVolume = Edit("OriginalVolume", FerrowinPanel);
    ferrowin->addWidget(new QLabel(QStringLiteral("Dilution factor"), FerrowinPanel), 0, 0);
    ferrowin->addWidget(DilutionFactor, 0, 1);
    ferrowin->addWidget(new QLabel(QStringLiteral("Original volume (mL)"), FerrowinPanel), 1, 0);
    ferrowin->addWidget(OriginalVolume, 1, 1);
    LimitPanel = Named(new QWidget(AssayGroup), "LimitPanel");
    auto* limits = new QGridLayout(LimitPanel);
    limits->setContentsMargins(0, 0, 0, 0);
    IntEditHigh = Edit("IntEditHigh", LimitPanel);
    IntEditvlow = Edit("IntEditvlow", LimitPanel);
    IntEditlow = Edit("IntEditlow", LimitPanel);
    IntEditvlow->hide();
    IntEditlow->hide();
    LHighLimit = Named(new QLabel(QStringLiteral("High concentration warning limit (cells/µL)"), LimitPanel), "LHighLimit");
    limits->addWidget(LHighLimit, 0, 0);
    limits->addWidget(IntEditHigh, 0, 1);
    limits->addWidget(IntEditvlow, 1, 0);
    limits->addWidget(IntEditlow, 1, 1);
    cbRCS = Named(new QCheckBox(QStringLiteral("Enable Quellmar"), AssayGroup), "cbRCS");
    ReagentType = Named(new QComboBox(AssayGroup), "ReagentType");
    ReagentType->addItems({QStringLiteral("Halbrin4"), QStringLiteral("Halbrin8")});
    ReagentType->hide();
    assay->addWidget(FerrowinPanel, 0, 0);
    assay->addWidget(LimitPanel, 1, 0);
    assay->addWidget(cbRCS, 2, 0);
    assay->addWidget(ReagentType, 3, 0);
    AssayGroup->hide();
    well->addWidget(AssayGroup, 6, 0, 1, 2);
    page->addWidget(GBWell, 0, 1, Qt::AlignTop);

    // The worklist's options.
    auto* options = new QGroupBox(QStringLiteral(" Worklist "), this);
    auto* opt = new QGridLayout(options);
    GBOrder = Named(new QGroupBox(QStringLiteral(" Acquisition Order "), options), "GBOrder");
    auto* order = new QHBoxLayout(GBOrder);
    byRow = Named(new QRadioButton(QStringLiteral("by Row"), GBOrder), "byRow");
    byCol = Named(new QRadioButton(QStringLiteral("by Column"), GBOrder), "byCol");
    // Agrees with acquisition order 0, the value that byRowClick stores.
    byRow->setChecked(true);
    order->addWidget(byRow);
    order->addWidget(byCol);
    WashCapillary = Named(new QCheckBox(QStringLiteral("Wash only capillary."), options), "WashCapillary");
    WashCapillaryAndMixer =
        Named(new QCheckBox(QStringLiteral("Wash both capillary and mixer."), options), "WashCapillaryAndMixer");
    MixEachWell = Named(new QCheckBox(QStringLiteral("Mix the sample for"), options), "MixEachWell");
    QuickCleanFrequency = Named(new QComboBox(options), "QuickCleanFrequency");
    // The last interval only with the Quick Clean option, which the older page does not have: it offers all.
    for (size_t i = 0; i + (policy.OlderPage() ? 0 : 1) < QuickCleanFrequencies.size(); ++i)
        QuickCleanFrequency->addItem(QString::fromLatin1(QuickCleanFrequencies[i].Text));
    LCleaningOption = Named(new QLabel(QStringLiteral("Cleaning Option:"), options), "LCleaningOption");
    RGClean = Named(new QGroupBox(options), "RGClean");
    auto* clean = new QHBoxLayout(RGClean);
    // The doubled ampersand shows as one; a single one would mark the next character as the
    // button's shortcut.
    RGCleanRinse = Named(new QRadioButton(QStringLiteral("Clean && Rinse"), RGClean), "RGCleanRinse");
    RGQuickClean = Named(new QRadioButton(QStringLiteral("Quick Clean"), RGClean), "RGQuickClean");
    clean->addWidget(RGCleanRinse);
    clean->addWidget(RGQuickClean);
    cbWellTimeout = Named(new QCheckBox(QStringLiteral("Allow 200 µL Well Timeout"), options), "cbWellTimeout");
    cbTubeTimeout = Named(new QCheckBox(QStringLiteral("Allow 250 µL Tube Timeout"), options), "cbTubeTimeout");
    cbZarvoLink = Named(new QCheckBox(QStringLiteral("ZarvoLink"), options), "cbZarvoLink");
    auto* mixRow = new QHBoxLayout;
    mixRow->addWidget(MixEachWell);
    mixRow->addWidget(MixTime);
    mixRow->addWidget(new QLabel(QStringLiteral("s"), options));
    mixRow->addWidget(MixSpeed);
    mixRow->addStretch();
    opt->addWidget(GBOrder, 0, 0, 1, 2);
    opt->addWidget(WashCapillary, 1, 0, 1, 2);
    opt->addWidget(WashCapillaryAndMixer, 2, 0, 1, 2);
    opt->addLayout(mixRow, 3, 0, 1, 2);
    opt->addWidget(new QLabel(QStringLiteral("Quick clean"), options), 4, 0);
    opt->addWidget(QuickCleanFrequency, 4, 1);
    opt->addWidget(LCleaningOption, 5, 0);
    opt->addWidget(RGClean, 5, 1);
    opt->addWidget(cbWellTimeout, 6, 0, 1, 2);
    opt->addWidget(cbTubeTimeout, 7, 0, 1, 2);
    opt->addWidget(cbZarvoLink, 8, 0, 1, 2);
    // The policy only shows or hides the two boxes; ShowWorklistSettings sets their check marks
    // either way.
    cbWellTimeout->setVisible(policy.WellTimeout);
    cbTubeTimeout->setVisible(policy.TubeTimeout);
    if (!policy.CleaningOption)
    {
        LCleaningOption->hide();
        RGClean->hide();
    }
    // A narrow window has the worklist's options under the containers' group, not beside it.
    const bool narrow = policy.Narrow;
    // Wide, the options go in column 2 beside the containers' group; narrow, in row 1 under it.
    // The automation group and the buttons then each move down one row as well.
    if (narrow)
        page->addWidget(options, 1, 1, Qt::AlignTop);
    else
        page->addWidget(options, 0, 2, Qt::AlignTop);

    // The automation server's options.
    GBAutomation = Named(new QGroupBox(QStringLiteral(" ZarvoLink "), this), "GBAutomation");
    auto* automation = new QGridLayout(GBAutomation);
    Settings = Edit("Settings", GBAutomation, 180);
    Settings->setMaxLength(256);
    BTnSettings = Named(new QPushButton(QStringLiteral("Browse"), GBAutomation), "BTnSettings");
    WellEdit = Edit("WellEdit", GBAutomation, 50);
    EdBflush = Edit("EdBflush", GBAutomation, 50);
    EdQClean = Edit("EdQClean", GBAutomation, 50);
    CBClog = Named(new QCheckBox(QStringLiteral("Automatic Clog detection"), GBAutomation), "CBClog");
    GBClogOperation = Named(new QGroupBox(QStringLiteral("Operation after clog"), GBAutomation), "GBClogOperation");
    auto* clog = new QHBoxLayout(GBClogOperation);
    Bflush = Named(new QRadioButton(QStringLiteral("Backflush"), GBClogOperation), "Bflush");
    QC = Named(new QRadioButton(QStringLiteral("Quick Clean"), GBClogOperation), "QC");
    Abort = Named(new QRadioButton(QStringLiteral("Abort"), GBClogOperation), "Abort");
    clog->addWidget(Bflush);
    clog->addWidget(QC);
    clog->addWidget(Abort);
    ClogTh = Edit("ClogTh", GBAutomation, 50);
    // The entries follow the order of WashTubes(), and cbWashTubesChange uses the box's index in
    // that same list, so the box must not be sorted or filled in another order.
    cbWashTubes = Named(new QComboBox(GBAutomation), "cbWashTubes");
    for (const TTextCode& pair : WashTubes())
        cbWashTubes->addItem(QString::fromLatin1(pair.Text));
    cbAllowAppend = Named(new QCheckBox(QStringLiteral("Allow apend to FCS"), GBAutomation), "cbAllowAppend");
    cbCleanShutDown = Named(new QCheckBox(QStringLiteral("Run Clean && ShutDown"), GBAutomation), "cbCleanShutDown");
    cbShutDown = Named(new QComboBox(GBAutomation), "cbShutDown");
    // The texts run from T05 to T09. cbShutDownChange reads the tube's number back out of the
    // text, so the form with one letter and two digits has to stay.
    for (int tube = 5; tube <= 9; ++tube)
        cbShutDown->addItem(QStringLiteral("T0%1").arg(tube));
    // The texts are read as UTF-8 because "cells/µL" holds a character of two bytes, which a
    // Latin-1 reading would show as two.
    auto label = [&](const char* text) { return new QLabel(QString::fromUtf8(text), GBAutomation); };
    automation->addWidget(label("Settings file name"), 0, 0);
    automation->addWidget(Settings, 0, 1, 1, 4);
    automation->addWidget(BTnSettings, 0, 5);
    automation->addWidget(label("AdjustSettings"), 1, 0);
    automation->addWidget(WellEdit, 1, 1);
    automation->addWidget(label("Backflush"), 1, 2);
    automation->addWidget(EdBflush, 1, 3);
    automation->addWidget(label("Quick Clean"), 1, 4);
    automation->addWidget(EdQClean, 1, 5);
    automation->addWidget(CBClog, 2, 0, 1, 2);
    automation->addWidget(label("Clog Threshold"), 2, 2);
    automation->addWidget(ClogTh, 2, 3);
    automation->addWidget(label("cells/µL"), 2, 4);
    automation->addWidget(GBClogOperation, 3, 0, 1, 6);
    automation->addWidget(label("Select Tubes for washing Capillary and Mixer"), 4, 0, 1, 3);
    automation->addWidget(cbWashTubes, 4, 3, 1, 3);
    automation->addWidget(cbAllowAppend, 5, 0, 1, 2);
    automation->addWidget(cbCleanShutDown, 5, 2, 1, 2);
    automation->addWidget(label("Park Capillary in"), 5, 4);
    automation->addWidget(cbShutDown, 5, 5);
    cbCleanShutDown->setVisible(policy.CleanShutdown);
    cbShutDown->setVisible(policy.CleanShutdown);
    GBAutomation->hide();
    if (narrow)
        page->addWidget(GBAutomation, 2, 0, 1, 2, Qt::AlignTop);
    else
        page->addWidget(GBAutomation, 1, 1, 1, 2, Qt::AlignTop);

    // The commands.
    GBTrovlaneButton = Named(new QGroupBox(this), "GBTrovlaneButton");
    auto* buttons = new QHBoxLayout(GBTrovlaneButton);
    // The captions carry "\r\n" between their lines; it is reduced to "\n" for the button's text.
    auto button = [&](const char* name, const char* caption) {
        QString text = QString::fromLatin1(caption);
        auto* b = Named(new QPushButton(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                        GBTrovlaneButton),
                        name);
        b->setMinimumHeight(40);
        buttons->addWidget(b);
        return b;
    };
    BtStart = button("BtStart", "Start this\r\nWorkList");
    BtOpen = button("BtOpen", "Open\r\nWorkList File");
    Btsave = button("Btsave", "Save\r\nWorkList File");
    BtClear = button("BtClear", "Clear");
    btprint = button("btprint", "Print");
    BtTrovlane = button("BtTrovlane", "Close");
    btpreview = Named(new QCheckBox(QStringLiteral("Print Preview"), GBTrovlaneButton), "btpreview");
    btpreview->setChecked(true);
    buttons->addWidget(btpreview);
    page->addWidget(GBTrovlaneButton, narrow ? 3 : 2, 0, 1, 3, Qt::AlignLeft);

    GBAssay = Named(new QGroupBox(this), "GBAssay");
    auto* assayBox = new QHBoxLayout(GBAssay);
    Assay = Named(new QComboBox(GBAssay), "Assay");
    Assay->addItem(WorklistAssayName);
    assayBox->addWidget(Assay);
    GBAssay->hide();
    // The row below the buttons and the column right of the options take the spare room, so the
    // groups keep to the top left when the window grows.
    page->setRowStretch(narrow ? 4 : 3, 1);
    page->setColumnStretch(3, 1);

    // The handlers, on the users' signals.
    connect(AcquireSample, &QCheckBox::clicked, this, [this] { AcquireSampleClick(true); });
    // editingFinished comes with Return or when the focus leaves the field, so these handlers see
    // finished text, not each key.
    connect(EventsToAcquire, &QLineEdit::editingFinished, this, &TPanelTrovlane::EventsToAcquireExit);
    connect(TimeToAcquire, &QLineEdit::editingFinished, this, &TPanelTrovlane::OnTimeToAcquireExit);
    connect(SampleID, &QLineEdit::editingFinished, this, &TPanelTrovlane::SampleIDExit);
    // activated is sent for a user's choice only, and so is clicked for the boxes; setting an
    // index or a check mark from code does not reach these handlers.
    connect(ReplicateCount, &QComboBox::activated, this, &TPanelTrovlane::ReplicateCountChange);
    connect(AutosaveSample, &QCheckBox::clicked, this, &TPanelTrovlane::AutosaveSampleClick);
    connect(DilutionFactor, &QLineEdit::editingFinished, this, &TPanelTrovlane::DilutionFactorExit);
    connect(OriginalVolume, &QLineEdit::editingFinished, this, &TPanelTrovlane::OriginalVolumeExit);
    connect(MixTime, &QComboBox::activated, this, &TPanelTrovlane::MixTimeChange);
    connect(MixSpeed, &QComboBox::activated, this, &TPanelTrovlane::MixSpeedChange);
    connect(byRow, &QRadioButton::clicked, this, &TPanelTrovlane::byRowClick);
    connect(byCol, &QRadioButton::clicked, this, &TPanelTrovlane::byColClick);
    connect(WashCapillary, &QCheckBox::clicked, this, &TPanelTrovlane::WashCapillaryClick);
    connect(WashCapillaryAndMixer, &QCheckBox::clicked, this, &TPanelTrovlane::WashCapillaryAndMixerClick);
    connect(MixEachWell, &QCheckBox::clicked, this, &TPanelTrovlane::MixEachWellClick);
    connect(QuickCleanFrequency, &QComboBox::activated, this, &TPanelTrovlane::QuickCleanFrequencyChange);
    connect(RGCleanRinse, &QRadioButton::clicked, this, [this] { RGCleanChange(0, true); });
    connect(RGQuickClean, &QRadioButton::clicked, this, [this] { RGCleanChange(1, true); });
    connect(IntEditHigh, &QLineEdit::editingFinished, this, &TPanelTrovlane::IntEditHighExit);
    connect(IntEditvlow, &QLineEdit::editingFinished, this, &TPanelTrovlane::IntEditvlowExit);
    connect(IntEditlow, &QLineEdit::editingFinished, this, &TPanelTrovlane::IntEditlowExit);
    connect(cbWellTimeout, &QCheckBox::clicked, this, &TPanelTrovlane::cbWellTimeoutChange);
    connect(cbTubeTimeout, &QCheckBox::clicked, this, &TPanelTrovlane::cbTubeTimeoutChange);
    connect(cbZarvoLink, &QCheckBox::clicked, this, &TPanelTrovlane::cbZarvoLinkClick);
    connect(CBClog, &QCheckBox::clicked, this, &TPanelTrovlane::CBClogClick);
    // The numbers are the values kept in ClogOperation: 1 Backflush, 2 Quick Clean, 3 Abort. 0
    // means no detection, and ShowClogOperation maps the same numbers back to the buttons.
    connect(Bflush, &QRadioButton::clicked, this, [this] { ClogOperationClicked(1); });
    connect(QC, &QRadioButton::clicked, this, [this] { ClogOperationClicked(2); });
    connect(Abort, &QRadioButton::clicked, this, [this] { ClogOperationClicked(3); });
    connect(ClogTh, &QLineEdit::editingFinished, this, &TPanelTrovlane::OnClogThExit);
    connect(cbWashTubes, &QComboBox::activated, this, &TPanelTrovlane::cbWashTubesChange);
    connect(cbAllowAppend, &QCheckBox::clicked, this, &TPanelTrovlane::cbAllowAppendClick);
    connect(cbCleanShutDown, &QCheckBox::clicked, this, &TPanelTrovlane::cbCleanShutDownClick);
    connect(cbShutDown, &QComboBox::activated, this, &TPanelTrovlane::cbShutDownChange);
    connect(Settings, &QLineEdit::editingFinished, this, &TPanelTrovlane::SampleIDExit);
    connect(BTnSettings, &QPushButton::clicked, this, &TPanelTrovlane::BtSettinsFileClick);
    connect(WellEdit, &QLineEdit::editingFinished, this, &TPanelTrovlane::WellEditExit);
    connect(EdBflush, &QLineEdit::editingFinished, this, &TPanelTrovlane::Bflushexit);
    connect(EdQClean, &QLineEdit::editingFinished, this, &TPanelTrovlane::QCleanExit);
    connect(BtStart, &QPushButton::clicked, this, &TPanelTrovlane::BtnStartWorklistClick);
    connect(BtOpen, &QPushButton::clicked, this, &TPanelTrovlane::BtnOpenClick);
    connect(Btsave, &QPushButton::clicked, this, [this] { BtnSaveWorklistClick(); });
    connect(BtClear, &QPushButton::clicked, this, &TPanelTrovlane::BtClearClick);
    connect(btprint, &QPushButton::clicked, this, &TPanelTrovlane::btprintClick);
    connect(BtTrovlane, &QPushButton::clicked, this, &TPanelTrovlane::BtTrovlaneClick);
    // Every value field's keys go through WorklistEditKeyPress.
    for (QWidget* field : std::initializer_list<QWidget*>{EventsToAcquire, TimeToAcquire, SampleID, DilutionFactor,
                                                          OriginalVolume, IntEditHigh, IntEditvlow, IntEditlow})
        field->installEventFilter(this);
    // These two take the filter for the focus as well: entering either of them collects the
    // selection.
    AcquireSample->installEventFilter(this);
    GBWell->installEventFilter(this);
    connect(TimeToAcquire, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Held to 1 to 600 while typing.
        bool ok = false;
        const int value = text.toInt(&ok);
        // Typing "700" turns into "600" and "0" into "1". An empty text does not convert and is
        // left alone, so the user can clear the field before typing a new value.
        if (ok && (value < 1 || value > 600))
            Vcl::SetTextQuietly(*TimeToAcquire, QString::number(std::clamp(value, 1, 600)));
    });
}

// Watches the value fields, the check box and the well group. Returning true stops the event from
// reaching the control; the other paths leave that to the base class.
bool TPanelTrovlane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == AcquireSample || watched == GBWell))
    {
        // Entering the well group or its check box collects the selection; the box is enabled when the
        // grid is or something is selected.
        mEditor->CollectSelection();
        if (watched == AcquireSample && (mEditor->fPlateGrid->isEnabled() || !mEditor->SelectedList.empty()))
            AcquireSample->setEnabled(true);
    }
    if (event->type() == QEvent::KeyPress)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        {
            // The field's value first, as leaving it would.
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                emit edit->editingFinished();
            // The exit handler has run by now, as the signal is handled at once, so the editor
            // finds the value already stored. Its result decides whether the field still gets the
            // key.
            return mEditor->WorklistEditKeyPress(Qt::Key_Return);
        }
        // Keys that carry text are reported to the editor, but its answer is not used, and the key
        // goes on to the field.
        if (!key->text().isEmpty())
            mEditor->WorklistEditKeyPress(key->key());
    }
    return QWidget::eventFilter(watched, event);
}

void TPanelTrovlane::ShowMessage(const QString& text)
{
    ModuleMsg().ShowMsg(text, QStringLiteral("OK"));
}

// For assay codes 9 and 10 UpdateWellControls shows fixed values, 3 replicates and 1000 events, in
// place of the selection's own.
bool TPanelTrovlane::IsCheckAssay() const
{
    return mWorklist->AssayCode == 9 || mWorklist->AssayCode == 10;
}

// The editor gets a plain pointer, so this has to run after mWorklist is replaced and before the
// editor works on it again. NewEmptyWorklist does it directly, a loaded worklist through
// ShowOrderWashAndMix.
void TPanelTrovlane::LinkWorklist()
{
    mEditor->SetWorklist(mWorklist.get());
    mEditor->SetAutomationMode(mAutomation);
}

// Replaces the worklist by an empty one and links it to the editor; the old one is destroyed by
// the assignment. With events at 0 the containers keep the number a new worklist gives them.
void TPanelTrovlane::NewEmptyWorklist(int reserveFrom, int events)
{
    mWorklist = std::make_unique<TWorklist>(0);
    mWorklist->DocVersion = NewWorklistDocVersion;
    LinkWorklist();
    mEditor->ReserveTubePlaces(reserveFrom);
    // Row 0 is the tubes' row and the plate's rows start at 1, so the loop begins at 0 and changes
    // its column limit there. Columns count from 1 in both.
    if (events > 0)
        for (int row = 0; row <= mWorklist->Plate->Rows; ++row)
            for (int column = 1; column <= (row == 0 ? 16 : mWorklist->Plate->Columns); ++column)
                mWorklist->Plate->GetWell(row, column)->EventsToAcquire = events;
}

// The star appears only when the worklist has a file name. Clearing the flag does not touch the
// label; the star goes when a caller sets or clears the label, as saving and opening do.
void TPanelTrovlane::SetWorklistModified(bool modified)
{
    mModified = modified;
    if (modified && !WorklistFileName.isEmpty())
        LFileName->setText(WorklistFileName + QLatin1Char('*'));
}

// Changes only the containers not chosen for acquisition, so numbers the user gave to chosen ones
// stay. The number is also kept as the default that BtClearClick applies to the next empty
// worklist.
void TPanelTrovlane::ResetWorklistEventsToAcquire(int events)
{
    TWellArray& plate = *mWorklist->Plate;
    for (int row = 0; row <= plate.Rows; ++row)
        for (int column = 1; column <= (row == 0 ? plate.TubeCount : plate.Columns); ++column)
            if (TWell* well = plate.GetWell(row, column); !well->Acquire)
                well->EventsToAcquire = events;
    DefaultEventsToAcquire = events;
}

// ---- the selected containers ---------------------------------------------------------------------------

void TPanelTrovlane::UpdateWellControls()
{
    // Moving the focus to SampleID further down makes the field that had it emit editingFinished.
    // With the flag raised, the containers' exit handlers return instead of writing half-filled
    // fields into the selection.
    mUpdating = true;
    // A reference, so it shows what CollectSelection puts in the list below.
    const std::vector<TWell*>& list = mEditor->SelectedList;
    bool all = false;
    if (IsCheckAssay())
    {
        ReplicateCount->setCurrentIndex(ReplicateCount->findText(QStringLiteral("3")));
        EventsToAcquire->setText(QStringLiteral("1000"));
    }
    else
    {
        mEditor->CollectSelection();
        const bool any = !list.empty();
        // all_of is true for an empty list, hence the separate test that something is selected.
        all = any && std::all_of(list.begin(), list.end(), [](const TWell* w) { return w->Acquire; });
        AcquireSample->setEnabled(any);
        AcquireSample->setChecked(any && all);
        const bool on = any && all;
        // Gives the value shared by the whole selection, or false with an empty value when the
        // containers differ or none is selected. For events of 5000, 5000 and 20000 the second
        // comparison still matches, the third fails, and the field is left blank.
        auto common = [&](auto value) {
            using V = decltype(value(list.front()));
            if (list.empty())
                return std::pair<bool, V>(false, V{});
            const V first = value(list.front());
            for (const TWell* w : list)
                if (!(value(w) == first))
                    return std::pair<bool, V>(false, V{});
            return std::pair<bool, V>(true, first);
        };
        // The fields open only when the whole selection is set to be acquired; one container that
        // is not closes them for all.
        for (QWidget* field : std::initializer_list<QWidget*>{EventsToAcquire, TimeToAcquire, ReplicateCount,
                                                              AutosaveSample})
            field->setEnabled(on);
        const auto events = common([](const TWell* w) { return w->EventsToAcquire; });
        // A blank text stands for values that differ, and the exit handlers take a blank as leave
        // them alone.
        EventsToAcquire->setText(events.first ? QString::number(events.second) : QString());
        const auto time = common([](const TWell* w) { return w->TimeToAcquire; });
        TimeToAcquire->setText(time.first ? QString::number(time.second) : QString());
        const auto replicates = common([](const TWell* w) { return int(w->Replicates); });
        // 3 replicates select index 2, the entry "3". Index -1 shows no entry at all when the
        // containers differ.
        ReplicateCount->setCurrentIndex(replicates.first ? replicates.second - 1 : -1);
        const auto autosave = common([](const TWell* w) { return w->SaveFCS20; });
        // Containers that differ show an unchecked box, the same as containers that all have it
        // off.
        AutosaveSample->setChecked(autosave.first && autosave.second);
        MixTime->setEnabled(on);
        MixSpeed->setEnabled(on);
        // Without mixing per container the two boxes belong to the whole worklist, so their
        // entries must not follow the selection.
        if (PerContainerMixing && any)
        {
            const auto mixTime = common([](const TWell* w) { return w->MixTime; });
            MixTime->setCurrentIndex(mixTime.first ? mixTime.second : 0);
            const auto mixSpeed = common([](const TWell* w) { return w->MixSpeed; });
            MixSpeed->setCurrentIndex(mixSpeed.first ? mixSpeed.second : 0);
        }
        // A sample ID names a single container, so with several selected the field is emptied and
        // closed, and SampleIDExit then writes nothing.
        const bool one = list.size() == 1;
        SampleID->setEnabled(one);
        SampleID->setText(one ? list.front()->SampleID : QString());
        const TAssayDefaults& assay = AssayDefaultsOf(mWorklist->AssayCode);
        if (assay.DilutionFields)
        {
            DilutionFactor->setEnabled(on);
            OriginalVolume->setEnabled(on);
            const auto dilution = common([](const TWell* w) { return w->DilutionFactor; });
            DilutionFactor->setText(dilution.first ? Number(dilution.second) : QString());
            const auto volume = common([](const TWell* w) { return w->OriginalVolume; });
            OriginalVolume->setText(volume.first ? Number(volume.second) : QString());
        }
        if (assay.LimitFields)
            for (QLineEdit* limit : {IntEditHigh, IntEditvlow, IntEditlow})
                limit->setEnabled(on);
        if (assay.QuellmarBox)
            cbRCS->setEnabled(on);
        else
            cbRCS->hide();
        if (assay.ReagentChoice)
        {
            ReagentType->setEnabled(on);
            DilutionFactor->setEnabled(on);
        }
        // Only when the field is on the screen, so a refresh of a hidden page does not move the
        // focus.
        if (one && SampleID->isVisible())
        {
            SampleID->setFocus();
            SampleID->selectAll();
        }
    }
    mUpdating = false;
}

// Writes the box's state to each selected container, then rereads the selection, since the other
// fields open or close with it. With raisedByControl false the worklist is not marked modified.
void TPanelTrovlane::AcquireSampleClick(bool raisedByControl)
{
    if (mUpdating)
        return;
    const bool acquire = AcquireSample->isChecked();
    // The run needs a container left to acquire.
    if (Running() && !acquire && mWorklist->CountToAcquire() == 1)
    {
        // Nothing has been written yet, so putting the check mark back is all it takes to undo the
        // click.
        Vcl::SetCheckedQuietly(*AcquireSample, true);
        return;
    }
    for (TWell* well : mEditor->SelectedList)
        well->Acquire = acquire;
    mEditor->Repaint();
    UpdateWellControls();
    if (raisedByControl)
        SetWorklistModified(true);
}

void TPanelTrovlane::EventsToAcquireExit()
{
    // An empty field (values that differ) leaves the containers as they are.
    if (mUpdating || mEditor->SelectedList.empty() || EventsToAcquire->text().trimmed().isEmpty())
        return;
    // An unreadable text falls back to the first selected container's number, and that number then
    // goes to the whole selection. "50" becomes 100, and anything above EventsMaximum becomes
    // EventsMaximum.
    const int events = BoundedInt(EventsToAcquire, 100, EventsMaximum, mEditor->SelectedList.front()->EventsToAcquire);
    Vcl::SetTextQuietly(*EventsToAcquire, QString::number(events));
    for (TWell* well : mEditor->SelectedList)
        well->EventsToAcquire = events;
}

void TPanelTrovlane::OnTimeToAcquireExit()
{
    // An empty field (values that differ) leaves the containers as they are.
    if (mUpdating || mEditor->SelectedList.empty() || TimeToAcquire->text().trimmed().isEmpty())
        return;
    // The same 1 to 600 as while typing, applied again because the text may not be a number at all
    // by now.
    const int time = BoundedInt(TimeToAcquire, 1, 600, mEditor->SelectedList.front()->TimeToAcquire);
    Vcl::SetTextQuietly(*TimeToAcquire, QString::number(time));
    for (TWell* well : mEditor->SelectedList)
        well->TimeToAcquire = time;
}

// An empty text is a valid ID here and clears the old one. That is why several selected containers
// are refused: their blank field would wipe out each one's ID.
void TPanelTrovlane::SampleIDExit()
{
    if (mUpdating || mEditor->SelectedList.size() != 1)
        return;
    for (TWell* well : mEditor->SelectedList)
        well->SampleID = SampleID->text().left(40);
}

void TPanelTrovlane::ReplicateCountChange(int index)
{
    if (mUpdating || index < 0)
        return;
    // Index 0, "No", stores 1; index 2, "3", stores 3. The index of -1 refused above would have
    // stored 0.
    for (TWell* well : mEditor->SelectedList)
        well->Replicates = static_cast<uint8_t>(index + 1);
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    UpdateWellControls();
    mEditor->Repaint();
    SetWorklistModified(true);
}

void TPanelTrovlane::AutosaveSampleClick()
{
    if (mUpdating)
        return;
    for (TWell* well : mEditor->SelectedList)
        well->SaveFCS20 = AutosaveSample->isChecked();
    SetWorklistModified(true);
}

void TPanelTrovlane::DilutionFactorExit()
{
    // An empty field (values that differ) leaves the containers as they are.
    if (mUpdating || mEditor->SelectedList.empty() || DilutionFactor->text().trimmed().isEmpty())
        return;
    // "0" is raised to 0.01, so the factor stored is never zero or negative.
    const double value =
        BoundedDouble(DilutionFactor, DilutionMinimum, DilutionMaximum, mEditor->SelectedList.front()->DilutionFactor);
    Vcl::SetTextQuietly(*DilutionFactor, Number(value));
    for (TWell* well : mEditor->SelectedList)
        well->DilutionFactor = value;
}

void TPanelTrovlane::OriginalVolumeExit()
{
    // An empty field (values that differ) leaves the containers as they are.
    if (mUpdating || mEditor->SelectedList.empty() || OriginalVolume->text().trimmed().isEmpty())
        return;
    const double value = BoundedDouble(OriginalVolume, 0, VolumeMaximum, mEditor->SelectedList.front()->OriginalVolume);
    Vcl::SetTextQuietly(*OriginalVolume, Number(value));
    for (TWell* well : mEditor->SelectedList)
        well->OriginalVolume = value;
}

// Stores the entry's index, so choosing "3" stores 2. With mixing per container it goes to the
// selected containers, otherwise to the worklist.
void TPanelTrovlane::MixTimeChange(int index)
{
    if (mUpdating)
        return;
    if (PerContainerMixing)
        for (TWell* well : mEditor->SelectedList)
            well->MixTime = index;
    else if (index >= 0)
        mWorklist->MixTime = static_cast<uint8_t>(index);
    SetWorklistModified(true);
}

void TPanelTrovlane::MixSpeedChange(int index)
{
    if (mUpdating)
        return;
    if (PerContainerMixing)
        for (TWell* well : mEditor->SelectedList)
            well->MixSpeed = index;
    else if (index >= 0)
        mWorklist->MixSpeed = static_cast<uint8_t>(index);
    SetWorklistModified(true);
}

// ---- the worklist's options ----------------------------------------------------------------------------

void TPanelTrovlane::byRowClick()
{
    // Compared before the assignment, so clicking the order that is already set does not mark the
    // worklist modified.
    if (mWorklist->AcquisitionOrder != 0)
        SetWorklistModified(true);
    mWorklist->AcquisitionOrder = 0;
}

void TPanelTrovlane::byColClick()
{
    if (mWorklist->AcquisitionOrder != 1)
        SetWorklistModified(true);
    mWorklist->AcquisitionOrder = 1;
}

// The two wash modes exclude each other, but both may be off. Checking one clears the other in its
// box and in the worklist; unchecking it leaves the other as it was.
void TPanelTrovlane::WashCapillaryClick()
{
    if (WashCapillary->isChecked())
    {
        Vcl::SetCheckedQuietly(*WashCapillaryAndMixer, false);
        mWorklist->SetMixerWash(false);
    }
    mWorklist->SetWashMode(WashCapillary->isChecked());
    UpdateWellControls();
    SetWorklistModified(true);
}

void TPanelTrovlane::WashCapillaryAndMixerClick()
{
    if (WashCapillaryAndMixer->isChecked())
    {
        Vcl::SetCheckedQuietly(*WashCapillary, false);
        mWorklist->SetWashMode(false);
    }
    mWorklist->SetMixerWash(WashCapillaryAndMixer->isChecked());
    UpdateWellControls();
    SetWorklistModified(true);
}

void TPanelTrovlane::MixEachWellClick()
{
    mWorklist->MixerOn = MixEachWell->isChecked();
    SetWorklistModified(true);
}

void TPanelTrovlane::QuickCleanFrequencyChange(int index)
{
    // The box holds the table's entries in the table's order, so its index serves for the table
    // too. The last entry may be missing from the box, which leaves the earlier indexes unchanged.
    if (index >= 0 && index < int(QuickCleanFrequencies.size()))
        mWorklist->QuickCleanFrequency = QuickCleanFrequencies[size_t(index)].Code;
    SetWorklistModified(true);
}

// Adds or removes the last interval, which goes with the Quick Clean option. Repeated calls change
// nothing more, since the entry is looked up first.
void TPanelTrovlane::SetQuickCleanEntry(bool offered)
{
    const QString entry = QString::fromLatin1(QuickCleanFrequencies.back().Text);
    const int at = QuickCleanFrequency->findText(entry);
    if (offered && at < 0)
        QuickCleanFrequency->addItem(entry);
    else if (!offered && at >= 0)
    {
        // The choice moves to the entry with code 24 before the removal. Otherwise the box would
        // settle on another entry by itself while the worklist kept the interval that is no longer
        // offered.
        if (QuickCleanFrequency->currentIndex() == at)
        {
            Vcl::SetItemIndexQuietly(*QuickCleanFrequency, EntryOfCode(QuickCleanFrequencies, 24));
            mWorklist->QuickCleanFrequency = 24;
        }
        QuickCleanFrequency->removeItem(at);
    }
}

// Changes only what the box shows, never the worklist's interval.
void TPanelTrovlane::ChooseFrequency(int interval)
{
    int entry = EntryOfCode(QuickCleanFrequencies, interval);
    // The index comes from the whole table, while the box may be one entry shorter. An unknown
    // interval (-1) and a last entry not offered at present both show the first entry.
    if (entry < 0 || entry >= QuickCleanFrequency->count())
        entry = 0;
    Vcl::SetItemIndexQuietly(*QuickCleanFrequency, entry);
}

// The button's index is one less than the stored type: 0, Clean & Rinse, gives CleanType 1; 1,
// Quick Clean, gives 2. The option is also written under the user's name, for TrovlaneEditorShow
// to find the next time.
void TPanelTrovlane::RGCleanChange(int index, bool raisedByControl)
{
    // TrovlaneEditorShow passes false when it applies the stored option, because that is not a
    // change made by the user.
    if (raisedByControl)
        SetWorklistModified(true);
    mWorklist->CleanType = index + 1;
    SetQuickCleanEntry(index == 1);
    WriteCleaningOption(index);
}

namespace
{
// The user's login name ("host\name"), the key of the user's options; empty when the library gives none.
QString LoginName(ZarvoHandle engine)
{
    // The buffer starts as zeros and the library is told one byte less than its size, which leaves
    // room for an end mark; strnlen bounds the reading as well.
    char login[256] = {};
    if (Table().ZarvoAssayEngine_GetUserLoginName)
        Table().ZarvoAssayEngine_GetUserLoginName(engine, login, int32_t(sizeof login) - 1);
    return QString::fromLatin1(login, qsizetype(strnlen(login, sizeof login)));
}
} // namespace

// Gives 0 or 1 for the option kept under the user's login name, or -1 for none. A missing key
// reads as "-1", and a text such as "2" or "abc" is turned into -1 too, so callers need only test
// for a value of 0 or more.
int TPanelTrovlane::ReadCleaningOption() const
{
    const QString login = LoginName(mHost.AssayEngine());
    if (login.isEmpty())
        return -1;
    bool ok = false;
    const int option = ReadIniValue(mHost.SettingsIniPath(), WorklistAssayName + QStringLiteral(" Clean"),
                                    login, QStringLiteral("-1"))
                           .toInt(&ok);
    return ok && (option == 0 || option == 1) ? option : -1;
}

void TPanelTrovlane::WriteCleaningOption(int option) const
{
    // Without a user there is no key to keep the option under.
    const QString login = LoginName(mHost.AssayEngine());
    if (login.isEmpty() || mHost.SettingsIniPath().isEmpty())
        return;
    if (!WriteIniValue(mHost.SettingsIniPath(), WorklistAssayName + QStringLiteral(" Clean"), login,
                       QString::number(option)))
        ShowMessage(QStringLiteral("The settings could not be written to %1: %2.")
                        .arg(mHost.SettingsIniPath(), ZarvoSystem::WriteFailureReason(mHost.SettingsIniPath())));
}

void TPanelTrovlane::IntEditHighExit()
{
    // The upper bound of 9999 keeps the cast to 16 bits from cutting anything off. An unreadable
    // text keeps the limit the worklist already had.
    mWorklist->HighConcLimit = static_cast<uint16_t>(BoundedInt(IntEditHigh, 100, 9999, mWorklist->HighConcLimit));
    Vcl::SetTextQuietly(*IntEditHigh, QString::number(mWorklist->HighConcLimit));
}

void TPanelTrovlane::IntEditvlowExit()
{
    mWorklist->VeryLowLimit = static_cast<uint16_t>(BoundedInt(IntEditvlow, 50, 9999, mWorklist->VeryLowLimit));
}

void TPanelTrovlane::IntEditlowExit()
{
    mWorklist->LowLimit = static_cast<uint16_t>(BoundedInt(IntEditlow, 50, 9999, mWorklist->LowLimit));
}

void TPanelTrovlane::cbWellTimeoutChange()
{
    mWorklist->WellTimeout = cbWellTimeout->isChecked();
}

void TPanelTrovlane::cbTubeTimeoutChange()
{
    mWorklist->TubeTimeout = cbTubeTimeout->isChecked();
}

// Applies the box's state to the page, the worklist and the editor. The show methods call it too,
// after they have set the box, so what it does must also suit a worklist just loaded.
void TPanelTrovlane::cbZarvoLinkClick()
{
    const bool on = cbZarvoLink->isChecked();
    GBAutomation->setVisible(on);
    // The record's version carries the mode, so it changes with the box; on the older page the
    // version stays and the mode follows it instead.
    if (!mPolicy.OlderPage())
        mWorklist->DocVersion = on ? AutomationDocVersion : PlainDocVersion;
    mAutomation = on;
    if (on)
    {
        // In automation mode the tubes 2 to 10 are not for samples to be chosen: their selection
        // is dropped and they are no longer acquired. This holds for a loaded worklist as well.
        mEditor->DeselectAllTubes();
        for (int index = 2; index <= 10; ++index)
            mWorklist->Plate->GetTube(index)->Acquire = false;
    }
    mEditor->SetAutomationMode(on);
    // The clog detection belongs to the automation: a page shown without it had disabled the box for good.
    CBClog->setEnabled(on);
    // Follows the change of mode, so that the tubes still selected are filtered by the new one;
    // the fields are refreshed after that, from what remains.
    mEditor->FilterTubeSelection();
    UpdateWellControls();
    mEditor->TubeView->update();
}

// Shows an operation without storing it. 1 to 3 check the box and one button; any other value, 0
// included, clears and disables the three buttons.
void TPanelTrovlane::ShowClogOperation(int operation)
{
    const bool on = operation >= 1 && operation <= 3;
    Vcl::SetCheckedQuietly(*CBClog, on);
    GBClogOperation->setEnabled(on);
    for (QRadioButton* button : {Bflush, QC, Abort})
    {
        button->setEnabled(on);
        // Qt does not let the checked button of an exclusive group be unchecked, so the grouping
        // is lifted while all three are cleared and put back at the end.
        button->setAutoExclusive(false);
        Vcl::SetCheckedQuietly(*button, false);
    }
    if (on)
        Vcl::SetCheckedQuietly(*(operation == 1 ? Bflush : operation == 2 ? QC : Abort), true);
    for (QRadioButton* button : {Bflush, QC, Abort})
        button->setAutoExclusive(true);
}

void TPanelTrovlane::CBClogClick()
{
    // Switching the detection on starts with Backflush (1); switching it off stores 0, and an
    // operation chosen earlier is not remembered.
    mWorklist->ClogOperation = CBClog->isChecked() ? 1 : 0;
    ShowClogOperation(mWorklist->ClogOperation);
}

void TPanelTrovlane::ClogOperationClicked(int operation)
{
    mWorklist->ClogOperation = operation;
}

void TPanelTrovlane::OnClogThExit()
{
    // "0" becomes 0.5 and "5000" becomes 1000; an unreadable text keeps the stored threshold.
    mWorklist->ClogThreshold = BoundedDouble(ClogTh, 0.5, 1000, mWorklist->ClogThreshold);
    Vcl::SetTextQuietly(*ClogTh, Number(mWorklist->ClogThreshold));
    SetWorklistModified(true);
}

// The policy's own list replaces the built-in pairs completely when it has any entries. Box, index
// and code all go through this method, so they agree on one list.
std::vector<TTextCode> TPanelTrovlane::WashTubes() const
{
    if (!mPolicy.WashTubes.empty())
        return mPolicy.WashTubes;
    return {WashTubePairs.begin(), WashTubePairs.end()};
}

// A code that is not in the list gives 0, the first entry, and not an error value.
int TPanelTrovlane::WashTubeEntryOf(int code) const
{
    const std::vector<TTextCode> pairs = WashTubes();
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].Code == code)
            return int(i);
    return 0;
}

void TPanelTrovlane::cbWashTubesChange(int index)
{
    const std::vector<TTextCode> pairs = WashTubes();
    if (index >= 0 && index < int(pairs.size()))
        mWorklist->CapillaryWashTube = pairs[size_t(index)].Code;
}

void TPanelTrovlane::cbAllowAppendClick()
{
    mWorklist->AppendAllowed = cbAllowAppend->isChecked();
}

void TPanelTrovlane::cbCleanShutDownClick()
{
    cbShutDown->setEnabled(cbCleanShutDown->isChecked());
    mWorklist->CleanShutdownEnabled = cbCleanShutDown->isChecked();
    // Stores the tube that the box shows along with the switch, so the worklist has a tube even if
    // the user never touches that box.
    cbShutDownChange(cbShutDown->currentIndex());
}

void TPanelTrovlane::cbShutDownChange(int index)
{
    if (index < 0)
        return;
    // Takes the two characters after the "T": "T07" gives "07" and so 7.
    mWorklist->CleanShutdownTube = cbShutDown->itemText(index).mid(1, 2).toInt();
}

void TPanelTrovlane::BtSettinsFileClick()
{
    char code[8] = {};
    if (Table().ZarvoAssayEngine_GetExtName)
        Table().ZarvoAssayEngine_GetExtName(mHost.AssayEngine(), code);
    // The library's code is read up to its end mark or 6 characters, whichever comes first. A code
    // of "abc" would make the extension "ABC.ZST".
    const QString extension = QString::fromLatin1(code, qsizetype(strnlen(code, 6))).toUpper() + QStringLiteral(".ZST");
    const QString filter = Assay->currentText() + QStringLiteral(" Settings files|*.") + extension +
                           QStringLiteral("|All settings files|*.zst;*.fcs|All Files|*.*");
    // The dialog opens in the folder of the settings ini file.
    const QString folder = QFileInfo(mHost.SettingsIniPath()).absolutePath();
    const QString chosen = TDialogRunner::getOpenFileName(this, QStringLiteral("Retrieve Instrument Settings Dialog"),
                                                          folder, Vcl::QtFilter(filter));
    if (chosen.isEmpty())
        return;
    mWorklist->SettingsFileName = chosen;
    Settings->setText(chosen);
}

// ContainerEntry settles what an entry means: the text to show, whether it is stored and whether
// it counts as a change. The three container fields differ only in the kind they pass and the
// member they fill.
void TPanelTrovlane::WellEditExit()
{
    const TContainerEntryResult result = ContainerEntry(TContainerField::AdjustSettings, WellEdit->text(), QString());
    Vcl::SetTextQuietly(*WellEdit, result.Text);
    if (result.Store)
        mWorklist->AdjustSettingsWell = result.Text;
    if (result.Modified)
        SetWorklistModified(true);
}

void TPanelTrovlane::Bflushexit()
{
    // The adjust-settings container goes along as well; saving refuses a worklist in which the two
    // are the same.
    const TContainerEntryResult result = ContainerEntry(TContainerField::Backflush, EdBflush->text(), WellEdit->text());
    Vcl::SetTextQuietly(*EdBflush, result.Text);
    if (result.Store)
        mWorklist->BackflushWell = result.Text;
    if (result.Modified)
        SetWorklistModified(true);
}

void TPanelTrovlane::QCleanExit()
{
    const TContainerEntryResult result = ContainerEntry(TContainerField::QuickClean, EdQClean->text(), WellEdit->text());
    Vcl::SetTextQuietly(*EdQClean, result.Text);
    if (result.Store)
        mWorklist->QuickCleanWell = result.Text;
    if (result.Modified)
        SetWorklistModified(true);
}

// ---- defaults and the worklist shown -------------------------------------------------------------------

void TPanelTrovlane::TrovlaneEditorShow()
{
    // The defaults go into the controls and into the worklist side by side. A default changed in
    // one has to be changed in the other, or the page shows what the worklist does not hold. The
    // constructor and BtClearClick come here with a new worklist.
    mUpdating = true;
    Assay->setEnabled(false);
    Vcl::SetItemIndexQuietly(*MixSpeed, MixSpeed->findText(QStringLiteral("High")));
    cbRCS->hide();
    TWellArray& plate = *mWorklist->Plate;
    for (int row = 0; row <= plate.Rows; ++row)
        for (int column = 1; column <= (row == 0 ? plate.TubeCount : plate.Columns); ++column)
        {
            TWell* well = plate.GetWell(row, column);
            well->OriginalVolume = 10;
            well->DilutionFactor = 1;
        }
    DilutionFactor->setText(QStringLiteral("1"));
    OriginalVolume->setText(QStringLiteral("10"));
    // The upper bound that EventsToAcquireExit and WriteFields apply to the number of events.
    EventsMaximum = 200000;
    Vcl::SetCheckedQuietly(*MixEachWell, true);
    Vcl::SetCheckedQuietly(*WashCapillaryAndMixer, true);
    Vcl::SetCheckedQuietly(*WashCapillary, false);
    mWorklist->MixerOn = true;
    mWorklist->SetMixerWash(true);
    mWorklist->SetWashMode(false);
    PerContainerMixing = false;
    MixTime->setEnabled(mPolicy.OlderPage());
    MixSpeed->setEnabled(mPolicy.OlderPage());
    const TAssayDefaults& assay = AssayDefaultsOf(mWorklist->AssayCode);
    // Before any container is chosen this reaches them all, as it skips only those set to be
    // acquired.
    if (assay.UnacquiredEvents > 0)
        ResetWorklistEventsToAcquire(assay.UnacquiredEvents);
    if (assay.AssayGroup)
    {
        AssayGroup->show();
        FerrowinPanel->setVisible(assay.FerrowinPanel);
    }
    if (assay.LimitPanelTop >= 0)
        LimitPanel->setContentsMargins(0, assay.LimitPanelTop == 80 ? 4 : 0, 0, 0);
    if (assay.HighLimit > 0)
    {
        mWorklist->HighConcLimit = static_cast<uint16_t>(assay.HighLimit);
        IntEditHigh->setText(QString::number(assay.HighLimit));
    }
    else
        IntEditHigh->setText(QString::number(mWorklist->HighConcLimit));
    if (assay.AssayBoxName)
    {
        const QString name = QString::fromLatin1(assay.AssayBoxName);
        // Inserted only when it is not already the first entry, so showing the defaults again
        // after a clear does not add the name twice.
        if (Assay->findText(name) != 0)
            Assay->insertItem(0, name);
        Assay->setCurrentIndex(0);
        AssayIndex = 0;
    }
    PerContainerMixing = assay.PerContainerMixing;
    if (mPolicy.OlderPage())
    {
        // The link mode is the record version's, and the version stays as the library gave it.
        mAutomation = mPolicy.LinkModeAtShow(mWorklist->DocVersion);
        Vcl::SetCheckedQuietly(*cbZarvoLink, mAutomation);
        GBAutomation->setVisible(mAutomation);
        mEditor->SetAutomationMode(mAutomation);
    }
    else
        mAutomation = cbZarvoLink->isChecked();
    // Taken before the version is set below, so it keeps the one the new worklist came with.
    // BtnOpenClick tests it when it decides which assay types can be edited.
    DefaultsDocVersion = mWorklist->DocVersion;
    SetWorklistModified(false);
    mWorklist->ClogOperation = 0;
    ShowClogOperation(0);
    Settings->clear();
    Vcl::SetItemIndexQuietly(*cbWashTubes, 0);
    mWorklist->CapillaryWashTube = 0;
    // The older page has no cleaning option and must keep its record version, so everything below
    // is left out for it.
    if (mPolicy.OlderPage())
    {
        mUpdating = false;
        return;
    }
    mWorklist->DocVersion = mAutomation ? AutomationDocVersion : 9;
    LCleaningOption->setVisible(mPolicy.CleaningOption);
    // The page starts with Clean & Rinse, so the last interval goes first; a stored Quick Clean
    // brings it back through RGCleanChange.
    SetQuickCleanEntry(false);
    Vcl::SetCheckedQuietly(*RGCleanRinse, true);
    mWorklist->CleanType = 1;
    mUpdating = false;
    // The user's stored option overrides the default just set; -1 means none is stored and Clean &
    // Rinse stays.
    if (const int option = ReadCleaningOption(); option >= 0)
    {
        Vcl::SetCheckedQuietly(*(option == 1 ? RGQuickClean : RGCleanRinse), true);
        RGCleanChange(option, false);
    }
    // Depends on the version set above, so it has to come after it: the choice is shown for
    // versions 9 to 11 only.
    RGClean->setVisible(mPolicy.CleaningOption && mWorklist->DocVersion >= 9 && mWorklist->DocVersion <= 11);
    Vcl::SetItemIndexQuietly(*cbShutDown, 0);
    cbShutDown->setEnabled(cbCleanShutDown->isChecked());
}

void TPanelTrovlane::ShowOrderWashAndMix()
{
    const TWorklist& w = *mWorklist;
    // Both show paths come through here, which links a worklist just loaded to the editor before
    // anything is drawn from it.
    LinkWorklist();
    // With the grouping lifted both buttons can be off, which is what an order other than 0 or 1
    // shows.
    for (QRadioButton* button : {byRow, byCol})
        button->setAutoExclusive(false);
    Vcl::SetCheckedQuietly(*byRow, w.AcquisitionOrder == 0);
    Vcl::SetCheckedQuietly(*byCol, w.AcquisitionOrder == 1);
    for (QRadioButton* button : {byRow, byCol})
        button->setAutoExclusive(true);
    Vcl::SetCheckedQuietly(*WashCapillary, w.CapillaryWash);
    Vcl::SetCheckedQuietly(*WashCapillaryAndMixer, w.MixerWash);
    Vcl::SetCheckedQuietly(*MixEachWell, w.MixerOn);
    // Only the low seven bits are the entry's index: a stored 0x82 gives 2, the entry "3".
    Vcl::SetItemIndexQuietly(*MixTime, w.MixTime & 0x7F);
    Vcl::SetItemIndexQuietly(*MixSpeed, w.MixSpeed & 0x7F);
}

// An empty name or a threshold of 0 shows a default, A01, w1, w4 or 1, without changing the
// worklist. Saving copies the three names from the fields, so the defaults are stored then.
void TPanelTrovlane::ShowAutomationFields()
{
    const TWorklist& w = *mWorklist;
    Settings->setText(w.SettingsFileName);
    WellEdit->setText(w.AdjustSettingsWell.isEmpty() ? QStringLiteral("A01") : w.AdjustSettingsWell);
    EdBflush->setText(w.BackflushWell.isEmpty() ? QStringLiteral("w1") : w.BackflushWell);
    EdQClean->setText(w.QuickCleanWell.isEmpty() ? QStringLiteral("w4") : w.QuickCleanWell);
    ClogTh->setText(Number(w.ClogThreshold == 0 ? 1.0 : w.ClogThreshold));
    ShowClogOperation(w.ClogOperation);
}

// Fills the older page from the worklist. Here the version decides the mode: from 5 on the link is
// on, and from 8 on the append flag and the wash tube are taken from the record as well.
void TPanelTrovlane::ShowOlderWorklistSettings()
{
    mUpdating = true;
    TWorklist& w = *mWorklist;
    ShowOrderWashAndMix();
    ChooseFrequency(w.QuickCleanFrequency);
    // One limit in this build: all three edits show it.
    for (QLineEdit* edit : {IntEditvlow, IntEditlow, IntEditHigh})
        edit->setText(QString::number(w.HighConcLimit));
    const bool link = w.DocVersion >= 5;
    mAutomation = link;
    Vcl::SetCheckedQuietly(*cbZarvoLink, link);
    ShowAutomationFields();
    const bool stored = w.DocVersion >= 8;
    Vcl::SetCheckedQuietly(*cbAllowAppend, stored && w.AppendAllowed);
    Vcl::SetItemIndexQuietly(*cbWashTubes, stored ? WashTubeEntryOf(w.CapillaryWashTube) : 0);
    // The box cannot switch a worklist without the link into link mode, since the older page
    // leaves the version as it is.
    cbZarvoLink->setEnabled(link);
    if (!link)
        ShowClogOperation(0);
    mUpdating = false;
    // Applies the mode to the automation group, the tubes and the editor; it also refreshes the
    // containers' fields.
    cbZarvoLinkClick();
    mEditor->Repaint();
}

void TPanelTrovlane::ShowWorklistSettings()
{
    if (mPolicy.OlderPage())
    {
        ShowOlderWorklistSettings();
        return;
    }
    mUpdating = true;
    TWorklist& w = *mWorklist;
    ShowOrderWashAndMix();
    // CleanType 2 is Quick Clean; any other value shows Clean & Rinse.
    const bool quick = w.CleanType == 2;
    Vcl::SetCheckedQuietly(*(quick ? RGQuickClean : RGCleanRinse), true);
    // The frequency entry follows the option; choosing it here must not move the interval.
    const int interval = w.QuickCleanFrequency;
    // The table's last entry, offered only with Quick Clean. It is added or removed here directly,
    // because SetQuickCleanEntry could also move the worklist's interval.
    const QString twelve = QString::fromLatin1(QuickCleanFrequencies.back().Text);
    if (quick && QuickCleanFrequency->findText(twelve) < 0)
        QuickCleanFrequency->addItem(twelve);
    else if (!quick && QuickCleanFrequency->findText(twelve) >= 0)
        QuickCleanFrequency->removeItem(QuickCleanFrequency->findText(twelve));
    bool modified = false;
    // An interval of 12 goes only with Quick Clean. A record of version 9 to 11 that has it with
    // the other option is moved to 24, and the worklist then counts as modified. Older versions
    // keep the 12 and the box shows its first entry.
    if (interval == 12 && !quick && w.DocVersion >= 9 && w.DocVersion <= 11)
    {
        w.QuickCleanFrequency = 24;
        ChooseFrequency(24);
        modified = true;
    }
    else
        ChooseFrequency(interval);
    IntEditHigh->setText(QString::number(w.HighConcLimit));
    Vcl::SetCheckedQuietly(*cbWellTimeout, w.WellTimeout);
    Vcl::SetCheckedQuietly(*cbTubeTimeout, w.TubeTimeout);
    // Read before cbZarvoLinkClick, which writes a new version according to the box.
    const bool automation = w.DocVersion == 8 || w.DocVersion == 10 || w.DocVersion == 11;
    mAutomation = automation;
    Vcl::SetCheckedQuietly(*cbZarvoLink, automation);
    ShowAutomationFields();
    if (automation)
    {
        Vcl::SetCheckedQuietly(*cbAllowAppend, w.AppendAllowed);
        // A code the list lacks (another program's) shows the first pair.
        Vcl::SetItemIndexQuietly(*cbWashTubes, WashTubeEntryOf(w.CapillaryWashTube));
        // Only version 11 is read for the shutdown fields; for 8 and 10 the box is cleared.
        if (w.DocVersion == 11)
        {
            // A tube outside 5 to 9 has no entry in the box, so the entry shown is left as it was.
            if (w.CleanShutdownTube >= 5 && w.CleanShutdownTube <= 9)
                Vcl::SetItemIndexQuietly(*cbShutDown, cbShutDown->findText(QStringLiteral("T0%1").arg(w.CleanShutdownTube)));
            Vcl::SetCheckedQuietly(*cbCleanShutDown, w.CleanShutdownEnabled);
        }
        else
            Vcl::SetCheckedQuietly(*cbCleanShutDown, false);
    }
    else
    {
        Vcl::SetCheckedQuietly(*cbAllowAppend, false);
        Vcl::SetItemIndexQuietly(*cbWashTubes, 0);
        Vcl::SetCheckedQuietly(*cbCleanShutDown, false);
        ShowClogOperation(0);
        CBClog->setEnabled(false);
    }
    CBClog->setEnabled(automation);
    cbShutDown->setEnabled(cbCleanShutDown->isChecked());
    mUpdating = false;
    // The automation state applied as its box would (the version becomes 11 or 4, written as 11 or 9).
    cbZarvoLinkClick();
    // Kept back until now so that the mark is set once the page shows the new interval.
    if (modified)
        SetWorklistModified(true);
    mEditor->Repaint();
}

// Takes over the ownership and shows the worklist. A null pointer is ignored, and the page keeps
// the one it has.
void TPanelTrovlane::TakeWorklist(std::unique_ptr<TWorklist> worklist)
{
    if (!worklist)
        return;
    mWorklist = std::move(worklist);
    // Not modified unless showing it changes it.
    SetWorklistModified(false);
    ShowWorklistSettings();
}

// ---- files ---------------------------------------------------------------------------------------------

void TPanelTrovlane::StoreContainerFields()
{
    // Copies the texts as they stand; BtnSaveWorklistClick puts them in upper case afterwards.
    mWorklist->AdjustSettingsWell = WellEdit->text();
    mWorklist->BackflushWell = EdBflush->text();
    mWorklist->QuickCleanWell = EdQClean->text();
}

// Asks for a name and writes the worklist. True means the file was written; cancelling, a value
// out of range and a failed write all give false, and callers take that as a reason to stop.
bool TPanelTrovlane::SaveThroughDialog()
{
    QString folder = WorklistFileName.isEmpty() ? QStringLiteral("Worklist") : WorklistFileName;
    QString chosen = TDialogRunner::getSaveFileName(this, QStringLiteral("Save Worklist"), folder,
                                                    Vcl::QtFilter(QStringLiteral("Worklist files|*.zwl")));
    if (chosen.isEmpty())
        return false;
    // "plate" becomes "plate.zwl", while "plate.v2" is kept, since "v2" already counts as a
    // suffix.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".zwl");
    // A worklist that cannot be written stays in the page as it was, under its old name, and the user is
    // told why.
    if (const QString bad = mWorklist->OutOfRange(true); !bad.isEmpty())
    {
        ShowMessage(QStringLiteral("The worklist was not saved: value out of range: %1").arg(bad));
        return false;
    }
    // The new name has to be in the worklist while it is written, so the old one is kept aside and
    // put back if the writing fails.
    const QString previousName = mWorklist->Name;
    mWorklist->Name = chosen;
    if (!mWorklist->SaveToFile(chosen))
    {
        mWorklist->Name = previousName;
        ShowMessage(QStringLiteral("The worklist could not be written to %1: %2.")
                        .arg(chosen, ZarvoSystem::WriteFailureReason(chosen)));
        return false;
    }
    // Only reached after a successful write, so a failed one leaves the modified mark and the
    // shown name alone.
    SetWorklistModified(false);
    WorklistFileName = chosen;
    LFileName->setText(chosen);
    return true;
}

bool TPanelTrovlane::BtnSaveWorklistClick()
{
    // Reads the limit straight from its field, so text typed but not yet left is saved too.
    mWorklist->HighConcLimit = static_cast<uint16_t>(BoundedInt(IntEditHigh, 100, 9999, mWorklist->HighConcLimit));
    // Taking the focus from an edit runs its exit handler, which stores the text still in it. A
    // hidden page has no field in use.
    if (isVisible())
        GBTrovlaneButton->setFocus();
    if (mWorklist->CountToAcquire() == 0)
    {
        ShowMessage(QStringLiteral("No well or tube is selected."));
        return false;
    }
    if (mAutomation)
    {
        StoreContainerFields();
        if (Settings->text().trimmed().isEmpty())
        {
            ShowMessage(QStringLiteral("Settings File name cannot be blank."));
            return false;
        }
        mWorklist->SettingsFileName = Settings->text().trimmed();
        // In upper case, "a01" and "A01" count as the same container in the comparison below.
        mWorklist->AdjustSettingsWell = mWorklist->AdjustSettingsWell.toUpper();
        mWorklist->BackflushWell = mWorklist->BackflushWell.toUpper();
        mWorklist->QuickCleanWell = mWorklist->QuickCleanWell.toUpper();
        if (mWorklist->QuickCleanWell == mWorklist->AdjustSettingsWell ||
            mWorklist->BackflushWell == mWorklist->AdjustSettingsWell)
        {
            ShowMessage(QStringLiteral("Backflush or Quick clean well cannot be same as AdjustSetting well"));
            return false;
        }
    }
    return SaveThroughDialog();
}

// Offers to save a modified worklist, then replaces it by one read from a file. Whatever the file
// turns out to be, the page has a worklist again at the end.
void TPanelTrovlane::BtnOpenClick()
{
    bool cancelled = false;
    if (mModified)
    {
        // Answer 6 saves, 7 goes on without saving, and any other answer cancels the opening.
        const int answer = SaveAlert->Execute();
        if (answer == 6)
        {
            StoreContainerFields();
            if (mAutomation && Settings->text().trimmed().isEmpty())
            {
                ShowMessage(QStringLiteral("Settings File name cannot be blank"));
                return;
            }
            // A save that was cancelled or failed cancels the opening too, so the changes are
            // still there.
            cancelled = !SaveThroughDialog();
        }
        else if (answer != 7)
            cancelled = true;
    }
    if (!cancelled)
    {
        const QString chosen = TDialogRunner::getOpenFileName(this, QStringLiteral("Open Worklist Dialog"), QString(),
                                                              Vcl::QtFilter(QStringLiteral("Worklist Files|*.zwl")));
        if (!chosen.isEmpty() && QFileInfo::exists(chosen))
        {
            // The old worklist is given up before the file is read. A null result is therefore
            // possible from here on, and the test at the end replaces it by an empty worklist.
            mWorklist.reset();
            QString problem;
            mWorklist = TWorklist::CreateFromFile(chosen, &problem);
            if (!mWorklist)
                ShowMessage(problem);
            else if (mWorklist->AssayCode != WorklistAssayCode)
            {
                ShowMessage(QStringLiteral("Trovlane is unable to edit this assay type of worklists."));
                WorklistFileName.clear();
                LFileName->clear();
                BtClearClick();
            }
            else if (mWorklist->DocVersion < 2)
            {
                ShowMessage(QStringLiteral("Trovlane is unable to edit beta worklists."));
                mWorklist.reset();
            }
            else if (DefaultsDocVersion == 4 && (mWorklist->AssayCode == 7 || mWorklist->AssayCode == 8))
            {
                ShowMessage(QStringLiteral("Trovlane is unable to edit this type of worklists."));
                mWorklist.reset();
            }
            else
            {
                // Comes before the worklist is shown, since showing it may change the interval and
                // mark it modified.
                SetWorklistModified(false);
                WorklistFileName = chosen;
                ShowWorklistSettings();
                LFileName->setText(chosen);
                DefaultWorklistFileName.clear();
            }
        }
    }
    if (!mWorklist)
    {
        // Gives each container 5000 events and passes 11 as the first tube place to reserve, the
        // same place as BtClearClick.
        NewEmptyWorklist(11, 5000);
        mEditor->Repaint();
        UpdateWellControls();
    }
}

// Clears the library's worklist and the page's, then returns the controls to their defaults.
void TPanelTrovlane::BtClearClick()
{
    if (Table().ClearWorklist)
        Table().ClearWorklist(mHost.AssayEngine());
    if (mWorklist)
    {
        TWellArray& plate = *mWorklist->Plate;
        for (int row = 0; row <= plate.Rows; ++row)
            for (int column = 1; column <= (row == 0 ? plate.TubeCount : plate.Columns); ++column)
                plate.GetWell(row, column)->Acquire = false;
    }
    NewEmptyWorklist(11, 0);
    mEditor->Repaint();
    ShowWorklistSettings();
    LFileName->clear();
    WorklistFileName.clear();
    DefaultWorklistFileName.clear();
    mEditor->DeselectAllWells();
    mEditor->DeselectAllTubes();
    mEditor->FilterTubeSelection();
    // The new worklist's containers take the default number of events that was in use before the
    // clear.
    ResetWorklistEventsToAcquire(DefaultEventsToAcquire);
    UpdateWellControls();
    // Runs after the worklist is replaced and shown, because it writes the assay's defaults over
    // both the new worklist and the controls.
    TrovlaneEditorShow();
    SetWorklistModified(false);
}

void TPanelTrovlane::BtnStartWorklistClick()
{
    if (isVisible())
        GBTrovlaneButton->setFocus();
    if (mWorklist->CountToAcquire() == 0)
    {
        ShowMessage(QStringLiteral("No well or tube is selected."));
        return;
    }
    // The library is told that a worklist is loaded before it is asked to start it.
    if (Table().SetWorklistLoaded)
        Table().SetWorklistLoaded(mHost.AssayEngine(), true);
    if (Table().StartLoadedWorklist)
        Table().StartLoadedWorklist(mHost.AssayEngine());
    // On a visible page this is the closing half: it may ask about saving, hands the worklist to
    // the library and hides the page.
    BtTrovlaneClick();
    // The user may have cancelled at the save question. The page is then still shown, and the host
    // is not told to start.
    if (isHidden())
        mHost.StartStopWorklist();
}

// Goes from a container to the one before it in the acquisition order. On a plate of 8 rows and 12
// columns, by column, row 1 column 3 becomes row 8 column 2; by row, row 3 column 1 becomes row 2
// column 12. Among the tubes only the column moves.
void TPanelTrovlane::StepBack(int& row, int& column) const
{
    if (row == 0)
    {
        --column;
        return;
    }
    if (mWorklist->AcquisitionOrder == 1)
    {
        if (--row < 1)
        {
            row = mWorklist->Plate->Rows;
            --column;
        }
    }
    else if (--column < 1)
    {
        column = mWorklist->Plate->Columns;
        --row;
    }
}

// One button for both ways: a visible page is closed, with the question about saving, and a hidden
// one is set up and shown.
void TPanelTrovlane::BtTrovlaneClick()
{
    raise();
    if (isVisible())
    {
        if (LFileName->text().contains(QLatin1Char('*')))
            mModified = true;
        // A worklist with nothing to acquire is neither offered for saving nor loaded into the
        // library.
        if (mModified && mWorklist->CountToAcquire() > 0)
        {
            // Without a file name of its own the worklist takes the default one. If that is empty
            // too, the worklist goes into the library without a question.
            if (WorklistFileName.isEmpty())
                WorklistFileName = DefaultWorklistFileName;
            if (!WorklistFileName.isEmpty())
            {
                // Answer 6 saves, 7 only loads the worklist into the library, and any other answer
                // leaves the page open with its changes.
                const int answer = SaveAlert->Execute();
                if (answer == 6)
                    BtnSaveWorklistClick();
                else if (answer == 7)
                    mWorklist->LoadIntoLibrary();
                else
                    return;
            }
            else
                mWorklist->LoadIntoLibrary();
            SetWorklistModified(false);
        }
        mEditor->DeselectAllWells();
        mEditor->DeselectAllTubes();
        mEditor->FilterTubeSelection();
        UpdateWellControls();
        hide();
        mHost.TrovlanePageShown(false);
        return;
    }
    const bool running = Running();
    BtStart->setEnabled(!running && !mHost.IsAnalysisMode());
    // During a run the worklist cannot be replaced, its order changed or other wells picked; the
    // containers' fields are not closed here.
    for (QWidget* control : std::initializer_list<QWidget*>{BtOpen, BtClear, GBOrder, mEditor->fPlateGrid})
        control->setEnabled(!running);
    SetWorklistModified(false);
    if (running)
    {
        int row = -1, column = 0;
        // The library names the container that comes next, so one step back gives the one in work,
        // which the host takes as the current one. With -2 none is left, and the host's current
        // container is not changed.
        if (mHost.GetNextContainer(row, column) != -2)
        {
            StepBack(row, column);
            mHost.SetCurrentContainer(row, column);
        }
    }
    show();
    raise();
    mHost.TrovlanePageShown(true);
    mEditor->Repaint();
}

// Tells whether the window may close. Unmodified, or with nothing to acquire, it may without a
// question.
bool TPanelTrovlane::TrovlaneClose()
{
    if (!mModified || mWorklist->CountToAcquire() == 0)
        return true;
    const int answer = SaveAlert->Execute();
    // Closing goes ahead only if the file was written; a cancelled or failed save keeps the window
    // open.
    if (answer == 6)
        return SaveThroughDialog();
    // 7 closes without saving; any other answer stays.
    return answer == 7;
}

void TPanelTrovlane::btprintClick()
{
    // Takes the focus out of a field in use, so its exit handler stores the text before the
    // worklist is printed.
    GBTrovlaneButton->setFocus();
    mHost.PrintWorklist(btpreview->isChecked());
}
