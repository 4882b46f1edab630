/*
 * Builds a floating panel for area mode, the area/width channel, flow rate, refresh rate and
 * scales, and keeps it in step with the engine or the selected run. Flow and refresh clicks leave
 * as signals carrying the radio's index; area mode and the area/width channel go to the engine and
 * the manager; the time scale goes to the selected run. In the other direction syncFromEngine()
 * shows the engine's settings and slotCurrentGroupItemChanged() those of a run. Both mostly block
 * signals or use setChecked(), so that showing a value does not write it back; the refresh rate in
 * syncFromEngine() is clicked and does send its signal.
 */
#include "acq/TAcqMiscControls.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TIntValidator.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Capillary run speed of each flow rate.
constexpr int kSpeedOfFlowRate[] = {10, 5, 2, 1};
// Must stay equal to kSpeedOfFlowRate[kMediumFlowRate], here entry 1 with speed 5:
// syncFromEngine() falls back on this speed and checkFlowRateOfSpeed() on that index, and both
// have to name the same radio.
constexpr int kMediumSpeed = 5;
constexpr int kMediumFlowRate = 1;
// Highest channel number setAreaWidthChannel() tries before it gives up.
constexpr int kLastAreaWidthChannel = 14;
// Has to lie within the 10 to 600 range the constructor gives the time slider.
constexpr int kStartTimeScale = 60;
constexpr int kNeutralScale = 500;

// Refuses a number beyond the top as it is typed (a further digit cannot bring it back); below the bottom
// it may still grow into range and is fixed up when the entry ends.
class TScaleValidator : public TIntValidator
{
public:
    using TIntValidator::TIntValidator;

    // With the time range of 10 to 600, 700 is refused even if the base class calls it
    // Intermediate, while 6 keeps the base class's answer, since it may become 60. A negative
    // bottom or text that is no number also leaves that answer as it is.
    State validate(QString& input, int& position) const override
    {
        const State state = TIntValidator::validate(input, position);
        bool ok = false;
        const int value = input.trimmed().toInt(&ok, 10);
        return state == Intermediate && ok && bottom() >= 0 && value > top() ? Invalid : state;
    }
};

// True means that the right named by the key bars the current user from the control, so callers
// disable on true.
bool restricted(const char* key)
{
    return TAccessRights::appliesToCurrentUser(QLatin1String(key));
}

// Older firmware spells some channels differently; the list shows today's names.
QString modernChannelName(const QString& name)
{
    // The prefix decides and the whole name is replaced, whatever follows the three letters. A
    // name that matches none of the prefixes, an empty one included, comes back unchanged.
    if (name.startsWith(QLatin1String("NI2"), Qt::CaseInsensitive))
        return QStringLiteral("NIR2");
    if (name.startsWith(QLatin1String("RD2"), Qt::CaseInsensitive))
        return QStringLiteral("RED2");
    if (name.startsWith(QLatin1String("YLW"), Qt::CaseInsensitive))
        return QStringLiteral("YEL");
    return name;
}

// Starts from the panel's font, so that family and size follow the panel and the weight alone is
// reset.
void setFontNotBold(QWidget* widget, const QFont& panelFont)
{
    QFont font = panelFont;
    font.setBold(false);
    widget->setFont(font);
}
} // namespace

