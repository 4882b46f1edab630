/*
 * Edits a worklist: which wells and tubes are acquired, the settings of each sample and those of
 * the whole run. mWorklist holds the data, while mTrayView holds the selection and the ordered
 * lists of marked positions, so a mark lives in two places that must change together. A selection
 * fills the fields through slotUpdateWellFields, and leaving a field writes it back to the
 * selected marked samples. After the worklist is replaced, slotUpdateUI shows it anew with the
 * widgets' signals blocked, because their slots would write into it. Many slots set mUnsaved, so
 * code that loads or resets clears it last.
 */
#include "worklist/TTrovlaneDialog.h"

#include "acq/TAcqManager.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "acq/TTrayView.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{
// Tube 10 takes the cleaning fluid and tubes 11 to 16 are the special positions: none holds a sample.
const QList<int> kUnselectableTubes = {10, 11, 12, 13, 14, 15, 16};
// The washing-tube choices and the codes the worklist keeps for them.
const int kWashingTubeCodes[] = {0, 3, 4, 6, 9, 10, 15, 100};

// The height follows the shape of the model: 8 rows by 12 columns give 400 * 8 / 12 = 266 pixels
// for a width of 400. qMax keeps a model without columns from causing a division by zero.
void setMinimumTableSize(QTableView* view)
{
    const QAbstractItemModel* model = view->model();
    view->setMinimumSize(400, 400 * model->rowCount() / qMax(1, model->columnCount()));
}

// Gives the widget its object name and a fixed place, and returns the same pointer with its own
// type so that calls can be nested. The name also serves findChild, which is how buildForm gets at
// lbSID.
template <typename Widget>
Widget* place(Widget* widget, const char* name, int x, int y, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* widget = place(new QLabel(text, parent), name, x, y, width, height);
    widget->setAlignment(alignment);
    return widget;
}

// In buildForm the boxes are filled before connectForm runs, so the change from no entry to the
// first one reaches no slot.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int width, int height)
{
    auto* box = place(new QComboBox(parent), name, x, y, width, height);
    box->addItems(items);
    return box;
}

// Matches the entries of mMixSpeed: 0 is the first, 1 the second, and any other value reads as the
// third.
QString speedName(int speed)
{
    return speed == 0 ? QObject::tr("Low") : speed == 1 ? QObject::tr("Medium") : QObject::tr("High");
}

// The general format with six significant digits.
QString number6(double value)
{
    // Six digits hide the rounding of a value that went through float: 0.1 reads "0.1", not
    // 0.100000001.
    return QString::number(value, 'g', 6);
}
} // namespace

// Refuses a number outside the range while it is typed, where the base class may still accept it
// as unfinished: with 0 to 600, "601" cannot be entered. Text that does not parse, the empty text
// included, counts as 0 here, so the range has to contain 0 or the field could not be emptied. The
// dialog therefore uses ranges that start at 0, and its exit slots apply the real minimum.
QValidator::State TTrovlaneIntValidator::validate(QString& input, int& position) const
{
    bool ok = false;
    int value = input.toInt(&ok, 10);
    if (!ok)
        value = 0;
    if (value < bottom() || value > top() || input.contains(u'+'))
        return Invalid;
    return QIntValidator::validate(input, position);
}

QValidator::State TTrovlaneDoubleValidator::validate(QString& input, int& position) const
{
    bool ok = false;
    double value = input.toDouble(&ok);
    if (!ok)
        value = 0.0;
    if (value < bottom() || value > top() || input.contains(u'+'))
        return Invalid;
    return QDoubleValidator::validate(input, position);
}

// The order matters. buildForm creates mTrayWidget and the fields, the tray view must exist before
// the worklist can ask for its tube capacity, and both must exist before connectForm, which
// connects the tray's signals and already triggers a slot that writes to the worklist. The first
// display follows when all connections stand.
TTrovlaneDialog::TTrovlaneDialog(QWidget* parent, TAcqManager* acqManager)
    : QDialog(parent), mAcqManager(acqManager)
{
    buildForm();
    setWindowTitle(tr("WorkList Editor"));
    setSizeGripEnabled(false);
    // The size is the one set by buildForm; fitToScreen may replace it with a smaller fixed size
    // at the end.
    setFixedSize(size());

    mTrayView = new TTrayView(this);
    setMinimumTableSize(mTrayView->plateView());
    setMinimumTableSize(mTrayView->tubeView());

    mWorklist = std::make_unique<TTrovlaneWorklist>();
    // The rack size comes from the tube view, so the worklist has an entry for each tube the view
    // can show. slotReset repeats this call for its new worklist.
    mWorklist->newTray(0, mTrayView->tubeView()->tubeCapacity());

    auto* trayLayout = new QVBoxLayout(mTrayWidget);
    trayLayout->setContentsMargins(0, 0, 0, 0);
    trayLayout->addWidget(mTrayView, 0, Qt::AlignHCenter);
    trayLayout->addStretch();

    // markForAcquisition asks the view for this list again and refuses a tube that is on it.
    mTrayView->setUnselectableTubes(kUnselectableTubes);
    mTrayView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTrayView->setSelectionBehavior(QAbstractItemView::SelectItems);
    mTrayView->setContextMenuEnabled(true);

    for (QHeaderView* header :
         {mTrayView->plateView()->verticalHeader(), mTrayView->plateView()->horizontalHeader()})
    {
        QFont font = header->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() + 1.0);
        header->setFont(font);
    }
    QFont tubeFont = mTrayView->tubeView()->font();
    tubeFont.setBold(true);
    mTrayView->tubeView()->setFont(tubeFont);
    QFont plain = mQCFreq->font();
    plain.setBold(false);
    for (QWidget* widget : std::initializer_list<QWidget*>{mQCFreq, mClean, mMixSpeed, mMixTime, mReplicate,
                                                           mWash, lbmix, mSampleID, mTime, mEvents, mDilution,
                                                           mVolume, mConc, grOrder})
        widget->setFont(plain);

    connectForm();
    // Close is the default button at first, so that Return does not start anything; updateButtons
    // moves the default to Run Worklist once that button is enabled.
    for (QAbstractButton* button : buttonBox->buttons())
        if (buttonBox->standardButton(button) == QDialogButtonBox::Close)
            static_cast<QPushButton*>(button)->setDefault(true);
    mTrayView->plateView()->setToolTip(QString());
    mTrayView->tubeView()->setToolTip(QString());

    mSampleID->setMaxLength(40);
    mEvents->setValidator(new TTrovlaneIntValidator(0, 2000000, mEvents));
    mTime->setValidator(new TTrovlaneIntValidator(0, 600, mTime));
    auto* dilution = new TTrovlaneDoubleValidator(0.0, 100000.0, 2, mDilution);
    auto* volume = new TTrovlaneDoubleValidator(0.0, 10000000.0, 2, mVolume);
    for (QDoubleValidator* validator : {dilution, volume})
    {
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
    }
    mDilution->setValidator(dilution);
    mDilution->setMaxLength(8);
    mVolume->setValidator(volume);
    mVolume->setMaxLength(10);
    mConc->setValidator(new TTrovlaneIntValidator(0, 9999, mConc));
    capFile->hide();
    // The third state shows a selection whose samples differ in this setting.
    mAutoSave->setTristate(true);
    for (QComboBox* box : {mReplicate, mMixSpeed, mMixTime})
    {
        // A box must be editable for setEditText to blank it, which is how a mixed selection is
        // shown. The read-only line edit keeps the user from typing into it.
        box->setEditable(true);
        box->lineEdit()->setReadOnly(true);
    }

    // Fills the form from the new worklist and sets the frequency list to match the clean type.
    slotUpdateUI();
    loadZarvoLinkFields();
    mSampleID->setFocusPolicy(Qt::StrongFocus);
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());

    mAllowApendFCS->hide();
    // One or two digits: the exit correction brings the number within the plate or rack.
    mAdjustSettingsWell->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-HTa-ht][0-9]{1,2}")),
                                        mAdjustSettingsWell));
    mClogAction->setEnabled(false);
    gbZarvoLink->hide();
    mParkingLocation->setEnabled(false);
    mParkingTube->setEnabled(false);
    // Filling mParkingTube in connectForm has already run slotParkingTubeChange, which stored tube
    // 1 because the box was still enabled. The parking state is put back to none here.
    mWorklist->parkCapillary = false;
    mWorklist->parkingTube = 0;
    // The slots that ran during construction count as edits, so the flag is cleared after all of
    // them.
    mUnsaved = false;
    // Comes last, because it moves the finished widgets into another parent and needs their final
    // geometry and visibility.
    fitToScreen();
}

void TTrovlaneDialog::fitToScreen()
{
    // A screen smaller than the form with its frame (a 1024 x 768 one) gets the form in a scroll area, as
    // large as the screen lets the dialog be: its buttons stay reachable.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // An available area of 1024 x 768 leaves 1006 x 729 for the dialog. The form of 1055 x 732
    // exceeds both, so it would be scrolled.
    const QRect room = screen->availableGeometry().adjusted(9, 30, -9, -9);
    const QSize form = size();
    if (form.width() <= room.width() && form.height() <= room.height())
        return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("TrovlaneForm"));
    // A copy: each move takes the widget out of the dialog's own list.
    const QObjectList children = this->children();
    for (QObject* child : children)
    {
        auto* widget = qobject_cast<QWidget*>(child);
        // Objects that are not widgets, such as the button group, stay with the dialog, and so do
        // windows of their own.
        if (!widget || widget->isWindow())
            continue;
        // Geometry and visibility are read before setParent, which moves the widget to the corner
        // of its new parent and hides it.
        const QRect at = widget->geometry();
        const bool hidden = widget->isHidden();
        widget->setParent(content);
        widget->setGeometry(at);
        widget->setHidden(hidden);
    }
    // The content keeps the full form size, and the scroll area shows a part of it.
    content->setFixedSize(form);
    // Created after the loop, so that it is not itself among the children moved into the content.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SATrovlaneForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // boundedTo takes the smaller value of each dimension, so a form that is too wide but not too
    // high keeps its height.
    setFixedSize(form.boundedTo(room.size()));
    scroll->setGeometry(rect());
}

