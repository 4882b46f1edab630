/*
 * Drives a floating panel with one column per detector channel (gain, photomultiplier voltage,
 * High switch) next to the threshold, decade and laser controls. User input goes out through the
 * slots: gains and voltages to the run driver, threshold and lasers to the manager. Values come
 * back when a group item is selected, when the instrument is read again or when the manager
 * reports a new threshold, and those paths block the slider signals so that a displayed value is
 * not sent out as a command. The gain slider holds the setting in instrument steps, and the gain
 * field is a readable form of it. Column numbers tie everything together: they index the widget
 * vectors, form the start of the object names by which slots find their column, and map to
 * photomultipliers and detector channels.
 */
#include "acq/TAcqGainControls.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDoubleValidator.h"
#include "kit/TIntValidator.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The position in this list is the column number used throughout, so the photomultiplier table,
// the linked groups and the configuration tables must change with it. The order also decides how
// the threshold channels are listed.
constexpr std::array<const char*, TAcqGainControls::kColumns> kColumnNames = {
    "FSC", "SSC", "BLU-V", "GRN-V", "YEL-V", "RED-V", "NIR-V", "GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R",
    "RED-X"};
// Photomultiplier of each column; the forward-scatter column reads the photodiode.
constexpr std::array<int, TAcqGainControls::kColumns> kPhotomultiplier = {-1, 3, 12, 7, 8, 9, 11, 2, 0, 1, 4, 5, 6, 10};
// Columns sharing one detector supply: their voltages and High switches move together.
const std::vector<std::vector<int>> kLinkedColumns = {{3, 7}, {4, 8}, {5, 9, 13}, {6, 10, 12}};

constexpr int kMinVoltage = 250;
constexpr int kMaxVoltage = 999;
constexpr int kThresholdMax = 10000;
constexpr int kFiveDecadeThresholdMax = 100000;

// Detector channel to column, by instrument configuration.
const std::vector<int>& columnsOfConfiguration(int configuration)
{
    static const std::vector<int> nine = {2, 6, 13, 5, 4, 3, 12, 11, 10, 7, 9, 8, 1, 0};
    static const std::vector<int> small = {1, 9, 8, 0};
    static const std::vector<int> four = {7, 9, 8, 1, 0};
    static const std::vector<int> fiveSix = {10, 7, 9, 8, 1, 0};
    static const std::vector<int> other = {12, 11, 10, 7, 9, 8, 1, 0};
    switch (configuration)
    {
    case 9:
        return nine;
    case 1:
    case 2:
    case 8:
        return small;
    case 4:
        return four;
    case 5:
    case 6:
        return fiveSix;
    default:
        return other;
    }
}

QFont courierFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setBold(false);
    return font;
}

bool restricted(const char* key)
{
    return TAccessRights::appliesToCurrentUser(QLatin1String(key));
}

// Parameters that carry no gain of their own column.
bool skippedParameter(const QString& name, bool area)
{
    if (name == QLatin1String("TIME"))
        return true;
    for (const char* suffix : {"-A", "-ALog", "-W", "-WLin", "-WLog"})
    {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    return !area && name.endsWith(QLatin1String("-ALin"));
}
} // namespace