TAcqMiscControls::TAcqMiscControls(QWidget* mainWindow, TAcqManager* manager)
    : TFloatingPanel(mainWindow)
    , mAcqManager(manager)
{
    move(500, 100);
    setMinimumSize(200, 400);
    resize(200, 400);
    setWindowTitle(QStringLiteral("Miscellaneous Controls"));
    initPanel(QStringLiteral("Show Miscellaneous Controls"), QStringLiteral("Hide Miscellaneous Controls"),
              QStringLiteral("M"));

    // The order is that of kSpeedOfFlowRate: "Low" at index 2 stands for speed 2. The index is
    // also what signalFlowRateChanged() carries, so names and speeds must be reordered together.
    mFlowRateNames = {QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"),
                      QStringLiteral("Very Low")};
    mRefreshRateNames = {QStringLiteral("Cumulative"), QStringLiteral("100 Events"),  QStringLiteral("200 Events"),
                         QStringLiteral("500 Events"), QStringLiteral("1000 Events"), QStringLiteral("2000 Events"),
                         QStringLiteral("5000 Events")};
    // Runs parallel to mRefreshRateNames: index 3 is "500 Events" and 500. Index 0, the cumulative
    // entry, has the count 0.
    mRefreshCounts = {0, 100, 200, 500, 1000, 2000, 5000};

    QHBoxLayout* layout = panelLayout();
    layout->setSpacing(15);

    auto* left = new QVBoxLayout;
    auto* countGateLabel = new QLabel(QStringLiteral("Count Gate:"), this);
    mCountGateChannelCombo = new QComboBox(this);
    mCountGateChannelCombo->addItems({QStringLiteral("FSC"), QStringLiteral("SSC"), QStringLiteral("GRN")});
    mCountGateChannelCombo->setMaximumHeight(22);
    connect(mCountGateChannelCombo, &QComboBox::activated, this, &TAcqMiscControls::slotCountGateComboActivated);
    countGateLabel->hide();
    mCountGateChannelCombo->hide();
    left->addWidget(countGateLabel);
    left->addWidget(mCountGateChannelCombo);

    mAreaModeCheck = new QCheckBox(QStringLiteral("Enable Area Mode"), this);
    connect(mAreaModeCheck, &QCheckBox::stateChanged, this, &TAcqMiscControls::slotAreaModeStateChanged);
    left->addWidget(mAreaModeCheck);

    auto* areaWidthLabel = new QLabel(QStringLiteral("Area/Width:"), this);
    mAreaWidthCombo = new QComboBox(this);
    mAreaWidthCombo->setMaximumHeight(22);
    const QString areaWidthTip = QStringLiteral("Area/Width Parameter Selection");
    areaWidthLabel->setToolTip(areaWidthTip);
    mAreaWidthCombo->setToolTip(areaWidthTip);
    connect(mAreaWidthCombo, &QComboBox::activated, this, &TAcqMiscControls::slotAreaWidthComboActivated);
    left->addWidget(areaWidthLabel);
    left->addWidget(mAreaWidthCombo);

    auto* flowGroup = new QGroupBox(QStringLiteral("Flow Rate"), this);
    flowGroup->setObjectName(QStringLiteral("FlowRate"));
    flowGroup->setMinimumWidth(110);
    auto* flowLayout = new QVBoxLayout(flowGroup);
    flowLayout->setSpacing(2);
    mFlowRateButtons = makeRadios(flowLayout, mFlowRateNames, QStringLiteral("FlowRateRadio"),
                                  &TAcqMiscControls::slotFlowRateButtonClicked);
    left->addWidget(flowGroup);

    auto* refreshGroup = new QGroupBox(QStringLiteral("Refresh Rate"), this);
    refreshGroup->setObjectName(QStringLiteral("Refresh"));
    refreshGroup->setMinimumWidth(150);
    auto* refreshLayout = new QVBoxLayout(refreshGroup);
    refreshLayout->setSpacing(2);
    mRefreshRateButtons = makeRadios(refreshLayout, mRefreshRateNames, QStringLiteral("RefreshRateRadio"),
                                     &TAcqMiscControls::slotRefreshRateButtonClicked);
    // The cumulative radio is hidden but stays in the list, so that the other radios keep the
    // indexes that mRefreshCounts and the signal use. selectRefreshRate() turns a request for it
    // into the last radio.
    mRefreshRateButtons.front()->hide();
    left->addWidget(refreshGroup);
    left->addStretch();

    auto* scaling = new QGroupBox(this);
    scaling->setObjectName(QStringLiteral("Scaling"));
    scaling->setTitle(QStringLiteral("Scaling Control"));
    scaling->setMinimumWidth(150);
    auto* scales = new QHBoxLayout(scaling);
    scales->setSpacing(2);
    scales->addLayout(makeScale(QStringLiteral("Time"), 10, 600, mTimeEdit, mTimeSlider,
                                &TAcqMiscControls::slotTimeSliderMoved, &TAcqMiscControls::slotTimeEditingFinished));
    scales->addLayout(makeScale(QStringLiteral("Area"), 0, 1000, mAreaEdit, mAreaSlider,
                                &TAcqMiscControls::slotAreaSliderMoved, &TAcqMiscControls::slotAreaEditingFinished));
    scales->addLayout(makeScale(QStringLiteral("Width"), 0, 1000, mWidthEdit, mWidthSlider,
                                &TAcqMiscControls::slotWidthSliderMoved,
                                &TAcqMiscControls::slotWidthEditingFinished));
    // Only the time scale is offered.
    for (QWidget* widget : {static_cast<QWidget*>(mAreaEdit), static_cast<QWidget*>(mAreaSlider),
                            static_cast<QWidget*>(mWidthEdit), static_cast<QWidget*>(mWidthSlider)})
        widget->hide();

    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(scaling);
    layout->addLayout(right);
    layout->addStretch();

    for (QWidget* widget : {static_cast<QWidget*>(mCountGateChannelCombo), static_cast<QWidget*>(mAreaWidthCombo),
                            static_cast<QWidget*>(mTimeEdit), static_cast<QWidget*>(mAreaEdit),
                            static_cast<QWidget*>(mWidthEdit)})
        setFontNotBold(widget, font());
    for (QRadioButton* radio : mFlowRateButtons)
        setFontNotBold(radio, font());
    for (QRadioButton* radio : mRefreshRateButtons)
        setFontNotBold(radio, font());

    // Nobody listens yet: the clicks only check the radios.
    mFlowRateButtons[kMediumFlowRate]->click();
    mRefreshRateButtons.back()->click();
    // Set without signals, so the slider slots do not run and nothing reaches a run or the engine
    // while the panel is being built.
    setScaleQuietly(mTimeEdit, mTimeSlider, kStartTimeScale);
    setScaleQuietly(mAreaEdit, mAreaSlider, kNeutralScale);
    setScaleQuietly(mWidthEdit, mWidthSlider, kNeutralScale);
    hide();
}