TTrovlaneDialog::~TTrovlaneDialog()
{
    // Child widgets are otherwise deleted by the QWidget destructor, after this class's members
    // are gone. Deleting the tray view here ends it while the worklist and the slots it is
    // connected to still exist.
    delete mTrayView;
    mTrayView = nullptr;
}

// Creates the widgets at fixed positions and connects nothing. Several object names are used as
// lookup keys or written into the tab order below, so a renamed or moved widget has to be followed
// there.
void TTrovlaneDialog::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TrovlaneDialog"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    resize(1055, 732);
    QFont font = this->font();
    font.setPointSize(8);
    font.setKerning(true);
    // Set before any child exists; the children take their font from the dialog unless they get
    // one of their own.
    setFont(font);

    capFile = label(this, "capFile", tr("File name:"), 11, 12, 71, 16);
    mFileName = label(this, "mFileName", QString(), 47, 12, 971, 16);

    group = place(new QGroupBox(tr("General"), this), "group", 30, 35, 360, 235);
    mMixing = place(new QCheckBox(tr("Mixing Required"), group), "mMixing", 12, 20, 160, 20);
    mMixing->setChecked(true);
    grOrder = place(new QGroupBox(group), "grOrder", 10, 44, 165, 72);
    label(grOrder, "lbAcq", tr("Acquisition Order"), 8, 4, 150, 18);
    mByRow = place(new QRadioButton(tr("By Row"), grOrder), "mByRow", 12, 24, 140, 20);
    mByRow->setChecked(true);
    mByCol = place(new QRadioButton(tr("By Column"), grOrder), "mByCol", 12, 46, 140, 20);
    // Both radio buttons belong to this group, so checking one unchecks the other, and the toggled
    // signal of mByRow alone tells the order.
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->addButton(mByRow);
    buttonGroup->addButton(mByCol);
    groupMix = place(new QGroupBox(group), "groupMix", 183, 44, 167, 72);
    lbmix = label(groupMix, "lbmix", tr("Before each sample wash"), 6, 4, 158, 18);
    mWash = combo(groupMix, "mWash", {tr("Only Capillary"), tr("Capillary and Mixer"), tr("None")}, 6, 30, 155,
                  24);
    QFont small = mWash->font();
    small.setPointSize(8);
    mWash->setFont(small);
    label(group, "lbClean", tr("Cleaning Option:"), 12, 124, 120, 22);
    mClean = combo(group, "mClean", {tr("Clean & Rinse"), tr("Quick Clean")}, 140, 124, 210, 24);
    label(group, "lbQCF", tr("Do Clean:"), 12, 152, 120, 22);
    // The list starts with all four entries; slotCleanTypeChange and slotUpdateUI take out the one
    // for 12 samples while the first clean type is chosen.
    mQCFreq = combo(group, "mQCFreq",
                    {tr("Once at the end of plate."), tr("Every 48 samples."), tr("Every 24 samples."),
                     tr("Every 12 samples.")},
                    140, 152, 210, 24);
    QLabel* lbConc = label(group, "lbConc", tr("High Conc. Warning Limit (cells/\u00b5L)"), 12, 180, 225, 22);
    lbConc->setTextInteractionFlags(Qt::NoTextInteraction);
    mConc = place(new QLineEdit(group), "mConc", 240, 180, 110, 22);
    mParking = place(new QCheckBox(tr("Park Capillary in"), group), "mParking", 12, 207, 130, 22);
    mParkingTube = place(new QComboBox(group), "mParkingTube", 140, 207, 80, 24);

    groupWell = place(new QGroupBox(tr("Sample Specific"), this), "groupWell", 30, 277, 360, 255);
    cbAcquire = place(new QCheckBox(tr("Acquire this sample"), groupWell), "cbAcquire", 12, 16, 200, 20);
    grSample = place(new QWidget(groupWell), "grSample", 10, 36, 321, 220);
    // Makes one line of the sample form: a right-aligned caption and its field at the same height.
    // It returns the field, so a caption that is needed later has to be looked up by name.
    const auto row = [this](const char* labelName, const QString& text, const char* fieldName, int y)
    {
        label(grSample, labelName, text, 0, y, 120, 22, Qt::AlignRight | Qt::AlignVCenter);
        return place(new QLineEdit(grSample), fieldName, 130, y, 130, 22);
    };
    mSampleID = row("lbSID", tr("Sample ID"), "mSampleID", 2);
    lbSID = grSample->findChild<QLabel*>(QStringLiteral("lbSID"));
    mEvents = row("lbEvents", tr("Events to Acquire"), "mEvents", 30);
    mTime = row("lbTime", tr("Time to Acquire"), "mTime", 58);
    label(grSample, "lbVolUnit", tr("sec"), 266, 58, 40, 22);
    mDilution = row("lbDF", tr("Dilution factor"), "mDilution", 86);
    mVolume = row("lbVol", tr("Original Volume"), "mVolume", 114);
    label(grSample, "lbTimeUnit", tr("mL"), 266, 114, 40, 22);
    mAutoSave = place(new QCheckBox(tr("Autosave FCS 2.0"), grSample), "mAutoSave", 10, 144, 150, 22);
    QFont bold = mAutoSave->font();
    bold.setBold(true);
    bold.setPointSize(8);
    mAutoSave->setFont(bold);
    label(grSample, "lbRep", tr("Replicate"), 170, 144, 60, 22, Qt::AlignRight | Qt::AlignVCenter);
    // The entry index is one less than the number of replicates: "No" is 1 replicate at index 0,
    // and "8" is at index 7.
    mReplicate = combo(grSample, "mReplicate", {tr("No"), "2", "3", "4", "5", "6", "7", "8"}, 236, 143, 70, 24);
    mixBox = place(new QWidget(grSample), "mixBox", 2, 174, 320, 40);
    label(mixBox, "lbMixSample", tr("Mix sample for"), 0, 9, 92, 22);
    // The entry index, not the number of seconds, is what a sample keeps: "3" is stored as 2.
    mMixTime = combo(mixBox, "mMixTime", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 94, 8, 50, 24);
    label(mixBox, "lbSec", tr("sec  at"), 148, 9, 44, 22);
    mMixSpeed = combo(mixBox, "mMixSpeed", {tr("Low"), tr("Medium"), tr("High")}, 192, 8, 84, 24);
    label(mixBox, "lbRpm", tr("rpm"), 280, 9, 30, 22);

    mTrayWidget = place(new QWidget(this), "mTrayWidget", 430, 39, 431, 501);
    buttonBox = place(new QDialogButtonBox(Qt::Vertical, this), "buttonBox", 886, 185, 141, 231);
    buttonBox->setStandardButtons(QDialogButtonBox::Reset | QDialogButtonBox::Close);

    mIsZarvoLink = place(new QCheckBox(tr("ZarvoLink"), this), "mIsZarvoLink", 30, 535, 121, 19);
    QFont linkFont = mIsZarvoLink->font();
    linkFont.setBold(true);
    mIsZarvoLink->setFont(linkFont);
    gbZarvoLink = place(new QGroupBox(this), "gbZarvoLink", 30, 555, 830, 160);
    label(gbZarvoLink, "label", tr("Settings File Name"), 10, 8, 200, 18);
    mSettingsFile = place(new QLineEdit(gbZarvoLink), "mSettingsFile", 10, 28, 270, 22);
    mBrowse = place(new QPushButton(tr("Browse"), gbZarvoLink), "mBrowse", 286, 27, 80, 24);
    mEnableClogDetection =
        place(new QCheckBox(tr("Automatic Clog Detection"), gbZarvoLink), "mEnableClogDetection", 10, 60, 220, 20);
    label(gbZarvoLink, "label_2", tr("Clog Threshold (cells/\u00b5L)"), 10, 88, 170, 22);
    mClogThreshold = place(new QLineEdit(gbZarvoLink), "mClogThreshold", 185, 88, 90, 22);
    label(gbZarvoLink, "label_3", tr("Action after Clog"), 10, 118, 170, 22);
    mClogAction = place(new QComboBox(gbZarvoLink), "mClogAction", 185, 117, 120, 24);
    auto* groupBox2 = place(new QGroupBox(tr("Select Well/Tube for"), gbZarvoLink), "groupBox_2", 381, 9, 280, 143);
    label(groupBox2, "label_4", tr("Adjust Settings"), 8, 22, 120, 22);
    label(groupBox2, "label_5", tr("Backflush"), 8, 50, 120, 22);
    label(groupBox2, "label_6", tr("Quick Clean"), 8, 78, 120, 22);
    label(groupBox2, "labelWashing", tr("Washing Capillary\n& Mixer"), 8, 102, 120, 34);
    auto* layoutWidget = place(new QWidget(groupBox2), "layoutWidget", 140, 20, 132, 116);
    auto* vertical = new QVBoxLayout(layoutWidget);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setContentsMargins(0, 0, 0, 0);
    mAdjustSettingsWell = new QLineEdit(layoutWidget);
    mAdjustSettingsWell->setObjectName(QStringLiteral("mAdjustSettingsWell"));
    mBackflushWell = new QLineEdit(layoutWidget);
    mBackflushWell->setObjectName(QStringLiteral("mBackflushWell"));
    mQuickCleanWell = new QLineEdit(layoutWidget);
    mQuickCleanWell->setObjectName(QStringLiteral("mQuickCleanWell"));
    mWashingTubes = new QComboBox(layoutWidget);
    mWashingTubes->setObjectName(QStringLiteral("mWashingTubes"));
    mWashingTubes->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{mAdjustSettingsWell, mBackflushWell, mQuickCleanWell, mWashingTubes})
        vertical->addWidget(widget);
    mAllowApendFCS = place(new QCheckBox(tr("Append to FCS"), gbZarvoLink), "mAllowApendFCS", 675, 18, 145, 20);
    mRunCleanShutdown =
        place(new QCheckBox(tr("Clean && Shutdown"), gbZarvoLink), "mRunCleanShutdown", 675, 44, 145, 20);
    label(gbZarvoLink, "label_8", tr("Park Capillary in"), 675, 76, 145, 18);
    // The first entry is tube 5, so an index and its tube number differ by 5; loadZarvoLinkFields
    // and storeZarvoLinkFields convert between them.
    mParkingLocation =
        combo(gbZarvoLink, "mParkingLocation", {"T05", "T06", "T07", "T08", "T09"}, 675, 96, 90, 24);

    // Qt chains the tab order pair by pair, so each call needs the widget that the call before it
    // ended with.
    setTabOrder(cbAcquire, mSampleID);
    QWidget* previous = mSampleID;
    for (QWidget* next : std::initializer_list<QWidget*>{mEvents, mTime, mDilution, mVolume, mAutoSave, mReplicate,
                                                         mMixTime, mMixSpeed, mClean, mQCFreq, mConc, mMixing,
                                                         mByRow, mByCol})
    {
        setTabOrder(previous, next);
        previous = next;
    }

    mMixSpeed->setCurrentIndex(2);
    mMixTime->setCurrentIndex(2);
}