TAcqGainControls::TAcqGainControls(QWidget* mainWindow, TAcqManager* manager)
    : TFloatingPanel(mainWindow)
    , mAcqManager(manager)
{
    move(500, 100);
    setMinimumHeight(200);
    resize(450, 300);
    setWindowTitle(QStringLiteral("Gain Controls"));

    for (const char* name : kColumnNames)
        mChannelNames.append(QString::fromLatin1(name));

    auto* columnRow = new QHBoxLayout;
    auto* header = new QVBoxLayout;
    mBlankLabel = new QLabel(QStringLiteral("   "), this);
    mPmtLabel = new QLabel(QStringLiteral("PMT"), this);
    mGainLabel = new QLabel(QStringLiteral("Gain"), this);
    mHighLabel = new QLabel(QStringLiteral("High"), this);
    for (QLabel* label : {mBlankLabel, mPmtLabel, mGainLabel, mHighLabel})
    {
        label->setAlignment(Qt::AlignCenter);
        header->addWidget(label, 0, Qt::AlignCenter);
    }
    header->addStretch();
    columnRow->addLayout(header);

    mHighGroup = new QButtonGroup(this);
    mHighGroup->setExclusive(false);
    // The button ids are the column numbers, so the slot receives its column directly. idClicked
    // comes from user clicks and not from setChecked, so showing a stored state does not reset a
    // voltage.
    connect(mHighGroup, &QButtonGroup::idClicked, this, &TAcqGainControls::slotPMTHighGainCheckBoxClicked);

    for (int column = 0; column < kColumns; ++column)
        columnRow->addLayout(createChannelColumn(column));
    // Linking needs the voltage fields and High boxes of every column, so it has to follow the
    // loop. The start values written while the columns were built have therefore not passed
    // between partners.
    linkColumns();
    setVoltageRowVisible(false);

    initPanel(QStringLiteral("Show Gain Controls"), QStringLiteral("Hide Gain Controls"), QStringLiteral("G"));

    auto* threshold = new QVBoxLayout;
    threshold->addWidget(new QLabel(QStringLiteral("Thr"), this), 0, Qt::AlignCenter);
    mThresholdChannelBox = new QComboBox(this);
    mThresholdChannelBox->setFont(courierFont());
    mThresholdChannelBox->setMaximumSize(80, 22);
    mThresholdChannelBox->addItems({QStringLiteral("FSC"), QStringLiteral("SSC"), QStringLiteral("GRN")});
    connect(mThresholdChannelBox, &QComboBox::activated, this, &TAcqGainControls::slotThreshParamActivated);
    threshold->addWidget(mThresholdChannelBox, 0, Qt::AlignCenter);
    mThresholdEdit = new QLineEdit(this);
    mThresholdEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mThresholdEdit->setValidator(new TIntValidator(0, kThresholdMax, mThresholdEdit));
    mThresholdEdit->setFont(courierFont());
    connect(mThresholdEdit, &QLineEdit::editingFinished, this, &TAcqGainControls::slotThreshEditFinished);
    threshold->addWidget(mThresholdEdit, 0, Qt::AlignCenter);
    mThresholdSlider = new QSlider(Qt::Vertical, this);
    mThresholdSlider->setMinimumWidth(30);
    mThresholdSlider->setFocusPolicy(Qt::ClickFocus);
    mThresholdSlider->setRange(0, kThresholdMax);
    // Connected after setRange, so setting up the range cannot send a threshold to the manager.
    connect(mThresholdSlider, &QSlider::valueChanged, this, &TAcqGainControls::slotThreshSliderMoved);
    threshold->addWidget(mThresholdSlider, 1, Qt::AlignHCenter);
    columnRow->addLayout(threshold);

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(QStringLiteral("        "), this), 0, Qt::AlignLeft);
    mFiveDecadeBox = new QCheckBox(QStringLiteral("5 decade Acquisition"), this);
    mFiveDecadeBox->setChecked(true);
    mBlueBox = new QCheckBox(QStringLiteral("Blue On"), this);
    mRedBox = new QCheckBox(QStringLiteral("Red On"), this);
    mVioletBox = new QCheckBox(QStringLiteral("Violet On"), this);
    for (QCheckBox* box : {mFiveDecadeBox, mBlueBox, mRedBox, mVioletBox})
    {
        // The switches start disabled and become usable through setControlsLocked, which weighs
        // lock, access rights and available lasers.
        box->setEnabled(false);
        switchRow->addWidget(box, 0, Qt::AlignCenter);
    }

    auto* content = new QVBoxLayout;
    content->addLayout(columnRow);
    content->addSpacing(20);
    content->addLayout(switchRow);
    panelLayout()->addLayout(content);

    if (manager)
        connect(mFiveDecadeBox, &QCheckBox::clicked, manager, &TAcqManager::slotSetFiveDecadeState);
    // The lasers hang on clicked rather than toggled: setChecked is used to show a run's laser
    // state and must not switch the hardware.
    connect(mBlueBox, &QCheckBox::clicked, this, &TAcqGainControls::slotSwitchOnBlueLaserClicked);
    connect(mRedBox, &QCheckBox::clicked, this, &TAcqGainControls::slotSwitchOnRedLaserClicked);
    connect(mVioletBox, &QCheckBox::clicked, this, &TAcqGainControls::slotSwitchOnVioletLaserClicked);

    resize(550, 350);
    hide();
}