// Each radio's position is stored as the first character of its object name, for example
// "2FlowRateRadio", where radioIndex() reads it back. One digit is read, so a list may hold at
// most ten names.
std::vector<QRadioButton*> TAcqMiscControls::makeRadios(QVBoxLayout* layout, const QStringList& names,
                                                        const QString& suffix, void (TAcqMiscControls::*slot)(bool))
{
    std::vector<QRadioButton*> radios;
    for (int i = 0; i < names.size(); ++i)
    {
        // The group box is the parent, and radios exclude each other among siblings: flow and
        // refresh rates therefore keep separate selections.
        auto* radio = new QRadioButton(names.at(i), layout->parentWidget());
        radio->setObjectName(QString::number(i) + suffix);
        connect(radio, &QRadioButton::clicked, this, slot);
        layout->addWidget(radio);
        radios.push_back(radio);
    }
    return radios;
}

// Hands the edit and the slider back through the reference parameters; the returned column still
// has to be added to a layout. The two are tied together by the slots: the slider's slot writes
// the edit's text, and the edit's slot moves the slider.
QVBoxLayout* TAcqMiscControls::makeScale(const QString& title, int minimum, int maximum, QLineEdit*& edit,
                                         QSlider*& slider, void (TAcqMiscControls::*sliderSlot)(int),
                                         void (TAcqMiscControls::*editSlot)())
{
    auto* column = new QVBoxLayout;
    // The label is not handed back, so the constructor could not hide it along with the area and
    // width controls; it is made for the time scale alone.
    if (title == QLatin1String("Time"))
        column->addWidget(new QLabel(title, this), 0, Qt::AlignHCenter);
    edit = new QLineEdit(this);
    edit->setFixedWidth(50);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new TScaleValidator(minimum, maximum, edit));
    connect(edit, &QLineEdit::editingFinished, this, editSlot);
    column->addWidget(edit, 0, Qt::AlignHCenter);
    slider = new QSlider(Qt::Vertical, this);
    slider->setMinimumWidth(30);
    slider->setFocusPolicy(Qt::ClickFocus);
    // The range is set before the slot is connected: a new slider stands at 0, and a minimum of 10
    // moves it to 10, which would otherwise already call the slot.
    slider->setRange(minimum, maximum);
    connect(slider, &QSlider::valueChanged, this, sliderSlot);
    column->addWidget(slider, 1, Qt::AlignHCenter);
    return column;
}