void TTrovlaneDialog::connectForm()
{
    // Connected to clicked, not toggled: slotUpdateWellFields sets this box for each selection,
    // and that must not mark or unmark anything.
    connect(cbAcquire, &QCheckBox::clicked, this, &TTrovlaneDialog::slotAcquireClicked);
    connect(mTrayView, &TTrayView::signalAcquireClicked, this, &TTrovlaneDialog::slotContextAcquireClicked);
    connect(mTrayView, &TTrayView::signalShowWellParams, this, &TTrovlaneDialog::slotUpdateWellFields);
    // A line edit reports when editing ends, so a half-typed number is not stored. Setting its
    // text from code does not emit this signal, which is why the line edits need no signal
    // blocker.
    connect(mSampleID, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotSampleIdExit);
    connect(mEvents, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotEventsExit);
    connect(mTime, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotTimeExit);
    connect(mDilution, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotDilutionExit);
    connect(mVolume, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotVolumeExit);
    // A combo box reports each change of index, also one made by code. Code that just shows a
    // value has to block the box.
    connect(mMixSpeed, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotMixSpeedExit);
    connect(mMixTime, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotMixTimeExit);
    connect(mReplicate, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotReplicateExit);
    connect(mAutoSave, &QCheckBox::toggled, this, &TTrovlaneDialog::slotAutoSaveChange);
    connect(mConc, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotConcExit);
    connect(mByRow, &QRadioButton::toggled, this, &TTrovlaneDialog::slotAcqOrderChange);
    connect(mMixing, &QCheckBox::toggled, this, &TTrovlaneDialog::slotDoMixChange);
    connect(mQCFreq, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotQuickCleanFreqChange);
    connect(mClean, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotCleanTypeChange);
    connect(mWash, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotWashTypeChange);
    connect(mParking, &QCheckBox::toggled, this, &TTrovlaneDialog::slotDoParking);
    connect(mParkingTube, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotParkingTubeChange);

    // The button box's accepted signal is not connected here, so the accept role does not close
    // the dialog; each button has its own slot.
    btOpen = buttonBox->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    btSave = buttonBox->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExport = buttonBox->addButton(tr("Export CSV"), QDialogButtonBox::AcceptRole);
    btExport->setObjectName(QStringLiteral("btExport"));
    btRunWorklist = buttonBox->addButton(tr("Run Worklist"), QDialogButtonBox::AcceptRole);
    btRunWorklist->setObjectName(QStringLiteral("btRunWorklist"));
    mResetButton = buttonBox->button(QDialogButtonBox::Reset);
    connect(btOpen, &QPushButton::clicked, this, &TTrovlaneDialog::slotOpenFile);
    connect(btSave, &QPushButton::clicked, this, &TTrovlaneDialog::slotSaveFile);
    connect(btExport, &QPushButton::clicked, this, &TTrovlaneDialog::slotExportCSV);
    connect(mTrayView, &TTrayView::signalExportCSV, this, &TTrovlaneDialog::slotExportCSV);
    connect(mResetButton, &QPushButton::clicked, this, &TTrovlaneDialog::slotReset);
    connect(btRunWorklist, &QPushButton::clicked, this, &TTrovlaneDialog::slotRunLoaded);
    connect(buttonBox->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::close);
    connect(mTrayView, &TTrayView::signalContextMenuEvent, this, &TTrovlaneDialog::slotSetMenuText);
    for (TTrovlaneTableView* view : {static_cast<TTrovlaneTableView*>(mTrayView->plateView()),
                                     static_cast<TTrovlaneTableView*>(mTrayView->tubeView())})
    {
        connect(view, &TTrovlaneTableView::signalToolTipInfo, this, &TTrovlaneDialog::slotToolTipInfo);
        connect(view, &QAbstractItemView::clicked, this, &TTrovlaneDialog::slotWellClicked);
    }
    connect(mTrayView, &TTrayView::signalSortAcqList, this, &TTrovlaneDialog::slotSortAcqList);
    connect(mTrayView->plateView(), &TTrovlaneTableView::itemClicked, this, &TTrovlaneDialog::slotPlateClicked);
    connect(mTrayView->tubeView(), &TTrovlaneTableView::itemClicked, this, &TTrovlaneDialog::slotTubeClicked);

    // The entries must stay in the order of kWashingTubeCodes, since slotWashTubesChange uses the
    // index to find the code: "T04 & T06" is index 3 and has code 6. They are added before the box
    // is connected, so the worklist keeps its code.
    mWashingTubes->addItems({tr("Default Tubes"), tr("T01 & T03"), tr("T02 & T04"), tr("T04 & T06"),
                             tr("T07 & T09"), tr("T08 & T10"), tr("w2  &  w5"), tr("Auto Selection")});
    // The stored action is the entry index plus 1, because 0 stands for clog detection switched
    // off.
    mClogAction->addItems({tr("Backflush"), tr("QuickClean"), tr("Abort")});
    // The box is already connected, so the first entry makes index 0 current and calls
    // slotParkingTubeChange; the worklist must exist by now. Tube 1 is shown as "T01".
    for (int tube = 1; tube <= 9; ++tube)
        mParkingTube->addItem(QStringLiteral("T%1").arg(tube, 2, 10, QLatin1Char('0')));
    connect(mIsZarvoLink, &QCheckBox::clicked, this, &TTrovlaneDialog::slotZarvoLinkClicked);
    connect(mBrowse, &QPushButton::clicked, this, &TTrovlaneDialog::slotSettingBrowseClicked);
    connect(mEnableClogDetection, &QCheckBox::clicked, this, &TTrovlaneDialog::slotEnableClogDetection);
    connect(mAdjustSettingsWell, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotAdjustSettingsWellExit);
    connect(mBackflushWell, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotBackflushWellExit);
    connect(mQuickCleanWell, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotQuickCleanWellExit);
    connect(mClogThreshold, &QLineEdit::editingFinished, this, &TTrovlaneDialog::slotClogThresoldExit);
    connect(mWashingTubes, &QComboBox::currentIndexChanged, this, &TTrovlaneDialog::slotWashTubesChange);
    connect(mRunCleanShutdown, &QCheckBox::toggled, this, &TTrovlaneDialog::slotDoCleanZarvoLink);
}

// Without an acquisition manager nothing can be running, so the editor stays usable.
bool TTrovlaneDialog::protocolRunning() const
{
    return mAcqManager && mAcqManager->isProtocolRunning();
}

// Locks what would change the worklist while it is being run, but leaves the tray visible and
// selectable. slotUpdateWellFields opens most of these widgets again at the next selection after
// the run.
void TTrovlaneDialog::disableForProtocol()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{group, grSample, cbAcquire, btSave, btOpen,
                                                           btRunWorklist, btExport, mResetButton})
        widget->setEnabled(false);
    mTrayView->setContextMenuEnabled(false);
}

// ---------------------------------------------------------------------------------------------------
// Showing, preferences and what the acquisition manager reads.