// Builds one column from top to bottom and appends each widget to its vector. Columns must be
// created in ascending order from 0, because the vector position has to equal the column number in
// the object names and button ids.
QVBoxLayout* TAcqGainControls::createChannelColumn(int column)
{
    auto* layout = new QVBoxLayout;
    auto* label = new QLabel(mChannelNames.at(column), this);
    layout->addWidget(label, 0, Qt::AlignCenter);
    mLabels.push_back(label);

    auto* voltage = new QLineEdit(this);
    // The number in front is read back by senderColumn, which expects the marker letter, here P
    // and for the gain widgets G, directly after it.
    voltage->setObjectName(QStringLiteral("%1PMTEdit").arg(column));
    voltage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    voltage->setValidator(new TIntValidator(kMinVoltage, kMaxVoltage, voltage));
    voltage->setFont(courierFont());
    connect(voltage, &QLineEdit::editingFinished, this, &TAcqGainControls::slotPMTEditFinished);
    layout->addWidget(voltage, 0, Qt::AlignCenter);
    // Forward scatter has no photomultiplier, so its voltage field is disabled and a blank label
    // stands in its place to keep the rows of all columns level.
    if (column == 0)
    {
        voltage->setEnabled(false);
        mVoltagePlaceholder = new QLabel(this);
        layout->addWidget(mVoltagePlaceholder, 0, Qt::AlignCenter);
    }
    mVoltageEdits.push_back(voltage);

    auto* gain = new QLineEdit(this);
    gain->setObjectName(QStringLiteral("%1GainEdit").arg(column));
    gain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* gainValidator = new TDoubleValidator(1.0, 1024.0, 2, gain);
    // Standard notation keeps exponent forms such as "1e3" out of the field. The upper limit of
    // 1024 is 2 to the power 10, which is 160 steps of a sixteenth of a doubling.
    gainValidator->setNotation(QDoubleValidator::StandardNotation);
    gain->setValidator(gainValidator);
    gain->setFont(courierFont());
    connect(gain, &QLineEdit::editingFinished, this, &TAcqGainControls::slotGainEditFinished);
    layout->addWidget(gain, 0, Qt::AlignCenter);
    mGainEdits.push_back(gain);

    auto* high = new QCheckBox(this);
    high->setObjectName(QStringLiteral("%1PMTEdit").arg(column));
    high->setChecked(column != 1);
    high->setFont(courierFont());
    mHighGroup->addButton(high, column);
    layout->addWidget(high, 0, Qt::AlignCenter);
    if (column == 0)
    {
        high->setEnabled(false);
        high->hide();
        mHighPlaceholder = new QLabel(this);
        layout->addWidget(mHighPlaceholder, 0, Qt::AlignCenter);
    }
    mHighBoxes.push_back(high);

    auto* slider = new QSlider(Qt::Vertical, this);
    slider->setObjectName(QStringLiteral("%1GainSlider").arg(column));
    slider->setMinimumWidth(30);
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setRange(0, kMaxGainSetting);
    connect(slider, &QSlider::valueChanged, this, &TAcqGainControls::slotGainSliderMoved);
    // The sliders take the height the panel is given.
    layout->addWidget(slider, 1, Qt::AlignHCenter);
    mGainSliders.push_back(slider);

    // Gain 1 on screen; nothing goes to the instrument before the manager has read its gains.
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(gainToSlider(1.0));
    }
    // The blocked slider did not trigger slotGainSliderMoved, so the field has to be filled by
    // hand.
    showGain(column, slider->value());
    showPMTVoltage(column, kMinVoltage);
    return layout;
}

// Connects every column of a group with every other in both directions, so a group of three gets
// six connections of each kind. A change in any member reaches the others, whether it was typed or
// set by code.
void TAcqGainControls::linkColumns()
{
    for (const std::vector<int>& group : kLinkedColumns)
    {
        for (int from : group)
        {
            for (int to : group)
            {
                if (from == to)
                    continue;
                QLineEdit* target = mVoltageEdits[size_t(to)];
                connect(mVoltageEdits[size_t(from)], &QLineEdit::textChanged, target,
                        [target](const QString& text)
                        {
                            // The partner's own textChanged comes back here with equal text and
                            // stops. Without the comparison setText would run on the field being
                            // typed in and move its cursor to the end.
                            if (target->text() != text)
                                target->setText(text);
                        });
                // No comparison is needed here, since setChecked with the present state emits no
                // toggled signal and the echo ends by itself.
                connect(mHighBoxes[size_t(from)], &QCheckBox::toggled, mHighBoxes[size_t(to)],
                        &QCheckBox::setChecked);
            }
        }
    }
}

QStringList TAcqGainControls::preferredChannelNames()
{
    QStringList names;
    for (const char* name : kColumnNames)
        names.append(QString::fromLatin1(name));
    return names;
}

// Moves the names found in order to the top, in that order, and leaves the remaining entries below
// in their former sequence. With X, SSC, FSC in the box and FSC, SSC as order, FSC moves to 0,
// then SSC to 1, giving FSC, SSC, X. Names missing from the box are passed over without leaving a
// gap. The selection can shift on the way, so callers set the current index afterwards.
void TAcqGainControls::bringToFront(QComboBox* combo, const QStringList& order)
{
    int front = 0;
    for (const QString& name : order)
    {
        const int at = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at < 0)
            continue;
        if (at != front)
        {
            // The item data holds the threshold channel number and must be saved before removal,
            // or the moved entry could no longer be found by findData.
            const QVariant data = combo->itemData(at);
            combo->removeItem(at);
            combo->insertItem(front, name, data);
        }
        ++front;
    }
}