QIcon TAcqMiscControls::createIcon(const QString& text)
{
    const QIcon icon = TAcqGainControls::sizedIcon(QStringLiteral("opts"));
    return icon.isNull() ? TFloatingPanel::createIcon(text) : icon;
}

// Null without a manager. A non-null engine therefore also proves that mAcqManager is set, which
// setAreaWidthChannel() relies on.
CZarvoAssayEngine* TAcqMiscControls::engine() const
{
    return mAcqManager ? mAcqManager->engine() : nullptr;
}

CZarvoEventDetection* TAcqMiscControls::detection() const
{
    CZarvoAssayEngine* assay = engine();
    return assay ? assay->GetEventDetectionEngine() : nullptr;
}

TRunItem* TAcqMiscControls::currentRun() const
{
    return mCurrentItem ? mCurrentItem->runItem() : nullptr;
}

// An index outside the list gives 0, the same count as the cumulative entry.
int TAcqMiscControls::refreshCount(int index) const
{
    return index >= 0 && index < int(mRefreshCounts.size()) ? mRefreshCounts[size_t(index)] : 0;
}

// Uses click() and not setChecked(), so the slot runs and signalRefreshRateChanged() is sent even
// if the radio is checked already. A disabled radio ignores the click, so while the panel is
// locked the request has no effect.
void TAcqMiscControls::selectRefreshRate(int index)
{
    // Index 0 belongs to the hidden cumulative radio; the last one, "5000 Events" at index 6, is
    // taken in its place.
    if (index == 0)
        index = int(mRefreshRateButtons.size()) - 1;
    if (index < 0 || index >= int(mRefreshRateButtons.size()))
        return;
    mRefreshRateButtons[size_t(index)]->click();
}

int TAcqMiscControls::checkedFlowRate() const
{
    for (size_t i = 0; i < mFlowRateButtons.size(); ++i)
    {
        if (mFlowRateButtons[i]->isChecked())
            return int(i);
    }
    return -1;
}

int TAcqMiscControls::checkedRefreshRate() const
{
    for (size_t i = 0; i < mRefreshRateButtons.size(); ++i)
    {
        if (mRefreshRateButtons[i]->isChecked())
            return int(i);
    }
    return -1;
}

// Returns the leading digit of the radio's object name: "3RefreshRateRadio" gives 3. It gives -1
// for a null sender, an object that is no radio, a name without a leading digit, or an index not
// below count.
int TAcqMiscControls::radioIndex(const QObject* sender, int count)
{
    if (!qobject_cast<const QRadioButton*>(sender))
        return -1;
    const QString name = sender->objectName();
    if (name.isEmpty() || !name.at(0).isDigit())
        return -1;
    const int index = name.at(0).digitValue();
    return index < count ? index : -1;
}

void TAcqMiscControls::slotFlowRateButtonClicked(bool checked)
{
    // The index comes from sender(), so the slot works only when a radio's signal calls it; called
    // directly it finds no radio and sends nothing.
    const int index = checked ? radioIndex(sender(), int(mFlowRateNames.size())) : -1;
    if (index >= 0)
        emit signalFlowRateChanged(index);
}

void TAcqMiscControls::slotRefreshRateButtonClicked(bool checked)
{
    const int index = checked ? radioIndex(sender(), int(mRefreshRateNames.size())) : -1;
    if (index >= 0)
        emit signalRefreshRateChanged(index);
}