void TTrovlaneDialog::toggleVisible()
{
    if (isVisible())
    {
        hide();
    }
    else
    {
        show();
        activateWindow();
        raise();
        // Adjusts the frequency list to the clean type, as a change in the box would do.
        slotCleanTypeChange(mClean->currentIndex());
    }
    // Read when the dialog is toggled and kept for updateButtons, which does not ask the manager
    // for it again. slotRunLoaded does ask, since the run controls may have changed since.
    mRunControlsVisible = mAcqManager && mAcqManager->isRunControlsVisible();
    if (!protocolRunning())
        updateButtons();
    else
        disableForProtocol();
}

void TTrovlaneDialog::writeSettings(QSettings* settings)
{
    settings->setValue(QStringLiteral("QCOption"), mQCFreq->currentIndex());
    settings->setValue(QStringLiteral("CleanOption"), mClean->currentIndex());
    settings->setValue(QStringLiteral("WashOption"), mWash->currentIndex());
    settings->setValue(QStringLiteral("TrovlaneLastDir"), mLastDir);
}

// The bounds protect against stored indexes that the boxes do not have. The clean type is set
// before the frequency because it decides how many frequencies there are: a stored QCOption of 3
// stays 3 with the second clean type and becomes 2 with the first.
void TTrovlaneDialog::readSettings(QSettings* settings)
{
    mLastDir = settings->value(QStringLiteral("TrovlaneLastDir")).toString();
    if (mLastDir.isEmpty())
        mLastDir = documentsDir().absolutePath();
    mClean->setCurrentIndex(qBound(0, settings->value(QStringLiteral("CleanOption"), 0).toInt(), 1));
    mWash->setCurrentIndex(qBound(0, settings->value(QStringLiteral("WashOption"), 1).toInt(), 2));
    // Called directly because setCurrentIndex emits nothing when the stored index is already the
    // current one.
    slotCleanTypeChange(mClean->currentIndex());
    mQCFreq->setCurrentIndex(
        qBound(0, settings->value(QStringLiteral("QCOption"), 0).toInt(), mQCFreq->count() - 1));
    mUnsaved = false;
}

void TTrovlaneDialog::setCurrentFileName(const QString& name)
{
    mCurrentFile = name;
    mFileName->setText(name);
}

QModelIndexList TTrovlaneDialog::plateAcquisitionIndexes() const
{
    return mTrayView->plateView()->acquisitionList();
}

// Tubes are numbered from 1 here. In the worklist the same tube has row -1 and a column counted
// from 0, so tube 5 is row -1, column 4.
QList<int> TTrovlaneDialog::tubeAcquisitionNumbers() const
{
    QList<int> tubes;
    for (const QModelIndex& index : mTrayView->tubeView()->acquisitionList())
        tubes.append(mTrayView->tubeNumber(index.row(), index.column()));
    return tubes;
}

// ---------------------------------------------------------------------------------------------------
// Marks and the acquisition lists.

bool TTrovlaneDialog::markForAcquisition(const TWellLocation& location, bool mark)
{
    const int row = location.row();
    const int column = location.column();
    TSampleContainer* position = mWorklist->sample(row, column);
    const bool tube = row < 0;
    // The index stays invalid for a reserved tube and for a well outside the plate. Such a
    // location is refused below, before anything has changed.
    QModelIndex index;
    if (tube && !mTrayView->unselectableTubes().contains(column + 1))
        index = mTrayView->tubeIndex(column + 1);
    else if (!tube && mTrayView->plateModel()->hasCell(row, column))
        index = mTrayView->plateModel()->index(row, column);
    if (!position || !index.isValid())
        return false;
    // The warning does not stop the marking; the user may move the parking position later.
    if (mark && tube)
        warnIfParkingTube(column + 1);
    position->acquire = mark;
    TTrovlaneTableView* view = tube ? static_cast<TTrovlaneTableView*>(mTrayView->tubeView())
                                    : static_cast<TTrovlaneTableView*>(mTrayView->plateView());
    // Works on a copy of the list, which outlives the clearing below. The position is taken out
    // wherever it occurs and the rest is put back in order, so marking it twice still leaves one
    // entry, now at the end.
    QModelIndexList list = view->acquisitionList();
    TTrovlaneTableView::removeAllOccurrences(list, index);
    view->clearAcquisitionList();
    for (const QModelIndex& kept : list)
        view->appendToAcquisitionList(kept.row(), kept.column());
    if (mark)
        view->appendToAcquisitionList(index.row(), index.column());
    view->viewport()->update();
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());
    mUnsaved = true;
    updateButtons();
    return true;
}

// Builds the views' lists from the acquire flags in the worklist, which are the reference after a
// file is read or a reset. The old lists are emptied first, or positions would be listed twice.
void TTrovlaneDialog::refreshTray()
{
    mTrayView->clearAcquisitionLists();
    TTrovlaneTubeView* tubes = mTrayView->tubeView();
    // The tube index counts from 0 as the worklist does, while tubeIndex expects the number from
    // 1.
    for (int tube = 0; tube < 10; ++tube)
        if (const TSampleContainer* position = mWorklist->sample(-1, tube); position && position->acquire)
        {
            const QModelIndex index = mTrayView->tubeIndex(tube + 1);
            tubes->appendToAcquisitionList(index.row(), index.column());
        }
    tubes->viewport()->update();
    TTrovlanePlateView* plate = mTrayView->plateView();
    const TTrovlaneTrayModel* model = mTrayView->plateModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (const TSampleContainer* position = mWorklist->sample(row, column);
                position && position->acquire)
                plate->appendToAcquisitionList(row, column);
    // updateButtons relies on this count, so it is taken anew each time the lists are rebuilt.
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());
    plate->viewport()->update();
    mTrayView->clearSelection();
}

// Clears the flags in the worklist as well as the lists in the views. slotOpenFile calls it while
// the old worklist is still in place, so the loops match the plate that is shown.
void TTrovlaneDialog::clearAllMarks()
{
    const TTrovlaneTrayModel* model = mTrayView->plateModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            mWorklist->setAcquire(row, column, false);
    for (int tube = 0; tube < 10; ++tube)
        mWorklist->setAcquire(-1, tube, false);
    mTrayView->clearAcquisitionLists();
    mTrayView->clearSelection();
    mMarkedCount = 0;
}

void TTrovlaneDialog::updateButtons()
{
    const bool running = protocolRunning();
    const bool ready = mAcqManager && mAcqManager->isAcquisitionEnabled();
    const bool trayOut = mAcqManager && mAcqManager->isTrayEjected();
    // Run needs all conditions at once: an enabled acquisition, visible run controls, at least one
    // mark, no running protocol and a loaded tray. Without a manager the first of them is false.
    btRunWorklist->setEnabled(ready && mRunControlsVisible && mMarkedCount != 0 && !running && !trayOut);
    // Saving needs a marked position, while the CSV export works without one.
    btSave->setEnabled(!running && mMarkedCount != 0);
    btOpen->setEnabled(!running);
    btExport->setEnabled(!running);
    mResetButton->setEnabled(!running);
    if (btRunWorklist->isEnabled())
        btRunWorklist->setDefault(true);
}

// Does nothing unless parking is on and the tube is the chosen one, so callers can pass any tube
// number. The message is for information and changes neither the mark nor the parking tube.
void TTrovlaneDialog::warnIfParkingTube(int tube)
{
    if (!mWorklist->parkCapillary || tube != mWorklist->parkingTube)
        return;
    QWidget* owner = parentWidget();
    TMessageBox::warning(
        owner, owner ? owner->windowTitle() : QString(),
        tr("Warning: A tube designated as the Park Capillary position has also been designated as "
           "a sample to be acquired.  Please change the Park Capillary position if desired."));
}

// Applies the state of the box to the whole selection, in plate and rack. The worklist flags are
// written first, then each view marks its own selection, and the count is taken last for
// updateButtons.
void TTrovlaneDialog::slotAcquireClicked()
{
    const QModelIndexList plate = mTrayView->plateView()->selectionModel()->selectedIndexes();
    const QModelIndexList tubes = mTrayView->tubeView()->selectionModel()->selectedIndexes();
    if (plate.isEmpty() && tubes.isEmpty())
    {
        // A click with nothing selected has no target, so the tick is taken back.
        cbAcquire->setChecked(false);
        return;
    }
    const bool mark = cbAcquire->isChecked();
    for (const QModelIndex& index : plate)
        mWorklist->setAcquire(index.row(), index.column(), mark);
    for (const QModelIndex& index : tubes)
    {
        const int tube = mTrayView->tubeNumber(index.row(), index.column());
        if (mark && mParking->isChecked())
            warnIfParkingTube(tube);
        mWorklist->setAcquire(-1, tube - 1, mark);
    }
    for (TTrovlaneTableView* view : {static_cast<TTrovlaneTableView*>(mTrayView->plateView()),
                                     static_cast<TTrovlaneTableView*>(mTrayView->tubeView())})
    {
        // A view without a selection is passed over so that it does not take the focus. With both
        // selected, the tube view comes last and keeps it.
        if (view->selectionModel()->selectedIndexes().isEmpty())
            continue;
        view->markSelectionForAcquisition(mark);
        view->viewport()->update();
        view->setFocus();
    }
    mMarkedCount = int(mTrayView->acquisitionIndexes().size());
    // The sample fields can be edited just while the selection is marked.
    grSample->setEnabled(cbAcquire->isChecked());
    mUnsaved = true;
    updateButtons();
}

void TTrovlaneDialog::slotContextAcquireClicked()
{
    // toggle() does not emit clicked, which is the signal connected to the marking slot, so the
    // slot is called by hand.
    cbAcquire->toggle();
    slotAcquireClicked();
}