// Removing the suffix makes "GRN-B-HLin" equal to the column name "GRN-B", which bringToFront
// needs for its exact match. Other names come back unchanged.
QString TAcqGainControls::listedChannelName(const QString& name)
{
    static const QLatin1String suffix("-HLin");
    return name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

// Sixteen steps double the gain: step 0 is gain 1, step 16 is gain 2 and step 48 is gain 8. Values
// outside the slider range are clamped first.
double TAcqGainControls::sliderToGain(int value)
{
    return std::pow(2.0, std::clamp(value, 0, kMaxGainSetting) / 16.0);
}

int TAcqGainControls::gainToSlider(double gain)
{
    return TRunItem::gainSteps(gain);
}

// Gives -1 for the forward-scatter column and -2 for a column out of range. Callers that talk to a
// photomultiplier test for zero or more, which rejects both.
int TAcqGainControls::pmIndexOfColumn(int column) const
{
    return column >= 0 && column < kColumns ? kPhotomultiplier[size_t(column)] : -2;
}

// Depends on mConfiguration, which is taken from the run selected last, so that must be set before
// channels are looked up. An unknown channel gives -2.
int TAcqGainControls::columnOfChannel(int channel) const
{
    const std::vector<int>& columns = columnsOfConfiguration(mConfiguration);
    return channel >= 0 && channel < int(columns.size()) ? columns[size_t(channel)] : -2;
}

QLabel* TAcqGainControls::columnLabel(int column) const
{
    return column >= 0 && column < kColumns ? mLabels[size_t(column)] : nullptr;
}

QLineEdit* TAcqGainControls::gainEdit(int column) const
{
    return column >= 0 && column < kColumns ? mGainEdits[size_t(column)] : nullptr;
}

QLineEdit* TAcqGainControls::voltageEdit(int column) const
{
    return column >= 0 && column < kColumns ? mVoltageEdits[size_t(column)] : nullptr;
}

QCheckBox* TAcqGainControls::highBox(int column) const
{
    return column >= 0 && column < kColumns ? mHighBoxes[size_t(column)] : nullptr;
}

QSlider* TAcqGainControls::gainSlider(int column) const
{
    return column >= 0 && column < kColumns ? mGainSliders[size_t(column)] : nullptr;
}

// Prefers the manager's own run driver and falls back to that of the instrument driver. Null means
// that no instrument can be reached, and callers then change the display alone.
CZarvoRunDriver* TAcqGainControls::runDriver() const
{
    if (!mAcqManager)
        return nullptr;
    if (CZarvoRunDriver* run = mAcqManager->runDriver())
        return run;
    CZarvoInstrumentDriver* driver = mAcqManager->instrumentDriver();
    return driver ? driver->GetRunDriver() : nullptr;
}

CZarvoAssayEngine* TAcqGainControls::engine() const
{
    return mAcqManager ? mAcqManager->engine() : nullptr;
}

// Hides the split between photodiode and photomultipliers. The driver reports success with 0,
// which becomes true here. The column must be valid, as the photomultiplier index is passed on
// unchecked.
bool TAcqGainControls::readGain(CZarvoRunDriver* run, int column, int& value) const
{
    if (column == 0)
        return run->GetPDGain(0, value) == 0;
    return run->GetPMGain(pmIndexOfColumn(column), value) == 0;
}

void TAcqGainControls::setGainSliderValue(int column, int value)
{
    if (QSlider* slider = gainSlider(column))
        slider->setValue(value);
}

// Takes the slider step, not the gain factor. Decimals shrink as the gain grows: step 40 shows
// "5.66", step 96 shows "64.0" and step 112 shows "128".
void TAcqGainControls::showGain(int column, int value)
{
    QLineEdit* edit = gainEdit(column);
    if (!edit)
        return;
    const double gain = sliderToGain(value);
    const int decimals = gain < 10.0 ? 2 : gain < 100.0 ? 1 : 0;
    edit->setText(QString::number(gain, 'f', decimals));
}

// Clamps to the permitted range, so a voltage of 0 is shown as 250. The text change also travels
// to the linked columns: within a group the value written last stands in all fields.
void TAcqGainControls::showPMTVoltage(int column, int voltage)
{
    QLineEdit* edit = voltageEdit(column);
    if (!edit)
        return;
    edit->setText(column == 0 ? QStringLiteral("---")
                              : QString::number(std::clamp(voltage, kMinVoltage, kMaxVoltage)));
}

// The forward-scatter field stays hidden even when the row is shown. Its placeholder appears
// instead and keeps the gain fields of all columns at one height.
void TAcqGainControls::setVoltageRowVisible(bool visible)
{
    mPmtLabel->setVisible(visible);
    mVoltagePlaceholder->setVisible(visible);
    for (int column = 1; column < kColumns; ++column)
        mVoltageEdits[size_t(column)]->setVisible(visible);
    mVoltageEdits[0]->setVisible(false);
}

// Finds the column from the sending widget's object name. For "3GainEdit" the second character is
// the marker G, so one digit is read; for "12GainEdit" it is 2, so two digits are read. It must be
// called from a slot run by a signal: without a sender, or with a name that does not fit, it
// returns -1 and the slots do nothing.
int TAcqGainControls::senderColumn(QChar marker) const
{
    const QObject* from = sender();
    if (!from)
        return -1;
    const QString name = from->objectName();
    if (name.size() < 2)
        return -1;
    bool ok = false;
    const int column = (name.at(1) == marker ? name.left(1) : name.left(2)).toInt(&ok);
    return ok && column >= 0 && column < kColumns ? column : -1;
}

void TAcqGainControls::slotGainSliderMoved(int value)
{
    const int column = senderColumn(QLatin1Char('G'));
    if (column < 0)
        return;
    // The field is updated before the driver is looked up, so slider and field agree even with no
    // instrument.
    showGain(column, value);
    CZarvoRunDriver* run = runDriver();
    if (!run)
        return;
    if (column == 0)
        run->SetPDGain(0, value);
    else
        run->SetPMGain(pmIndexOfColumn(column), value);
}

void TAcqGainControls::slotGainEditFinished()
{
    const int column = senderColumn(QLatin1Char('G'));
    if (column < 0)
        return;
    QLineEdit* edit = mGainEdits[size_t(column)];
    bool ok = false;
    double gain = edit->locale().toDouble(edit->text(), &ok);
    if (!ok)
        gain = edit->text().toDouble();
    // The slider does the rest: its valueChanged runs slotGainSliderMoved, which rewrites the
    // field with the stepped gain and sends the step. If the step does not change there is no
    // signal and nothing is sent.
    mGainSliders[size_t(column)]->setValue(gainToSlider(gain));
}

void TAcqGainControls::slotPMTEditFinished()
{
    const int column = senderColumn(QLatin1Char('P'));
    if (column < 0)
        return;
    const int voltage = mVoltageEdits[size_t(column)]->text().toInt();
    showPMTVoltage(column, voltage);
    CZarvoRunDriver* run = runDriver();
    if (!run)
        return;
    const int pm = pmIndexOfColumn(column);
    // Field and instrument get the same clamped value: an entry of 1200 is shown and sent as 999.
    if (pm >= 0)
        run->SetPMHighVoltage(pm, std::clamp(voltage, kMinVoltage, kMaxVoltage));
    CZarvoAssayEngine* assay = engine();
    // Events gathered so far were measured at the former voltage and would mix with new ones on a
    // different scale, so they are discarded. With no run driver the slot has already returned and
    // they are kept.
    if (CZarvoEventRepository* repository = assay ? assay->GetActiveEventRepository() : nullptr)
        repository->ClearAllEvents();
}

void TAcqGainControls::slotPMTHighGainCheckBoxClicked(int column)
{
    const int pm = pmIndexOfColumn(column);
    CZarvoAssayEngine* assay = engine();
    if (pm < 0 || !assay)
        return;
    // The engine returns the voltage that belongs to the new High state. Showing it does not send
    // it again, because setText emits no editingFinished.
    const long volts = assay->ResetPMTVoltage(pm, mHighBoxes[size_t(column)]->isChecked());
    showPMTVoltage(column, int(volts));
}

void TAcqGainControls::slotThreshParamActivated(int index)
{
    // The list is reordered and filtered, so the row number says nothing about the channel. The
    // channel number travels as item data, and an entry without it is ignored.
    const QVariant data = mThresholdChannelBox->itemData(index);
    if (mAcqManager && data.isValid())
        mAcqManager->setThresholdChannel(data.toInt());
}

void TAcqGainControls::slotThreshEditFinished()
{
    // Goes through the slider, which limits the value to its range and passes it to the manager in
    // slotThreshSliderMoved. An unchanged value emits nothing.
    mThresholdSlider->setValue(mThresholdEdit->text().toInt());
}

// Does not write the threshold field; that happens in slotThresholdChanged, when the manager's
// value comes back.
void TAcqGainControls::slotThreshSliderMoved(int value)
{
    if (mAcqManager)
        mAcqManager->setThreshold(value);
}

void TAcqGainControls::slotThresholdChanged(int newThreshold)
{
    mThresholdEdit->setText(QString::number(newThreshold));
    // During a drag the slider already stands where the user holds it, and moving it would pull it
    // from under the mouse. The field above is still updated.
    if (mThresholdSlider->isSliderDown())
        return;
    // The value came from the manager: nothing to send back.
    const QSignalBlocker blocker(mThresholdSlider);
    mThresholdSlider->setValue(newThreshold);
}

// A channel that is not in the list gives index -1 and leaves the box without a selection.
// setCurrentIndex emits no activated signal, so the manager is not called back.
void TAcqGainControls::slotThresholdChannelChanged(int newThresholdChannel)
{
    mThresholdChannelBox->setCurrentIndex(mThresholdChannelBox->findData(newThresholdChannel));
}

void TAcqGainControls::setFiveDecadeState(bool on)
{
    mFiveDecadeBox->setChecked(on);
    const int maximum = on ? kFiveDecadeThresholdMax : kThresholdMax;
    // Lowering the maximum can move the slider: with the threshold at 50000, switching five
    // decades off pulls it to 10000, and the unblocked valueChanged sends that to the manager.
    mThresholdSlider->setMaximum(maximum);
    mThresholdEdit->setValidator(new TIntValidator(0, maximum, mThresholdEdit));
}

void TAcqGainControls::slotSwitchOnBlueLaserClicked(bool checked)
{
    if (mAcqManager)
        mAcqManager->setBlueLaserInUse(checked);
}

void TAcqGainControls::slotSwitchOnRedLaserClicked(bool checked)
{
    if (mAcqManager)
        mAcqManager->setRedLaserInUse(checked);
}

void TAcqGainControls::slotSwitchOnVioletLaserClicked(bool checked)
{
    if (mAcqManager)
        mAcqManager->setVioletLaserInUse(checked);
}

// Works out all enabled states anew from the lock, the user's access rights and the two forbidden
// flags, so it can be called at any time and in any order. Fields become read-only rather than
// disabled, which keeps their values readable.
void TAcqGainControls::setControlsLocked(bool locked)
{
    mLocked = locked;
    const bool levels = locked || restricted(TConstants::kDisableGainControlsLevelChange);
    const bool threshold = locked || restricted(TConstants::kDisableGainControlsThresholdChange);
    const bool decades = locked || restricted(TConstants::kDisableGainControlsDecadeChange) || mFiveDecadeForbidden;
    const bool lasers = locked || restricted(TConstants::kDisableGainControlsLaserChange) || mLaserSwitchForbidden;

    for (int column = 0; column < kColumns; ++column)
    {
        mVoltageEdits[size_t(column)]->setReadOnly(levels);
        mGainEdits[size_t(column)]->setReadOnly(levels);
        // The forward-scatter column has no High switch.
        if (column > 0)
            mHighBoxes[size_t(column)]->setEnabled(!levels);
        mGainSliders[size_t(column)]->setEnabled(!levels);
    }
    mThresholdChannelBox->setEnabled(!threshold);
    mThresholdSlider->setEnabled(!threshold);
    mThresholdEdit->setReadOnly(threshold);
    mFiveDecadeBox->setEnabled(!decades);
    mBlueBox->setEnabled(!lasers);
    // With lasers barred the driver is left null, so the two lines below disable red and violet.
    // Otherwise each also needs a driver that reports the laser as available, whereas the blue
    // switch needs none.
    CZarvoRunDriver* run = lasers ? nullptr : runDriver();
    mRedBox->setEnabled(run && run->IsRedLaserAvailable());
    mVioletBox->setEnabled(run && run->IsVioletLaserAvailable());
}

void TAcqGainControls::setFiveDecadeAllowed(bool allowed)
{
    mFiveDecadeForbidden = !allowed;
    // Passes the remembered lock again, so changing this permission neither locks nor unlocks the
    // other controls.
    setControlsLocked(mLocked);
}

void TAcqGainControls::setLaserSwitchAllowed(bool allowed)
{
    mLaserSwitchForbidden = !allowed;
    setControlsLocked(mLocked);
}

// The column must be valid, as the vectors are indexed unchecked. Voltage fields are left out
// because setVoltageRowVisible governs them as a row, and the High box of column 0 has to stay
// hidden.
void TAcqGainControls::setColumnShown(int column, bool shown)
{
    mLabels[size_t(column)]->setVisible(shown);
    mGainEdits[size_t(column)]->setVisible(shown);
    mGainSliders[size_t(column)]->setVisible(shown);
    if (column > 0)
        mHighBoxes[size_t(column)]->setVisible(shown);
}

// Rebuilds the panel for the selected run. All columns are shown first, those that a parameter
// fills are marked, and the unmarked ones are hidden at the end. Without a run the panel keeps its
// present content. A stored run shows its recorded gains and voltages; the live run shows what the
// instrument reports.
void TAcqGainControls::slotCurrentGroupItemChanged(TGroupItem* newItem)
{
    TRunItem* run = newItem ? newItem->runItem() : nullptr;
    if (!run)
        return;
    const bool live = qobject_cast<TAcqRunItem*>(run) != nullptr;
    const bool area = run->isAreaModeEnabled();
    mConfiguration = run->instrumentType();
    const int parameters = std::min(run->parameterCount(), kColumns);
    CZarvoRunDriver* instrument = runDriver();

    for (int column = 0; column < kColumns; ++column)
        setColumnShown(column, true);

    std::array<bool, kColumns> filled {};
    for (int j = 0; j < parameters; ++j)
    {
        const TParamInfo info = run->parameter(j);
        if (skippedParameter(info.name, area))
            continue;
        if (info.detectorChannel < 0)
        {
            // A parameter of no known channel: with an instrument every column shows its present gain.
            if (instrument)
            {
                for (int column = 0; column < kColumns; ++column)
                {
                    int value = 0;
                    if (!readGain(instrument, column, value))
                        continue;
                    const QSignalBlocker blocker(mGainSliders[size_t(column)]);
                    mGainSliders[size_t(column)]->setValue(value);
                    showGain(column, value);
                }
                // Marking every column keeps them all visible, even one whose gain could not be
                // read. The remaining parameters are not examined after this.
                filled.fill(true);
            }
            break;
        }
        const int column = columnOfChannel(info.detectorChannel);
        // The first parameter that maps to a column wins; later ones from the same detector are
        // skipped.
        if (column < 0 || column >= kColumns || filled[size_t(column)])
            continue;
        filled[size_t(column)] = true;
        // The recorded gain is already a slider step, so it goes to the slider and to showGain
        // without conversion.
        int gain = int(info.gain);
        int voltage = info.voltage;
        const int pm = pmIndexOfColumn(column);
        if (live && instrument)
        {
            readGain(instrument, column, gain);
            if (pm >= 0)
                instrument->GetPMHighVoltage(pm, voltage);
        }
        {
            const QSignalBlocker blocker(mGainSliders[size_t(column)]);
            mGainSliders[size_t(column)]->setValue(gain);
        }
        showGain(column, gain);
        showPMTVoltage(column, voltage);
    }
    for (int column = 0; column < kColumns; ++column)
    {
        if (!filled[size_t(column)])
            setColumnShown(column, false);
    }

    for (int column = 1; column < kColumns; ++column)
    {
        // Each column shows the state of its own photomultiplier. Unblocked, toggled would carry
        // the state of column 7 over to its partner, column 3, which was set just before.
        const QSignalBlocker blocker(mHighBoxes[size_t(column)]);
        mHighBoxes[size_t(column)]->setChecked(run->isHighVoltageSet(pmIndexOfColumn(column)));
    }

    {
        const QSignalBlocker comboBlocker(mThresholdChannelBox);
        const QSignalBlocker sliderBlocker(mThresholdSlider);
        mThresholdChannelBox->clear();
        QStringList names;
        QList<int> channels;
        run->thresholdChannels(names, channels);
        for (int i = 0; i < names.size() && i < channels.size(); ++i)
        {
            const QString name = listedChannelName(names.at(i));
            // For the live run the "-V" channels are not offered as threshold; a stored run lists
            // them.
            if (live && name.contains(QLatin1String("-V")))
                continue;
            // Inserting at the top reverses the run's order. bringToFront then sorts the known
            // names into column order, and names it does not know stay reversed below them.
            mThresholdChannelBox->insertItem(0, name, channels.at(i));
        }
        bringToFront(mThresholdChannelBox, mChannelNames);
        // A threshold parameter missing from the list gives -1, which max turns into the first
        // entry. In an empty list, index 0 selects nothing.
        mThresholdChannelBox->setCurrentIndex(std::max(0, mThresholdChannelBox->findData(run->thresholdParameterIndex())));
        mThresholdSlider->setValue(run->thresholdValue());
        mThresholdEdit->setText(QString::number(run->thresholdValue()));
    }

    // A stored run sets the decade switch only while the user cannot operate it. When it is
    // enabled, browsing through old runs leaves the chosen acquisition range alone.
    if (!live && !mFiveDecadeBox->isEnabled())
        setFiveDecadeState(run->hasExtendedRange());
    mBlueBox->setChecked(run->isFirstLaserActive());
    mRedBox->setChecked(run->isSecondLaserActive());
    mVioletBox->setChecked(run->isThirdLaserActive());
    update();
}

// Reads gains, High states, voltages and threshold back from driver and engine. A value that
// cannot be read leaves its control as it was, and without an engine the threshold part is
// skipped.
void TAcqGainControls::refreshFromInstrument()
{
    CZarvoRunDriver* run = runDriver();
    CZarvoAssayEngine* assay = engine();
    for (int column = 0; column < kColumns; ++column)
    {
        int value = 0;
        if (run && readGain(run, column, value))
        {
            // Without the blocker each value read would be written straight back to the instrument
            // by slotGainSliderMoved.
            const QSignalBlocker blocker(mGainSliders[size_t(column)]);
            mGainSliders[size_t(column)]->setValue(value);
            showGain(column, value);
        }
        const int pm = pmIndexOfColumn(column);
        if (pm < 0)
            continue;
        if (assay)
        {
            const QSignalBlocker blocker(mHighBoxes[size_t(column)]);
            mHighBoxes[size_t(column)]->setChecked(assay->IsHighCalibrationVoltageSet(pm));
        }
        int voltage = 0;
        if (run && run->GetPMHighVoltage(pm, voltage) == 0)
            showPMTVoltage(column, voltage);
    }

    CZarvoEventDetection* detection = assay ? assay->GetEventDetectionEngine() : nullptr;
    if (!detection)
        return;
    const QSignalBlocker comboBlocker(mThresholdChannelBox);
    const QSignalBlocker sliderBlocker(mThresholdSlider);
    mThresholdChannelBox->setCurrentIndex(std::max(0, mThresholdChannelBox->findData(detection->GetMasterChannel())));
    const long threshold = detection->GetMasterThreshold();
    mThresholdSlider->setValue(int(threshold));
    mThresholdEdit->setText(QString::number(threshold));
}

QIcon TAcqGainControls::sizedIcon(const QString& baseName)
{
    const QString base = QStringLiteral(":/Auvelle/") + baseName;
    // The 32 pixel image decides whether the icon exists. The null icon returned otherwise lets
    // createIcon fall back to the base class.
    if (!QFile::exists(base + QStringLiteral("_32x32.png")))
        return QIcon();
    QIcon icon(base + QStringLiteral("_32x32.png"));
    icon.addFile(base + QStringLiteral("_24x24.png"));
    icon.addFile(base + QStringLiteral("_16x16.png"));
    return icon;
}

QIcon TAcqGainControls::createIcon(const QString& text)
{
    const QIcon icon = sizedIcon(QStringLiteral("equalizer"));
    return icon.isNull() ? TFloatingPanel::createIcon(text) : icon;
}

void TAcqGainControls::addHeaderMargins()
{
    TFloatingPanel::addHeaderMargins();
    for (QLineEdit* edit : mGainEdits)
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    // Set before the header labels are sized, because the High label takes its minimum height from
    // the first box.
    for (QCheckBox* box : mHighBoxes)
        box->setFixedHeight(20);
    mBlankLabel->setMinimumHeight(mLabels[0]->sizeHint().height());
    // Column 1 is measured because the voltage field of column 0 is never shown.
    mPmtLabel->setMinimumHeight(mVoltageEdits[1]->sizeHint().height());
    mHighLabel->setMinimumHeight(mHighBoxes[0]->height());
    mGainLabel->setMinimumHeight(mGainEdits[0]->sizeHint().height());
    mVoltagePlaceholder->setFixedSize(50, 25);
    mHighPlaceholder->setFixedSize(50, 25);
}

void TAcqGainControls::resizeEvent(QResizeEvent* event)
{
    TFloatingPanel::resizeEvent(event);
    computeScale();
}

void TAcqGainControls::paintEvent(QPaintEvent* event)
{
    if (!mPainted)
    {
        // The layout has placed the sliders only now: the marks follow them.
        mPainted = true;
        computeScale();
        update();
    }
    TFloatingPanel::paintEvent(event);
}

// Fits the header labels to the cells of one visible column and works out where the gain marks lie
// along a slider. The results stay in mScaleValues and mScalePositions until drawContents uses
// them, so it has to run again after each resize.
void TAcqGainControls::computeScale()
{
    int k = 1;
    for (int column = 1; column < kColumns; ++column)
    {
        // isHidden reports columns that were hidden explicitly. isVisible would also be false for
        // every column while the panel itself is closed. If no column qualifies, column 1 serves.
        if (!mLabels[size_t(column)]->isHidden())
        {
            k = column;
            break;
        }
    }
    mBlankLabel->setFixedSize(mLabels[size_t(k)]->size());
    mGainLabel->setFixedSize(mGainEdits[size_t(k)]->size());
    mPmtLabel->setFixedSize(mVoltageEdits[size_t(k)]->size());
    mVoltagePlaceholder->setFixedSize(mVoltageEdits[size_t(k)]->size());
    mHighPlaceholder->setFixedSize(mHighBoxes[size_t(k)]->size());

    QSlider* slider = mGainSliders[size_t(k)];
    // The style computes the groove from this option alone, so it must describe the slider's
    // actual range, orientation and position.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const int span = std::max(0, groove.height() - 1);
    mScaleValues = {1.0f, 10.0f, 100.0f, 1000.0f};
    mScalePositions.clear();
    for (float value : mScaleValues)
        mScalePositions.push_back(
            groove.top()
            + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), gainToSlider(value), span, true));
}