void TAcqMiscControls::slotCountGateComboActivated(int) {}

// Rebuilds the list from the engine's channels. The channel number travels as item data, so the
// reordering at the end does not change which channel an entry selects. Without an engine or its
// event detection the old list stays.
void TAcqMiscControls::fillAreaWidthChannels()
{
    CZarvoAssayEngine* assay = engine();
    CZarvoEventDetection* events = detection();
    if (!assay || !events)
        return;
    mAreaWidthCombo->clear();
    const int channels = events->GetNumChannels();
    for (int channel = 0; channel < channels; ++channel)
    {
        // The buffer starts zeroed and its last byte is set to zero again after the call, so the
        // conversion always finds an end within the 63 bytes. A name left empty is not listed.
        char buffer[63] = {};
        assay->GetChannelName(channel, buffer, int(sizeof(buffer)));
        buffer[sizeof(buffer) - 1] = '\0';
        const QString name = modernChannelName(QString::fromLatin1(buffer));
        if (!name.isEmpty())
            mAreaWidthCombo->addItem(name, channel);
    }
    TAcqGainControls::bringToFront(mAreaWidthCombo, TAcqGainControls::preferredChannelNames());
}

// Takes the first listed channel at or above the one asked for: with 2 and 5 listed, a request for
// 3 sets 5. A negative request starts at 0. If nothing is listed up to kLastAreaWidthChannel, the
// engine keeps its channel and the parameters are not refreshed.
void TAcqMiscControls::setAreaWidthChannel(int channel)
{
    CZarvoAssayEngine* assay = engine();
    if (!assay)
        return;
    for (int candidate = std::max(channel, 0); candidate <= kLastAreaWidthChannel; ++candidate)
    {
        if (mAreaWidthCombo->findData(candidate) < 0)
            continue;
        assay->SetChannelForAreaWidthCalc(candidate);
        mAcqManager->refreshParameters();
        return;
    }
}

void TAcqMiscControls::slotAreaWidthComboActivated(int index)
{
    if (!engine())
        return;
    const QVariant data = mAreaWidthCombo->itemData(index);
    if (data.isValid())
        setAreaWidthChannel(data.toInt());
}

// Runs on each change of the check box, by code as well as by the user, and begins by clearing the
// events. Code that merely shows a state must therefore block the box's signals, or it would
// discard them.
void TAcqMiscControls::slotAreaModeStateChanged(int state)
{
    if (!mAcqManager)
        return;
    mAcqManager->slotClearEvents();
    if (!engine())
        return;
    const bool on = state == Qt::Checked;
    if (CZarvoEventDetection* events = detection())
        events->EnableAreaParameters(on);
    // The engine is switched first and the manager second, before the live run is shown, so that
    // the display comes after both know the new mode.
    mAcqManager->setAreaModeEnabled(on);
    mAcqManager->showLiveRun();
}

// Keeps the run's time scale and the range of its "Time" parameter equal. A run without that
// parameter gets the scale alone.
void TAcqMiscControls::applyTimeScale(TRunItem* run, int value)
{
    run->setTimeScale(value);
    const int time = run->parameterIndex(QStringLiteral("Time"));
    if (time >= 0)
        run->setParameterRange(time, value);
}

void TAcqMiscControls::slotTimeSliderMoved(int value)
{
    // setText() does not send editingFinished(), so the edit does not call back into the slider.
    mTimeEdit->setText(QString::number(value));
    if (TRunItem* run = mAcqManager ? currentRun() : nullptr)
        applyTimeScale(run, value);
}

void TAcqMiscControls::slotAreaSliderMoved(int value)
{
    mAreaEdit->setText(QString::number(value));
    // Unlike the time scale, which is stored in the selected run, the area and width scales go
    // straight to the engine's event detection.
    if (CZarvoEventDetection* events = detection())
        events->SetAreaScale(value);
}

void TAcqMiscControls::slotWidthSliderMoved(int value)
{
    mWidthEdit->setText(QString::number(value));
    if (CZarvoEventDetection* events = detection())
        events->SetWidthScale(value);
}