// ---------------------------------------------------------------------------------------------------
// The selection in the fields, and the fields into the selection.

void TTrovlaneDialog::slotUpdateWellFields()
{
    // The selection is read anew and may span plate and rack; a tube in it has a negative row.
    const QList<TWellLocation> selected = mTrayView->selectedLocations();
    cbAcquire->setEnabled(!selected.isEmpty());
    if (selected.isEmpty())
    {
        // With nothing selected the fields show the values of the first well, or those of a new
        // sample if the worklist has no such well. They are disabled, so this is display alone.
        const TSampleContainer* a01 = mWorklist->sample(0, 0);
        const TSampleContainer defaults;
        const TSampleContainer& shown = a01 ? *a01 : defaults;
        mEvents->setText(QString::number(shown.eventsToAcquire));
        mTime->setText(QString::number(shown.timeToAcquire));
        mDilution->setText(number6(shown.dilutionFactor));
        mVolume->setText(number6(shown.originalVolume));
        const QSignalBlocker speed(mMixSpeed);
        const QSignalBlocker time(mMixTime);
        const QSignalBlocker replicate(mReplicate);
        const QSignalBlocker autoSave(mAutoSave);
        mMixSpeed->setCurrentIndex(shown.mixSpeed);
        mMixTime->setCurrentIndex(shown.mixTime);
        // Three replicates are index 2. qMin keeps the index within the list when it has no entry
        // for the number.
        mReplicate->setCurrentIndex(qMin(shown.replicates - 1, mReplicate->count() - 1));
        mAutoSave->setCheckState(shown.autoSaveFCS ? Qt::Checked : Qt::Unchecked);
        grSample->setEnabled(false);
        if (protocolRunning())
            disableForProtocol();
        return;
    }

    bool allMarked = true;
    // The first sample found is the reference, and each flag stays true as long as the following
    // samples agree with it. A location unknown to the worklist is left out.
    const TSampleContainer* first = nullptr;
    bool sameId = true, sameEvents = true, sameTime = true, sameDilution = true, sameVolume = true;
    bool sameMixTime = true, sameMixSpeed = true, sameReplicates = true, sameAutoSave = true;
    for (const TWellLocation& location : selected)
    {
        const TSampleContainer* sample = mWorklist->sample(location.row(), location.column());
        if (!sample)
            continue;
        allMarked = allMarked && sample->acquire;
        if (!first)
        {
            first = sample;
            continue;
        }
        sameId = sameId && sample->sampleID == first->sampleID;
        sameEvents = sameEvents && sample->eventsToAcquire == first->eventsToAcquire;
        sameTime = sameTime && sample->timeToAcquire == first->timeToAcquire;
        sameDilution = sameDilution && sample->dilutionFactor == first->dilutionFactor;
        sameVolume = sameVolume && sample->originalVolume == first->originalVolume;
        sameMixTime = sameMixTime && sample->mixTime == first->mixTime;
        sameMixSpeed = sameMixSpeed && sample->mixSpeed == first->mixSpeed;
        sameReplicates = sameReplicates && sample->replicates == first->replicates;
        sameAutoSave = sameAutoSave && sample->autoSaveFCS == first->autoSaveFCS;
    }
    if (!first)
        return;
    // A setting in which the samples differ is shown as an empty field. For the validated number
    // fields, empty text is not acceptable input, so QLineEdit does not emit editingFinished for
    // it and the differing values are kept.
    mSampleID->setText(sameId ? first->sampleID : QString());
    mEvents->setText(sameEvents ? QString::number(first->eventsToAcquire) : QString());
    mTime->setText(sameTime ? QString::number(first->timeToAcquire) : QString());
    mDilution->setText(sameDilution ? number6(first->dilutionFactor) : QString());
    mVolume->setText(sameVolume ? number6(first->originalVolume) : QString());
    {
        // Blocked because the boxes' slots would write to the samples now selected. After a tube
        // with 12 replicates, removing the long entries for a well shifts the current index, and
        // slotReplicateExit would store that in the well.
        const QSignalBlocker speed(mMixSpeed);
        const QSignalBlocker time(mMixTime);
        const QSignalBlocker replicate(mReplicate);
        const QSignalBlocker autoSave(mAutoSave);
        if (selected.size() == 1)
        {
            mMixSpeed->setCurrentIndex(first->mixSpeed);
            mMixTime->setCurrentIndex(first->mixTime);
            mAutoSave->setCheckState(first->autoSaveFCS ? Qt::Checked : Qt::Unchecked);
            // A tube may be acquired up to 15 times, a well up to 8.
            for (int count = 9; count <= 15; ++count)
            {
                const QString text = QString::number(count);
                // Missing entries are added for a tube and existing ones removed for a well, so
                // repeated selections of the same kind leave the list as it is.
                if (selected.first().row() < 0)
                {
                    if (mReplicate->findText(text, Qt::MatchContains) < 0)
                        mReplicate->addItem(text);
                }
                else if (const int at = mReplicate->findText(text, Qt::MatchContains); at > 0)
                {
                    mReplicate->removeItem(at);
                }
            }
            mReplicate->setCurrentIndex(qMin(first->replicates - 1, mReplicate->count() - 1));
        }
        else
        {
            // Shows a common value by its index and a mixed one as blank text. setEditText changes
            // the line edit and not the current index.
            const auto show = [](QComboBox* box, bool same, int index)
            {
                if (same)
                    box->setCurrentIndex(qMin(index, box->count() - 1));
                else
                    box->setEditText(QString());
            };
            show(mReplicate, sameReplicates, first->replicates - 1);
            show(mMixSpeed, sameMixSpeed, first->mixSpeed);
            show(mMixTime, sameMixTime, first->mixTime);
            mAutoSave->setCheckState(!sameAutoSave        ? Qt::PartiallyChecked
                                     : first->autoSaveFCS ? Qt::Checked
                                                          : Qt::Unchecked);
        }
    }

    cbAcquire->setChecked(allMarked);
    // The values are shown during a run too, but the function ends before the code that would
    // enable the fields again.
    if (protocolRunning())
    {
        disableForProtocol();
        return;
    }
    group->setEnabled(true);
    grSample->setEnabled(true);
    cbAcquire->setEnabled(true);
    btOpen->setEnabled(true);
    btExport->setEnabled(true);
    mResetButton->setEnabled(true);
    updateButtons();
    mTrayView->setContextMenuEnabled(true);
    const bool several = selected.size() > 1;
    // A sample ID belongs to one position, so it can be edited for a single selection; the other
    // fields may be set for many samples at once.
    lbSID->setEnabled(!several);
    mSampleID->setEnabled(!several);
    cbAcquire->setChecked(allMarked);
    grSample->setEnabled(allMarked);
    // The focus goes to the sample ID with its text selected, so the next typed or scanned ID
    // replaces the old one.
    if (!several && allMarked)
    {
        mSampleID->setFocus();
        mSampleID->selectAll();
    }
}

// Unmarked positions are left out, so a field that is left while the selection is mixed changes
// the marked samples alone.
QList<TSampleContainer*> TTrovlaneDialog::selectedMarkedSamples() const
{
    QList<TSampleContainer*> samples;
    for (const TWellLocation& location : mTrayView->selectedLocations())
        if (TSampleContainer* sample = mWorklist->sample(location.row(), location.column()); sample && sample->acquire)
            samples.append(sample);
    return samples;
}

// Calls apply for each selected marked sample. It has to write the value and return whether the
// sample changed; leaving a field without an edit then does not set mUnsaved. The callers do both
// with std::exchange, which stores the new value and returns the old one for the comparison.
template <typename Apply>
void TTrovlaneDialog::applyToSelection(Apply apply)
{
    for (TSampleContainer* sample : selectedMarkedSamples())
        if (apply(*sample))
            mUnsaved = true;
}

void TTrovlaneDialog::slotSampleIdExit()
{
    // A line break would end a CSV record and cannot be typed: one pasted in becomes a blank.
    QString id = mSampleID->text();
    id.replace(u'\r', u' ').replace(u'\n', u' ');
    // An empty field leaves the stored ID as it is.
    if (id.isEmpty())
        return;
    const QList<TWellLocation> selected = mTrayView->selectedLocations();
    if (selected.isEmpty())
        return;
    TSampleContainer* sample = mWorklist->sample(selected.first().row(), selected.first().column());
    if (sample && sample->acquire && sample->sampleID != id)
    {
        sample->sampleID = id;
        mUnsaved = true;
    }
}

void TTrovlaneDialog::slotEventsExit()
{
    if (mTrayView->selectedLocations().isEmpty())
        return;
    // An entry of 50 becomes 100 and one of 250000 becomes 200000. The field is rewritten with the
    // number that is stored.
    const int events = qBound(100, mEvents->text().toInt(), 200000);
    mEvents->setText(QString::number(events));
    applyToSelection([events](TSampleContainer& s) { return std::exchange(s.eventsToAcquire, events) != events; });
}

void TTrovlaneDialog::slotTimeExit()
{
    if (mTrayView->selectedLocations().isEmpty())
        return;
    // Time must be at least 1 second. The upper limit of 600 comes from the field's validator.
    if (mTime->text().toInt() == 0)
        mTime->setText(QStringLiteral("1"));
    const int time = mTime->text().toInt();
    applyToSelection([time](TSampleContainer& s) { return std::exchange(s.timeToAcquire, time) != time; });
}