// Draws a dark grey line per mark across the row of visible sliders and the gain value at the
// left, under the header. Nothing is drawn while no slider is shown or the positions have not been
// computed.
void TAcqGainControls::drawContents(QPainter* painter)
{
    std::vector<QRect> sliders;
    for (QSlider* slider : mGainSliders)
    {
        if (!slider->isHidden())
            sliders.push_back(slider->geometry());
    }
    if (sliders.empty() || mScalePositions.empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect label = mGainLabel->geometry();
    for (size_t mark = 0; mark < mScaleValues.size() && mark < mScalePositions.size(); ++mark)
    {
        // Positions are relative to a slider, so the top of the first one is added; the sliders
        // share one row and the same y serves them all. The extra 0.5 aims at the middle of a
        // pixel row.
        const double y = sliders.front().top() + mScalePositions[mark] + 0.5;
        painter->setPen(Qt::darkGray);
        painter->drawLine(QPointF(sliders.front().left() - 2, y), QPointF(sliders.front().left() + 8, y));
        // The segments reach 8 pixels into each slider from both sides and leave its middle free
        // for groove and handle. With a single slider this loop draws nothing and the two outer
        // strokes remain.
        for (size_t i = 0; i + 1 < sliders.size(); ++i)
            painter->drawLine(QPointF(sliders[i].right() - 8, y), QPointF(sliders[i + 1].left() + 8, y));
        painter->drawLine(QPointF(sliders.back().right() - 8, y), QPointF(sliders.back().right() + 2, y));
        painter->setPen(Qt::black);
        QRectF box(QPointF(0, 0), QSizeF(label.size()));
        box.moveCenter(QPointF(label.center().x(), y));
        painter->drawText(box, Qt::AlignCenter, QString::number(mScaleValues[mark], 'g'));
    }
    painter->restore();
}