// Moves the slider and leaves the rest to its valueChanged() slot, so a typed value takes the same
// path as a dragged one. Text that is no number is ignored and the slider stays where it is.
void TAcqMiscControls::editToSlider(QLineEdit* edit, QSlider* slider)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok, 10);
    if (ok && value != slider->value())
        slider->setValue(value);
}

void TAcqMiscControls::slotTimeEditingFinished()
{
    editToSlider(mTimeEdit, mTimeSlider);
}

void TAcqMiscControls::slotAreaEditingFinished()
{
    editToSlider(mAreaEdit, mAreaSlider);
}

void TAcqMiscControls::slotWidthEditingFinished()
{
    editToSlider(mWidthEdit, mWidthSlider);
}

void TAcqMiscControls::setScaleQuietly(QLineEdit* edit, QSlider* slider, int value)
{
    // Without the blocker the slider's slot would write the shown value into the current run or
    // the engine. The edit is then filled here, because the slot that normally does it does not
    // run.
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
    edit->setText(QString::number(value));
}

// Speed 10 checks radio 0 and speed 2 radio 2; a speed missing from the table, such as 7, checks
// the medium radio. setChecked() sends no clicked(), so signalFlowRateChanged() is not sent.
void TAcqMiscControls::checkFlowRateOfSpeed(int speed)
{
    int index = kMediumFlowRate;
    for (int i = 0; i < int(std::size(kSpeedOfFlowRate)); ++i)
    {
        if (kSpeedOfFlowRate[i] == speed)
            index = i;
    }
    mFlowRateButtons[size_t(index)]->setChecked(true);
}

void TAcqMiscControls::slotCurrentGroupItemChanged(TGroupItem* newItem)
{
    // Stored before the run is looked up: for an item without a run, currentRun() then gives null
    // and the slider no longer changes the earlier run, while the controls go on showing its
    // values.
    mCurrentItem = newItem;
    TRunItem* run = newItem ? newItem->runItem() : nullptr;
    if (!run)
        return;

    {
        const QSignalBlocker blocker(mAreaWidthCombo);
        mAreaWidthCombo->clear();
        QStringList names;
        QList<int> channels;
        run->areaWidthChannels(names, channels);
        // Inserting at the front reverses the run's order; bringToFront() then moves the preferred
        // channels up. The loop ends with the shorter of the two lists, so each name has its
        // channel.
        for (int i = 0; i < names.size() && i < channels.size(); ++i)
            mAreaWidthCombo->insertItem(0, TAcqGainControls::listedChannelName(names.at(i)), channels.at(i));
        TAcqGainControls::bringToFront(mAreaWidthCombo, TAcqGainControls::preferredChannelNames());
        // findData() gives -1 for a channel that is not listed, and the first entry is selected
        // then.
        mAreaWidthCombo->setCurrentIndex(std::max(0, mAreaWidthCombo->findData(run->channelForAreaWidth())));
    }
    {
        // Without the blocker, selecting a run whose mode differs from the box would call
        // slotAreaModeStateChanged(), which clears the events and switches the engine.
        const QSignalBlocker blocker(mAreaModeCheck);
        mAreaModeCheck->setChecked(run->isAreaModeEnabled());
    }
    checkFlowRateOfSpeed(int(run->capillaryRunSpeed()));
    const int refresh = run->refreshRate();
    // A rate of 0 or one beyond the list leaves the checked radio as it is. No signal is sent, so
    // showing a run does not change the refresh rate in use.
    if (refresh >= 1 && refresh < int(mRefreshRateButtons.size()))
        mRefreshRateButtons[size_t(refresh)]->setChecked(true);

    const int time = run->timeScale();
    setScaleQuietly(mTimeEdit, mTimeSlider, time);
    const int timeParameter = run->parameterIndex(QStringLiteral("Time"));
    // setScaleQuietly() keeps applyTimeScale() from running, so the parameter's range is brought
    // in line with the run's scale here.
    if (timeParameter >= 0)
        run->setParameterRange(timeParameter, time);
    setScaleQuietly(mAreaEdit, mAreaSlider, run->areaScale());
    setScaleQuietly(mWidthEdit, mWidthSlider, run->widthScale());
}