// Brings the field's number within its bounds (the field shows the corrected number) and gives it.
static float correctedNumber(QLineEdit* field, double low, double high)
{
    // Text that is not a number reads as 0 and so ends at the lower bound. A value within the
    // bounds keeps the text as typed, for example "2.50".
    const double value = field->text().toDouble();
    if (value < low || value > high)
        field->setText(QString::number(qBound(low, value, high), 'g', 6));
    // Read back from the field, so what is stored is the number that is shown, after rounding to
    // six digits.
    return float(field->text().toDouble());
}

// The field is corrected even with nothing selected, and applyToSelection then finds no sample to
// change. An entry of 0 becomes 0.01.
void TTrovlaneDialog::slotDilutionExit()
{
    const float dilution = correctedNumber(mDilution, 0.01, 100000.0);
    applyToSelection([dilution](TSampleContainer& s)
                     { return std::exchange(s.dilutionFactor, dilution) != dilution; });
}

void TTrovlaneDialog::slotVolumeExit()
{
    const float volume = correctedNumber(mVolume, 0.1, 10000000.0);
    applyToSelection([volume](TSampleContainer& s) { return std::exchange(s.originalVolume, volume) != volume; });
}

void TTrovlaneDialog::slotMixSpeedExit(int index)
{
    // An index of -1 means that no entry is current, and there is nothing to store.
    if (index >= 0)
        applyToSelection([index](TSampleContainer& s) { return std::exchange(s.mixSpeed, index) != index; });
}

void TTrovlaneDialog::slotMixTimeExit(int index)
{
    if (index >= 0)
        applyToSelection([index](TSampleContainer& s) { return std::exchange(s.mixTime, index) != index; });
}

void TTrovlaneDialog::slotReplicateExit(int index)
{
    // The first entry, index 0, is one acquisition, so index 2 stores 3 replicates.
    if (index >= 0)
        applyToSelection([index](TSampleContainer& s)
                         { return std::exchange(s.replicates, index + 1) != index + 1; });
}