void TAcqMiscControls::syncFromEngine()
{
    CZarvoAssayEngine* assay = engine();
    CZarvoEventDetection* events = detection();
    if (events)
    {
        const QSignalBlocker blocker(mAreaWidthCombo);
        // A channel that is not listed gives -1, which leaves the combo without a selection.
        mAreaWidthCombo->setCurrentIndex(mAreaWidthCombo->findData(events->GetChannelForAreaWidthCalc()));
    }
    if (events)
    {
        const QSignalBlocker blocker(mAreaModeCheck);
        mAreaModeCheck->setChecked(events->AreAreaParametersEnabled());
    }

    if (assay)
    {
        int speed = kMediumSpeed;
        // A result other than 0 counts as a failed read. The medium speed assumed then is in the
        // table, so the check below writes nothing to the engine.
        if (assay->GetCapillaryRunSpeed(speed) != 0)
            speed = kMediumSpeed;
        if (std::find(std::begin(kSpeedOfFlowRate), std::end(kSpeedOfFlowRate), speed) == std::end(kSpeedOfFlowRate))
        {
            // No radio stands for it: the engine goes back to the medium speed the panel shows.
            assay->SetCapillaryRunSpeed(kMediumSpeed);
            speed = kMediumSpeed;
        }
        checkFlowRateOfSpeed(speed);
    }
    if (mAcqManager)
        selectRefreshRate(mAcqManager->refreshRate());

    // Without an active repository the time scale shown so far stays.
    if (CZarvoEventRepository* repository = assay ? assay->GetActiveEventRepository() : nullptr)
        setScaleQuietly(mTimeEdit, mTimeSlider, repository->GetTimeScale());
    if (events)
    {
        setScaleQuietly(mAreaEdit, mAreaSlider, events->GetAreaScale());
        setScaleQuietly(mWidthEdit, mWidthSlider, events->GetWidthScale());
    }
}

// A control is usable only if the panel is unlocked and the user's rights allow it. The refresh
// rate follows the lock alone, and the area and width scales share the area/width right. The
// rights are read on each call, so a change of user shows after the next one.
void TAcqMiscControls::setControlsLocked(bool locked)
{
    const bool flow = locked || restricted(TConstants::kDisableMiscControlsFlowRateChange);
    const bool areaMode = locked || restricted(TConstants::kDisableMiscControlsAreaModeChange);
    const bool areaWidth = locked || restricted(TConstants::kDisableMiscControlsAreaWidthChange);
    for (QRadioButton* radio : mFlowRateButtons)
        radio->setEnabled(!flow);
    for (QRadioButton* radio : mRefreshRateButtons)
        radio->setEnabled(!locked);
    mCountGateChannelCombo->setEnabled(!locked);
    mAreaModeCheck->setEnabled(!areaMode);
    mAreaWidthCombo->setEnabled(!areaWidth);
    // Read-only rather than disabled: the text can still be selected and copied.
    mAreaEdit->setReadOnly(areaWidth);
    mWidthEdit->setReadOnly(areaWidth);
    mAreaSlider->setEnabled(!areaWidth);
    mWidthSlider->setEnabled(!areaWidth);
}

void TAcqMiscControls::showEvent(QShowEvent* event)
{
    TFloatingPanel::showEvent(event);
    CZarvoEventDetection* events = detection();
    if (!engine() || !events)
        return;
    TRunItem* run = currentRun();
    // The selected run's channel comes before the engine's. setCurrentIndex() does not send
    // activated(), so showing the panel does not set the channel in the engine.
    const int channel = run ? run->channelForAreaWidth() : events->GetChannelForAreaWidthCalc();
    mAreaWidthCombo->setCurrentIndex(mAreaWidthCombo->findData(channel));
}