void TTrovlaneDialog::slotAutoSaveChange(bool on)
{
    {
        const QSignalBlocker blocker(mAutoSave);
        // QCheckBox reports the partial state as checked. A click that takes the tristate box from
        // unchecked to partial therefore arrives here as true and becomes a full tick. The partial
        // state is left to mean a mixed selection. The blocker keeps this correction from calling
        // the slot again.
        mAutoSave->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    applyToSelection([on](TSampleContainer& s) { return std::exchange(s.autoSaveFCS, on) != on; });
}

void TTrovlaneDialog::slotSetMenuText()
{
    // The box shows whether the whole selection is marked, and the menu entry offers the opposite.
    const QString text = cbAcquire->isChecked() ? tr("Remove from Acquisition") : tr("Select for Acquisition");
    mTrayView->plateView()->setMenuText(text);
    mTrayView->tubeView()->setMenuText(text);
}

void TTrovlaneDialog::slotToolTipInfo(int row, int column)
{
    TTrovlaneSampleProperties sample;
    QString tip;
    // A tip is made for marked positions alone; for others the empty text replaces the tip of the
    // position before. A sample with mixTime 2 and mixSpeed 2 reads "Mix: 3 sec, High rpm".
    if (mWorklist->sampleProperties(row, column, sample) == 0 && sample.acquire)
        tip = sample.sampleID + u'\n' + tr("Events: ") + QString::number(sample.eventsToAcquire) + u'\n' +
              tr("Time: ") + QString::number(sample.timeToAcquire) + u'\n' + tr("Mix: ") +
              QString::number(sample.mixTime + 1) + tr(" sec, ") + speedName(sample.mixSpeed) + tr(" rpm");
    // Negative rows are tubes, so the sign picks the view that gets the tip.
    if (row >= 0)
        mTrayView->plateView()->setToolTip(tip);
    else
        mTrayView->tubeView()->setToolTip(tip);
}

void TTrovlaneDialog::slotSortAcqList()
{
    // The plate is sorted by row or by column as the radio buttons say; the tubes do not depend on
    // that choice.
    mTrayView->plateView()->sortPlateAcquisitionList(mByRow->isChecked());
    mTrayView->tubeView()->sortTubeAcquisitionList();
}

void TTrovlaneDialog::slotPlateClicked(const QModelIndex&)
{
    // Without Ctrl a click in the plate starts a new selection, so the one in the rack is dropped.
    // With Ctrl held, both views keep theirs, and the selection spans plate and rack.
    if (!(mTrayView->plateView()->pressModifiers() & Qt::ControlModifier))
        mTrayView->tubeView()->clearSelection();
}

void TTrovlaneDialog::slotTubeClicked(const QModelIndex&)
{
    if (!(mTrayView->tubeView()->pressModifiers() & Qt::ControlModifier))
        mTrayView->plateView()->clearSelection();
}

void TTrovlaneDialog::slotWellClicked(const QModelIndex& index)
{
    // A marked position takes the user straight to its sample ID. If the field already has the
    // focus it is left alone, so its cursor and selected text are kept.
    if (mTrayView->acquisitionIndexes().contains(index) && !mSampleID->hasFocus())
    {
        mSampleID->setFocus();
        mSampleID->selectAll();
    }
}

void TTrovlaneDialog::keyPressEvent(QKeyEvent* event)
{
    // The test is on the text of the event, not on the key code, so a carriage return from a
    // scanner counts as well. Other keys go to QDialog.
    if (!event->text().startsWith(QChar(13)))
    {
        QDialog::keyPressEvent(event);
        return;
    }
    // A carriage return that comes from neither the Return nor the Enter key (a scanner, a paste): the
    // sample ID is taken first.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        slotSampleIdExit();
    const QList<TWellLocation> marked = mTrayView->acquisitionLocations();
    if (!marked.isEmpty())
    {
        const QModelIndexList selected = mTrayView->selectedIndexes();
        // Unless exactly one marked position is selected, the key goes to the first marked one in
        // sorted order. With one selected, handleKeyPress below takes over.
        const bool jump = selected.size() != 1 || !mTrayView->acquisitionIndexes().contains(selected.first());
        if (jump)
        {
            // Sorted before the first entry is read, since the list is otherwise in the order of
            // marking.
            slotSortAcqList();
            const TWellLocation target = mTrayView->acquisitionLocations().first();
            if (target.row() < 0)
                mTrayView->selectTube(target.column() + 1);
            else
                mTrayView->selectWell(target.row(), target.column());
            event->accept();
            return;
        }
    }
    // The walk takes the key: passed on, it would press the default button, Run Worklist.
    mTrayView->handleKeyPress(event);
    event->accept();
}

// ---------------------------------------------------------------------------------------------------
// The run-wide settings.

void TTrovlaneDialog::slotUpdateUI()
{
    // The plate table takes the worklist's plate: 8 x 12, or 16 x 24 for a 384-well worklist.
    if (const TTrovlaneTray* tray = mWorklist->tray();
        tray && (tray->rows != mTrayView->plateModel()->rowCount() ||
                 tray->columns != mTrayView->plateModel()->columnCount()))
    {
        // The size is changed before refreshTray, which walks the rows and columns of this model
        // and would otherwise miss wells of a larger plate.
        mTrayView->plateModel()->setSize(tray->rows, tray->columns);
        mTrayView->plateView()->fitCellsToViewport();
    }
    refreshTray();
    const TTrovlaneGeneralProperties general = mWorklist->generalProperties();
    {
        // These widgets are set from the worklist. Unblocked, their slots would write back into it
        // while it is being shown, and would set mUnsaved.
        const QSignalBlocker byRow(mByRow);
        const QSignalBlocker byCol(mByCol);
        const QSignalBlocker wash(mWash);
        const QSignalBlocker mixing(mMixing);
        const QSignalBlocker clean(mClean);
        const QSignalBlocker frequency(mQCFreq);
        (general.acquisitionOrder == 1 ? mByCol : mByRow)->setChecked(true);
        mWash->setCurrentIndex(general.washChoice);
        mMixing->setChecked(general.mixerState);
        mixBox->setEnabled(general.mixerState);
        // Clean types count from 1 and box entries from 0.
        mClean->setCurrentIndex(general.cleanType - 1);
        // "Every 12 samples." is offered only with the quick clean.
        const int at12 = mQCFreq->findText(QStringLiteral("12"), Qt::MatchContains);
        if (general.cleanType == 2 && at12 < 0)
            mQCFreq->addItem(tr("Every 12 samples."));
        else if (general.cleanType != 2 && at12 >= 0)
            mQCFreq->removeItem(at12);
        // The frequency is found by its number in the entry text, because an entry's index depends
        // on the list. Any other value, such as the 96 stored for the first entry, shows "Once at
        // the end of plate."
        const int frequency_ = general.quickCleanFrequency;
        if (frequency_ == 12 || frequency_ == 24 || frequency_ == 48)
            mQCFreq->setCurrentIndex(mQCFreq->findText(QString::number(frequency_), Qt::MatchContains));
        else
            mQCFreq->setCurrentIndex(0);
    }
    mConc->setText(QString::number(general.highConcWarningLimit));
    mSampleID->clear();
    cbAcquire->setChecked(false);
    {
        // Unblocked, ticking the parking box would run slotDoParking, which stores the tube still
        // shown in mParkingTube over the one the worklist holds.
        const QSignalBlocker parking(mParking);
        const QSignalBlocker tube(mParkingTube);
        mParking->setChecked(mWorklist->parkCapillary);
        mParkingTube->setEnabled(mWorklist->parkCapillary);
        // Parking tube 0 means none and shows the first entry; tube 4 is index 3.
        mParkingTube->setCurrentIndex(mWorklist->parkingTube < 1 ? 0 : mWorklist->parkingTube - 1);
    }
    // Runs after refreshTray has cleared the selection, so the sample fields begin with the values
    // of the first well.
    slotUpdateWellFields();
    updateButtons();
    // A worklist may come with its parking tube already marked as a sample, so the check made when
    // marking is repeated here.
    if (mWorklist->parkCapillary)
        if (const TSampleContainer* tube = mWorklist->sample(-1, mParkingTube->currentIndex()); tube && tube->acquire)
            warnIfParkingTube(mParkingTube->currentIndex() + 1);
}

void TTrovlaneDialog::slotConcExit()
{
    int limit = mConc->text().toInt();
    // The minimum is 50, also for an empty or unreadable field. The validator's limit of 9999
    // keeps the number within a short.
    if (limit < 50)
    {
        limit = 50;
        mConc->setText(QStringLiteral("50"));
    }
    if (mWorklist->limitConcentration != limit)
    {
        mWorklist->limitConcentration = short(limit);
        mUnsaved = true;
    }
}

void TTrovlaneDialog::slotAcqOrderChange(bool byRow)
{
    // toggled of mByRow is sent when either button is chosen, so false means by column.
    mWorklist->acquisitionOrder = byRow ? 0 : 1;
    mUnsaved = true;
}

void TTrovlaneDialog::slotDoMixChange(bool on)
{
    mWorklist->setDoMixing(on);
    // Mixing time and speed have a meaning just while mixing is on.
    mixBox->setEnabled(on);
    mUnsaved = true;
}

void TTrovlaneDialog::slotWashTypeChange(int index)
{
    // Entry 0 washes the capillary, entry 1 the capillary and the mixer, entry 2 neither.
    mWorklist->setWashCapillaryState(index == 0 || index == 1);
    mWorklist->setWashMixerState(index == 1);
    mUnsaved = true;
}

void TTrovlaneDialog::slotQuickCleanFreqChange(int)
{
    const QString text = mQCFreq->currentText().mid(1);
    // The number is taken from the entry text rather than the index, because the entry for 12
    // samples comes and goes. Text with none of the three numbers stores 96.
    mWorklist->quickCleanFrequency = text.contains(QStringLiteral("12"))   ? 12
                                     : text.contains(QStringLiteral("24")) ? 24
                                     : text.contains(QStringLiteral("48")) ? 48
                                                                           : 96;
    mUnsaved = true;
}

// Stores the type counted from 1 and keeps the entry for 12 samples in the list for the second
// type alone. If that entry is current when it is removed, the box moves to a remaining one and
// its signal has slotQuickCleanFreqChange store the matching frequency.
void TTrovlaneDialog::slotCleanTypeChange(int index)
{
    mWorklist->cleanType = short(index + 1);
    const int at12 = mQCFreq->findText(QStringLiteral("12"), Qt::MatchContains);
    if (index != 0 && at12 < 0)
        mQCFreq->addItem(tr("Every 12 samples."));
    else if (index == 0 && at12 >= 0)
        mQCFreq->removeItem(at12);
    mUnsaved = true;
}

// Parking and the clean and shutdown option exclude each other. Switching one on switches the
// other off through its own slot, and that call comes with false and does not go back, so the two
// cannot call each other without end.
void TTrovlaneDialog::slotDoParking(bool on)
{
    mParkingTube->setEnabled(on);
    mWorklist->parkCapillary = on;
    mUnsaved = true;
    if (!on)
    {
        // 0 stands for no parking tube; switching parking on again takes the tube that the box
        // shows.
        mWorklist->parkingTube = 0;
        return;
    }
    mWorklist->parkingTube = short(mParkingTube->currentIndex() + 1);
    if (const TSampleContainer* tube = mWorklist->sample(-1, mParkingTube->currentIndex()); tube && tube->acquire)
        warnIfParkingTube(mWorklist->parkingTube);
    if (mRunCleanShutdown->isChecked())
        mRunCleanShutdown->setChecked(false);
}

void TTrovlaneDialog::slotParkingTubeChange(int index)
{
    // The box is enabled while parking is on. With parking off, a change of entry must not put a
    // tube in place of the stored 0.
    if (mParkingTube->isEnabled())
    {
        mWorklist->parkingTube = short(index + 1);
        mUnsaved = true;
    }
    if (mWorklist->parkCapillary)
        if (const TSampleContainer* tube = mWorklist->sample(-1, index); tube && tube->acquire)
            warnIfParkingTube(index + 1);
}

void TTrovlaneDialog::slotDoCleanZarvoLink(bool on)
{
    // The parking location belongs to this option and can be chosen just while it is on.
    mParkingLocation->setEnabled(on);
    if (on && mParking->isChecked())
        mParking->setChecked(false);
}

// ---------------------------------------------------------------------------------------------------
// The companion program's settings.

void TTrovlaneDialog::slotZarvoLinkClicked()
{
    // The box is read for both the panel and the worklist, so the two agree after each click.
    gbZarvoLink->setVisible(mIsZarvoLink->isChecked());
    mWorklist->zarvoLinkEnabled = mIsZarvoLink->isChecked();
    mUnsaved = true;
}

void TTrovlaneDialog::slotSettingBrowseClicked()
{
    const QString name = TDialogRunner::getOpenFileName(this, tr("Open File"), mLastDir,
                                                        tr("Quorla Settings files (*.zst);;FCS 3.0 Files (*.fcs)"));
    // A cancelled dialog gives an empty name and leaves the field as it was. The worklist takes
    // the text later, in storeZarvoLinkFields.
    if (!name.isEmpty())
        mSettingsFile->setText(name);
}

void TTrovlaneDialog::slotEnableClogDetection()
{
    const bool on = mEnableClogDetection->isChecked();
    // Switching detection on offers the first action, and storeZarvoLinkFields writes the choice
    // to the worklist. Switching it off stores 0 at once.
    mClogAction->setEnabled(on);
    if (on)
        mClogAction->setCurrentIndex(0);
    else
        mWorklist->clogAction = 0;
}

void TTrovlaneDialog::slotClogThresoldExit()
{
    // Unreadable text and 0 become 1, a value such as 0.3 becomes 0.5, and 5000 becomes 1000.
    const double value = mClogThreshold->text().toDouble();
    if (value == 0.0)
        mClogThreshold->setText(QStringLiteral("1"));
    else if (value < 0.5)
        mClogThreshold->setText(QStringLiteral("0.5"));
    else if (value > 1000.0)
        mClogThreshold->setText(QStringLiteral("1000"));
}

void TTrovlaneDialog::slotWashTubesChange(int index)
{
    // The test covers the index -1 of an empty selection and keeps the lookup within the table.
    if (index >= 0 && index < int(std::size(kWashingTubeCodes)))
        mWorklist->washingTube = short(kWashingTubeCodes[index]);
}

// Brings a position into the form of a letter and a number within its range: T for a tube up to
// maxTube, A to H for a plate row with columns to 12, and a lower-case w up to 6 where wash
// positions are allowed. With maxTube 16, "t25" becomes "T16", "b0" becomes "B1" and "w9" becomes
// "w6". Other text is replaced by the fallback, if there is one.
void TTrovlaneDialog::correctLocationField(QLineEdit* field, int maxTube, bool washAllowed, const QString& fallback)
{
    QString text = field->text();
    // Text with a lower-case w is not raised where wash positions are allowed, because the case of
    // that letter tells them from the rest.
    if (!washAllowed || !text.contains(u'w'))
        text = text.toUpper();
    const QChar first = text.isEmpty() ? QChar() : text.at(0);
    const int n = text.mid(1).toInt();
    const auto within = [](const QString& letter, int number, int top)
    { return letter + QString::number(number > top ? top : number == 0 ? 1 : number); };
    // A number within its range keeps the text as typed, so "A01" is not shortened to "A1".
    const auto withinOrKeep = [&](const QString& letter, int top)
    { return n > top || n == 0 ? within(letter, n, top) : text; };
    if (first == u'T')
        text = withinOrKeep(QStringLiteral("T"), maxTube);
    else if (washAllowed && first == u'w')
        text = withinOrKeep(QStringLiteral("w"), 6);
    else if (first >= u'A' && first <= u'H')
        text = withinOrKeep(QString(first), 12);
    else if (!fallback.isEmpty())
        text = fallback;
    field->setText(text);
}

void TTrovlaneDialog::slotAdjustSettingsWellExit()
{
    // Tubes end at 10 here and wash positions are not accepted. With no fallback, text that fits
    // no pattern stays, in upper case.
    correctLocationField(mAdjustSettingsWell, 10, false, QString());
}

void TTrovlaneDialog::slotBackflushWellExit()
{
    // An empty or unknown entry becomes w1.
    correctLocationField(mBackflushWell, 16, true, QStringLiteral("w1"));
}

void TTrovlaneDialog::slotQuickCleanWellExit()
{
    // Follows the same rules as the backflush field, with w4 in place of an unknown entry.
    correctLocationField(mQuickCleanWell, 16, true, QStringLiteral("w4"));
}

void TTrovlaneDialog::loadZarvoLinkFields()
{
    mSettingsFile->setText(mWorklist->settingsFile);
    mClogThreshold->setText(number6(mWorklist->clogThreshold));
    // The box is connected to clicked, so this does not run slotEnableClogDetection; the action
    // box is enabled by the next statement instead.
    mEnableClogDetection->setChecked(mWorklist->clogAction > 0);
    mClogAction->setEnabled(mWorklist->clogAction > 0);
    mClogAction->setCurrentIndex(mWorklist->clogActionCode() - 1);
    mAdjustSettingsWell->setText(mWorklist->adjustSettingWell);
    mBackflushWell->setText(mWorklist->backflushWell);
    mQuickCleanWell->setText(mWorklist->quickCleanWell);
    {
        // Unblocked, the tick would run slotDoCleanZarvoLink, which also switches off capillary
        // parking. What is wanted from that slot, enabling the location box, is done here.
        const QSignalBlocker blocker(mRunCleanShutdown);
        mRunCleanShutdown->setChecked(mWorklist->cleanAndShutdown);
        mParkingLocation->setEnabled(mWorklist->cleanAndShutdown);
    }
    // Tube 7 is entry 2. A stored number below 5 shows the first entry.
    mParkingLocation->setCurrentIndex(qMax(0, mWorklist->cleanShutDownParking - 5));
    // A code that is not in the table shows the first entry. The signal is blocked, so the
    // worklist still holds its own code and not the one shown.
    const auto* code = std::find(std::begin(kWashingTubeCodes), std::end(kWashingTubeCodes), mWorklist->washingTube);
    const QSignalBlocker blocker(mWashingTubes);
    mWashingTubes->setCurrentIndex(code == std::end(kWashingTubeCodes) ? 0 : int(code - kWashingTubeCodes));
}

// The reverse of loadZarvoLinkFields. Most of these fields have no slot that writes to the
// worklist, so their contents reach it here, and slotSaveFile must call this before it writes the
// file.
void TTrovlaneDialog::storeZarvoLinkFields()
{
    mWorklist->settingsFile = mSettingsFile->text();
    mAdjustSettingsWell->setText(mAdjustSettingsWell->text().toUpper());
    mWorklist->adjustSettingWell = mAdjustSettingsWell->text();
    mWorklist->quickCleanWell = mQuickCleanWell->text();
    mWorklist->backflushWell = mBackflushWell->text();
    mWorklist->clogThreshold = mClogThreshold->text().toDouble();
    // Entry 2 with detection on is stored as 3, and detection off is stored as 0 whatever the box
    // shows.
    mWorklist->clogAction = mEnableClogDetection->isChecked() ? mClogAction->currentIndex() + 1 : 0;
    mWorklist->cleanAndShutdown = mRunCleanShutdown->isChecked();
    // With the option off, the parking number stored before is kept.
    if (mRunCleanShutdown->isChecked())
        mWorklist->cleanShutDownParking = mParkingLocation->currentIndex() + 5;
}

// ---------------------------------------------------------------------------------------------------
// Files, reset and the start.

int TTrovlaneDialog::slotOpenFile()
{
    // The worklist can be opened while the editor is hidden; the file dialog then belongs to the
    // manager's parent, if that is a widget.
    QWidget* parent =
        isVisible() ? this : (mAcqManager ? qobject_cast<QWidget*>(mAcqManager->parent()) : nullptr);
    const QString name = TDialogRunner::getOpenFileName(parent, tr("Open WorkList File"), mLastDir,
                                                        tr("WorkList Files (*.xml *.csv *.zwl)"));
    if (name.isEmpty())
        return -1;
    // The file is read into a copy: a file that cannot be read leaves the editor's worklist and marks alone.
    TTrovlaneWorklist read(*mWorklist);
    // The copy starts with the current settings. Parking is switched off in it, so it does not
    // pass from the old worklist to the new one.
    read.parkCapillary = false;
    const bool csv = name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    int result = -1;
    // The extension picks the reader, in any letter case; a name with another ending is read as
    // XML.
    if (csv)
        result = read.readCsv(name);
    else if (name.endsWith(QLatin1String(".zwl"), Qt::CaseInsensitive))
        result = read.readBinary(name);
    else
        result = read.readXml(name);
    if (result == -1)
    {
        TMessageBox::critical(nullptr, csv ? tr("CSV file Error") : tr("XML file Error"), read.errorText);
        return -1;
    }
    // Result 2 means the file was read, but some cells were replaced by defaults. It is used, and
    // the user is told which cells are concerned.
    if (result == 2)
    {
        QString errors = read.errorText;
        if (errors.endsWith(u','))
            errors.chop(1);
        TMessageBox::information(nullptr, tr("CSV file Error"),
                                 tr("Errors found in following cell(s). Default value(s) used.\n%1").arg(errors));
    }
    // Done while the old worklist is still there, and after the last point at which opening can
    // fail.
    clearAllMarks();
    *mWorklist = std::move(read);
    setCurrentFileName(name);
    mWorklist->fileName = name;
    mLastDir = QFileInfo(name).absolutePath();
    slotUpdateUI();
    // Setting the box from code does not emit clicked, so the panel's visibility is set by hand
    // below.
    mIsZarvoLink->setChecked(mWorklist->zarvoLinkEnabled);
    if (mWorklist->zarvoLinkEnabled)
        loadZarvoLinkFields();
    gbZarvoLink->setVisible(mIsZarvoLink->isChecked());
    mWorklist->zarvoLinkEnabled = mIsZarvoLink->isChecked();
    // slotUpdateUI and the fields have been filled by now, so whatever their slots recorded as a
    // change is dropped.
    mUnsaved = false;
    return 0;
}

// A name that ends in .csv is written as CSV, any other as XML. The name shown and the one in the
// worklist change after a successful write alone, so a failure leaves them on the earlier file.
// mLastDir and mUnsaved are left to the callers.
bool TTrovlaneDialog::writeWorklist(const QString& name)
{
    const int result = name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? mWorklist->writeCsv(name)
                                                                                  : mWorklist->writeXml(name);
    if (result == -1)
    {
        TMessageBox::critical(nullptr, tr("Save file Error"),
                              mWorklist->errorText.isEmpty() ? tr("Could not write %1.").arg(name)
                                                             : mWorklist->errorText);
        return false;
    }
    setCurrentFileName(name);
    mWorklist->fileName = name;
    return true;
}

void TTrovlaneDialog::slotSaveFile()
{
    if (mMarkedCount == 0)
        return;
    const QString name = TDialogRunner::getSaveFileName(this, tr("Save WorkList File"), mLastDir,
                                                        tr("XML Files (*.xml);;Text files (*.csv)"));
    if (name.isEmpty())
        return;
    if (mIsZarvoLink->isChecked())
    {
        // Checked before any setting is changed, so that giving up here leaves the worklist as it
        // was.
        if (mSettingsFile->text().isEmpty())
        {
            TMessageBox::information(nullptr, tr("Save file Error"), tr("Settings File cannot be blank"));
            return;
        }
        // The companion program parks the capillary itself: the box follows the worklist.
        mParking->setChecked(false);
        mWorklist->parkCapillary = false;
        // Must come before writeWorklist, since the fields of this panel are written from the
        // worklist and not from the widgets.
        storeZarvoLinkFields();
    }
    if (!writeWorklist(name))
        return;
    mLastDir = QFileInfo(name).absolutePath();
    // Reached after a successful write alone; after a failure the changes still count as unsaved.
    mUnsaved = false;
}

void TTrovlaneDialog::slotExportCSV()
{
    QString name = TDialogRunner::getSaveFileName(this, tr("Save WorkList File"), mLastDir,
                                                  tr("Text files (*.csv)"));
    if (name.isEmpty())
        return;
    // The ending chooses the format in writeWorklist, so a name typed without it would give an XML
    // file. "plate1" becomes "plate1.csv".
    if (!name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        name += QStringLiteral(".csv");
    // An export is not counted as a save: mUnsaved stays as it was.
    writeWorklist(name);
}

void TTrovlaneDialog::slotReset()
{
    // The question is asked when there are unsaved changes, and declining it leaves everything in
    // place.
    if (mUnsaved && !TMessageBox::question(this, windowTitle(),
                                           tr("The worklist has changes that were not saved. Discard them?")))
        return;
    // The document is replaced in place: whoever holds it keeps a valid one.
    *mWorklist = TTrovlaneWorklist();
    // The new worklist gets its tray before slotUpdateUI reads the plate size and the samples from
    // it.
    mWorklist->newTray(0, mTrayView->tubeView()->tubeCapacity());
    mTrayView->clearAcquisitionLists();
    setCurrentFileName(QString());
    slotUpdateUI();
    // The link box and its panel follow the new worklist. slotUpdateUI does not touch them.
    mIsZarvoLink->setChecked(mWorklist->zarvoLinkEnabled);
    gbZarvoLink->setVisible(mIsZarvoLink->isChecked());
    mWorklist->zarvoLinkEnabled = mIsZarvoLink->isChecked();
    loadZarvoLinkFields();
    mUnsaved = false;
}

int TTrovlaneDialog::slotRunLoaded()
{
    // The count of marks is checked again, although updateButtons disables Run Worklist without
    // any.
    if (mMarkedCount <= 0)
        return -1;
    if (mAcqManager && mAcqManager->isRunControlsVisible())
    {
        close();
        // The flag is true just while the signal is handled, so a directly connected receiver can
        // tell that the start came from this editor. The dialog is closed before that, and the
        // flag is cleared as soon as the emit returns.
        mStartedFromEditor = true;
        emit signalStartWorklist(true);
    }
    mStartedFromEditor = false;
    return 0;
}
