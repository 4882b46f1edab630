/*
 * Shows and edits the compensation matrix of the current run, one dye at a time, and can calculate
 * the whole matrix from control runs. The selected radio button picks the dye, that is the matrix
 * column; each slider with its edit stands for one row of it. A typed value goes through its
 * slider, so both kinds of edit write the coefficient in one place and then signal the plots.
 * Wells keep no run themselves: they ask the panel, which reads and writes the controls in the
 * bound transform. Setup enters the automated mode, Auto measures and inverts, and Finish or
 * closing the panel leaves the mode. Most work needs mRunItem and mTransform, which
 * slotCurrentGroupItemChanged sets.
 */
#include "acq/TAcqCompControls.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDropStyle.h"
#include "kit/TMessageBox.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TGateManager.h"
#include "regions/TStatItem.h"
#include "regions/TStatTemplate.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Captions used until a transform is bound. The columns and dye rows read this list by index, so
// it needs at least columnCount() entries.
const char* const kDefaultChannelNames[] = {"BLU-V", "GRN-V", "YEL-V", "RED-V", "GRN-B",
                                            "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"};

// A slider step is a tenth of a percent, so the top position 999 is 99.9 % and stands for the
// coefficient -0.999.
constexpr int kSliderMaximum = 999;

// A parameter's name as a column shows it: its short name, else the name without its scale suffix.
QString channelLabelOf(const TParamInfo& info)
{
    if (!info.shortName.isEmpty())
        return info.shortName;
    // The suffix is taken to be five characters long. A name of ten characters keeps its first
    // five, and one of five or fewer gives an empty caption.
    return info.name.size() > 5 ? info.name.left(info.name.size() - 5) : QString();
}

// A point size of 0 or less keeps the widget's own size; createDyeList passes -1 for that.
QFont plainFont(QWidget* widget, int pointSize)
{
    QFont font = widget->font();
    font.setBold(false);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// A missing row, column or cell and a text that is no number all read as 0. Callers that must tell
// "missing" from a real 0 have to test the row themselves, as slotBtnAutoClicked does.
float cellValue(const TStatItemModel* stats, int row, int column)
{
    const QStandardItem* cell = row >= 0 && column >= 0 ? stats->item(row, column) : nullptr;
    return cell ? cell->data(Qt::DisplayRole).toFloat() : 0.0f;
}
} // namespace

// --- validator ---

void TCompValidator::fixup(QString& input) const
{
    // Qt calls this when editing ends on text the validator does not accept. The text is always
    // turned into an acceptable number, so editingFinished still follows: with 0 to 100 and two
    // decimals, "250" becomes "100.00" and an empty text "0.00".
    bool ok = false;
    double value = QLocale::c().toDouble(input.trimmed(), &ok);
    if (!ok)
        value = 0.0;
    value = std::clamp(value, bottom(), top());
    input = QString::number(value, 'f', decimals());
}

// --- control well ---

TCompControlWell::TCompControlWell(QWidget* parent, TAcqCompControls* owner)
    : QPushButton(parent)
    , mOwner(owner)
{
    mClearAction = new QAction(tr("Clear Control"), this);
    connect(mClearAction, &QAction::triggered, this, &TCompControlWell::slotClearControl);
    addAction(mClearAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setAcceptDrops(true);
}

TCompControlWell::~TCompControlWell() = default;

void TCompControlWell::setHighlighted(bool on)
{
    if (mHighlighted == on)
        return;
    mHighlighted = on;
    update();
}

// Asked anew each time, so after a change of transform the well shows the new one's control
// without being told.
TRunItem* TCompControlWell::control() const
{
    return mOwner ? mOwner->controlForWell(this) : nullptr;
}

void TCompControlWell::setControl(TRunItem* run)
{
    if (mOwner)
        mOwner->assignControl(run, this);
}

void TCompControlWell::slotClearControl()
{
    setControl(nullptr);
    update();
    // The click lets slotWellClicked run for the now empty well; in the automated mode it takes
    // the highlight away there.
    emit clicked(true);
}

bool TCompControlWell::event(QEvent* event)
{
    // The text is made just before Qt shows it, so it does not have to be kept up to date when
    // controls or transforms change.
    if (event->type() == QEvent::ToolTip && mOwner)
        mOwner->updateWellToolTip(this);
    return QPushButton::event(event);
}

void TCompControlWell::mousePressEvent(QMouseEvent* event)
{
    // The highlight before the press is remembered, so that a click given up outside the well can
    // restore it on release.
    mPressedHighlighted = mHighlighted;
    mRightButtonPressed = event->button() == Qt::RightButton;
    if (!control())
    {
        // Nothing to show for an empty well: no click.
        setHighlighted(false);
        // The base class does not see this press, so the button never goes down and no clicked
        // signal follows.
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        setHighlighted(true);
    QPushButton::mousePressEvent(event);
}

void TCompControlWell::mouseMoveEvent(QMouseEvent* event)
{
    // While the left button is held, the highlight follows the pointer in and out of the well, as
    // the pressed look of a button does.
    if (!mRightButtonPressed && (event->buttons() & Qt::LeftButton))
        setHighlighted(rect().contains(event->position().toPoint()) && control());
    QPushButton::mouseMoveEvent(event);
}

void TCompControlWell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mRightButtonPressed && event->button() == Qt::LeftButton)
    {
        if (!control())
            setHighlighted(false);
        else if (mPressedHighlighted && !rect().contains(event->position().toPoint()))
            setHighlighted(true);
    }
    QPushButton::mouseReleaseEvent(event);
}

void TCompControlWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect r = rect().adjusted(2, 2, -2, -2);
    // A well with a control is a filled circle in its full colour, an empty one a square in a
    // paler shade. The isotype well is darkened when empty instead, by setting its brightness to
    // 64.
    if (control())
    {
        r = r.adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Qt::darkGray, 3));
        painter.setBrush(mColour);
        painter.drawEllipse(r);
    }
    else
    {
        int hue = 0;
        int saturation = 0;
        int value = 0;
        mColour.getHsv(&hue, &saturation, &value);
        if (mChannel == kIsotypeChannel)
            value = 64;
        else
            saturation = 128;
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(QColor::fromHsv(hue, saturation, value, 255));
        painter.drawRect(r);
    }
    if (mHighlighted)
    {
        painter.setPen(QPen(QColor::fromHsv(200, 255, 255), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 25, 25);
    }
}

// Drops count only in the automated mode. The items are read from the mime object itself and not
// from its bytes, so data that has the format but is of another class is refused.
bool TCompControlWell::acceptsDrag(const QMimeData* data) const
{
    TAssayManager* manager = mOwner ? mOwner->assayManager() : nullptr;
    if (!manager || !manager->isAutoCompMode() || !data || !data->hasFormat(TGroupItemListMimeData::kFormat))
        return false;
    const auto* items = qobject_cast<const TGroupItemListMimeData*>(data);
    return items && !items->items().isEmpty();
}

void TCompControlWell::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Needs no test of its own: Qt sends move events only to a widget that accepted the enter event.
void TCompControlWell::dragMoveEvent(QDragMoveEvent* event)
{
    setHighlighted(true);
    event->acceptProposedAction();
}

void TCompControlWell::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    event->accept();
}

void TCompControlWell::dropEvent(QDropEvent* event)
{
    const auto* items = qobject_cast<const TGroupItemListMimeData*>(event->mimeData());
    // acceptsDrag is asked again because it also guarantees a list that is not empty, which
    // constFirst() requires. Of several dragged items only the first is used.
    TGroupItem* first = acceptsDrag(event->mimeData()) && items ? items->items().constFirst() : nullptr;
    if (!first)
    {
        event->ignore();
        return;
    }
    setControl(first->runItem());
    // Assigned first, then clicked: slotWellClicked looks up the well's control and would find the
    // old one otherwise.
    emit clicked(true);
    event->acceptProposedAction();
}

// --- panel ---

TAcqCompControls::TAcqCompControls(QWidget* parent, TAssayManager* assayManager)
    : TFloatingPanel(parent)
    , mAssayManager(assayManager)
    , mDropStyle(std::make_unique<TDropStyle>())
{
    // Filled before the columns and the dye list are built, as both read their captions from it.
    for (const char* name : kDefaultChannelNames)
        mChannelNames.append(QString::fromLatin1(name));

    move(500, 100);
    setMinimumHeight(200);
    resize(450, 300);
    setWindowTitle(tr("Compensation Controls"));
    initPanel(tr("Show Compensation Controls"), tr("Hide Compensation Controls"), QStringLiteral("C"));

    auto* wells = new QVBoxLayout;
    auto* table = new QVBoxLayout;
    auto* dyes = new QVBoxLayout;
    panelLayout()->addLayout(wells, 0);
    panelLayout()->addLayout(table, 100);
    panelLayout()->addLayout(dyes, 0);
    createControlWells(wells);
    createCompensationTable(table);
    createDyeList(dyes);
    createButtons(dyes);

    // Checks the first radio button. No transform is bound yet, so slotRadioButtonClicked returns
    // without doing anything more.
    mRadioButtons.front()->click();
    hide();
}

TAcqCompControls::~TAcqCompControls()
{
    // The sliders are deleted with the panel's children, after the style they use: leave them unstyled.
    for (QSlider* slider : mSliders)
        slider->setStyle(nullptr);
}

void TAcqCompControls::createControlWells(QVBoxLayout* layout)
{
    mControlsBox = new QGroupBox(tr("Controls"), this);
    mControlsBox->setToolTip(tr("Color Control Wells"));
    mControlsBox->setMinimumWidth(100);
    auto* box = new QVBoxLayout(mControlsBox);
    // Runs once more than kWellCount. The extra well is the isotype well, which stays out of
    // mWells; wellIndex therefore gives -1 for it, and callers compare with mIsotypeWell first.
    for (int i = 0; i <= kWellCount; ++i)
    {
        auto* well = new TCompControlWell(mControlsBox, this);
        well->setFixedSize(31, 31);
        box->addWidget(well, 0, Qt::AlignCenter);
        connect(well, &QPushButton::clicked, this, &TAcqCompControls::slotWellClicked);
        if (i < kWellCount)
            mWells.push_back(well);
        else
            mIsotypeWell = well;
    }
    box->addStretch();
    layout->addWidget(mControlsBox);
}

// The table has a single row, and each cell holds a whole column of label, edit and slider. Hiding
// a table column so hides all three together.
void TAcqCompControls::createCompensationTable(QVBoxLayout* layout)
{
    mTable = new QTableWidget(1, columnCount(), this);
    mTable->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mTable->verticalHeader()->hide();
    mTable->verticalHeader()->setStretchLastSection(true);
    mTable->horizontalHeader()->hide();
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mTable->horizontalHeader()->setDefaultSectionSize(66);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < columnCount(); ++i)
        mTable->setCellWidget(0, i, createColumn(i, mChannelNames.at(i)));
    layout->addWidget(mTable);
}

// Builds one matrix row's controls and appends them to mLabels, mEdits and mSliders. It must be
// called in ascending order, because the position in these vectors is the column number.
QWidget* TAcqCompControls::createColumn(int column, const QString& name)
{
    auto* cell = new QWidget;
    cell->setFocusPolicy(Qt::NoFocus);
    cell->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto* layout = new QVBoxLayout(cell);

    auto* label = new QLabel(name, cell);
    label->setFont(plainFont(label, 6));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    mLabels.push_back(label);

    auto* edit = new QLineEdit(cell);
    // The leading digit is not decoration: columnOfSender reads the column back from it when a
    // signal arrives.
    edit->setObjectName(QStringLiteral("%1CompEdit").arg(column));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* validator = new TCompValidator(0.0, 100.0, 2, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale keeps the point as the decimal separator, which matches how fixup and
    // slotCompEditFinished parse the text.
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    edit->setFont(plainFont(edit, 6));
    connect(edit, &QLineEdit::editingFinished, this, &TAcqCompControls::slotCompEditFinished);
    layout->addWidget(edit);
    mEdits.push_back(edit);

    auto* slider = new QSlider(Qt::Vertical, cell);
    slider->setObjectName(QStringLiteral("%1CompSlider").arg(column));
    slider->setStyle(mDropStyle.get());
    slider->setMinimumWidth(30);
    slider->setFocusPolicy(Qt::ClickFocus);
    // Keys and the wheel move nothing: a coefficient changes only by dragging or typing.
    slider->setSingleStep(0);
    slider->setPageStep(0);
    slider->setRange(0, kSliderMaximum);
    connect(slider, &QSlider::valueChanged, this, &TAcqCompControls::slotCompSliderMoved);
    connect(slider, &QSlider::sliderReleased, this, &TAcqCompControls::slotCompSliderReleased);
    layout->addWidget(slider, 1, Qt::AlignHCenter);
    mSliders.push_back(slider);
    return cell;
}

// One radio button per dye, shown as item widgets of the list. They end up as siblings in its
// viewport, so Qt's auto-exclusion keeps a single one checked.
void TAcqCompControls::createDyeList(QVBoxLayout* layout)
{
    auto* box = new QGroupBox(tr("Dye"), this);
    box->setToolTip(tr("Dye Channel"));
    auto* boxLayout = new QVBoxLayout(box);
    mDyeList = new QListWidget(box);
    mDyeList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    mDyeList->setFixedWidth(120);
    mDyeList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int i = 0; i < columnCount(); ++i)
    {
        auto* row = new QListWidgetItem(mDyeList);
        row->setSizeHint(QSize(80, 18));
        auto* radio = new QRadioButton(QStringLiteral("-% ") + mChannelNames.at(i), mDyeList);
        radio->setFont(plainFont(radio, -1));
        radio->setObjectName(QStringLiteral("%1CompRadio").arg(i));
        connect(radio, &QRadioButton::clicked, this, &TAcqCompControls::slotRadioButtonClicked);
        mDyeList->setItemWidget(row, radio);
        mRadioButtons.push_back(radio);
    }
    boxLayout->addWidget(mDyeList);
    layout->addWidget(box);
}

void TAcqCompControls::createButtons(QVBoxLayout* layout)
{
    const auto make = [this, layout](const QString& text, const QString& tip) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(text);
        button->setToolTip(tip);
        button->setAutoDefault(false);
        // The buttons start disabled; updateButtons and setControlsLocked enable them once a run
        // and a group allow it.
        button->setEnabled(false);
        layout->addWidget(button);
        return button;
    };
    mSetupButton = make(tr("Setup"), tr("Setup automated compensation"));
    mAutoButton = make(tr("Auto"), tr("Auto-Calculate the compensation settings"));
    mFinishButton = make(tr("Finish"), tr("Finish automated compensation"));
    // The names are the ones the program has always used, whatever the language of the captions.
    mSetupButton->setObjectName(QStringLiteral("Setup"));
    mAutoButton->setObjectName(QStringLiteral("Auto"));
    mFinishButton->setObjectName(QStringLiteral("Finish"));
    connect(mSetupButton, &QPushButton::clicked, this, &TAcqCompControls::slotBtnSetupClicked);
    connect(mAutoButton, &QPushButton::clicked, this, &TAcqCompControls::slotBtnAutoClicked);
    connect(mFinishButton, &QPushButton::clicked, this, &TAcqCompControls::slotBtnFinishClicked);
}

QIcon TAcqCompControls::createIcon(const QString&)
{
    QIcon icon;
    for (const char* file : {":/Auvelle/shuffle_32x32.png", ":/Auvelle/shuffle_24x24.png", ":/Auvelle/shuffle_16x16.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

void TAcqCompControls::closeEvent(QCloseEvent* event)
{
    // Leaves the automated mode before the panel goes away; otherwise the mode would go on without
    // the buttons that end it.
    slotBtnFinishClicked();
    TFloatingPanel::closeEvent(event);
}

// --- accessors ---

QLabel* TAcqCompControls::label(int column) const
{
    return column >= 0 && column < int(mLabels.size()) ? mLabels[size_t(column)] : nullptr;
}

QLineEdit* TAcqCompControls::edit(int column) const
{
    return column >= 0 && column < int(mEdits.size()) ? mEdits[size_t(column)] : nullptr;
}

QSlider* TAcqCompControls::slider(int column) const
{
    return column >= 0 && column < int(mSliders.size()) ? mSliders[size_t(column)] : nullptr;
}

QRadioButton* TAcqCompControls::radioButton(int column) const
{
    return column >= 0 && column < int(mRadioButtons.size()) ? mRadioButtons[size_t(column)] : nullptr;
}

TCompControlWell* TAcqCompControls::well(int index) const
{
    return index >= 0 && index < int(mWells.size()) ? mWells[size_t(index)] : nullptr;
}

TRunItem* TAcqCompControls::runItem() const
{
    return mRunItem;
}

int TAcqCompControls::wellIndex(const TCompControlWell* well) const
{
    const auto found = std::find(mWells.begin(), mWells.end(), well);
    return found == mWells.end() ? -1 : int(found - mWells.begin());
}

// Translates a column to the run's source parameter, which is the index the matrix uses. The way
// is column, fluorescence parameter, source index; -1 means that there is no run, no transform or
// no such parameter.
int TAcqCompControls::sourceParameter(int column) const
{
    if (!mTransform || !mRunItem || column < 0 || column >= mTransform->mFluorescenceParameters.size())
        return -1;
    return mRunItem->parameter(mTransform->mFluorescenceParameters.at(column)).sourceIndex;
}

// Reads only the first character of the object name, so "3CompSlider" gives 3. This holds for
// columns 0 to 9; a tenth and higher column would need another encoding.
int TAcqCompControls::columnOfSender(const QObject* sender) const
{
    const QString name = sender ? sender->objectName() : QString();
    if (name.isEmpty() || !name.at(0).isDigit())
        return -1;
    const int column = name.at(0).digitValue();
    return column < columnCount() ? column : -1;
}

// Null as well when the current group is not an analysed one, so callers use the result as the
// test for that.
TAnalysedGroup* TAcqCompControls::currentAnalysedGroup() const
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    return model ? qobject_cast<TAnalysedGroup*>(model->currentGroup()) : nullptr;
}

bool TAcqCompControls::isAutoCompMode() const
{
    return mAssayManager && mAssayManager->isAutoCompMode();
}

// Gives the position of a channel number in the transform, which is also the index into its
// labels; -1 when it is not there.
int TAcqCompControls::dyeIndexOfChannel(int channel) const
{
    return mTransform ? int(mTransform->mChannelNumbers.indexOf(channel)) : -1;
}

// --- following the current run ---

void TAcqCompControls::slotCurrentGroupItemChanged(TGroupItem* newGroupItem)
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    if (!isAutoCompMode() && model)
    {
        TGroup* current = model->currentGroup();
        const bool analysed = qobject_cast<TAnalysedGroup*>(current) != nullptr;
        const bool topLevel = current && !model->indexForItem(current).parent().isValid();
        mSetupButton->setEnabled((analysed || topLevel) && !mLocked);
    }
    mRunItem = newGroupItem ? newGroupItem->runItem() : nullptr;
    if (mRunItem && mRunItem->hasLegacyParameterNames())
    {
        // Such runs are shown uncompensated: the panel keeps what it had.
        mSetupButton->setEnabled(false);
        return;
    }
    CZarvoEventTransform2* transform = mRunItem ? mRunItem->eventTransform() : nullptr;
    if (!transform)
    {
        // mShownTransform keeps its value here, so coming back to the same transform does not need
        // a new binding.
        mTransform = nullptr;
        setControlsLocked(true);
        return;
    }
    if (transform != mShownTransform)
    {
        // The sliders are locked while captions and values belong to different transforms.
        // bindTransform clicks a radio button, and mLocked still keeps the sliders disabled during
        // that.
        setControlsLocked(true);
        bindTransform(transform);
    }
    mTransform = transform;
    mShownTransform = transform;
    setControlsLocked(false);
    refreshSliders();
    refreshWells(mTransform);
    updateButtons();
}

void TAcqCompControls::setControlsLocked(bool lock)
{
    // The access right is tested on each call, so an unlock has no effect for a user to whom the
    // restriction applies.
    mLocked = lock || TAccessRights::appliesToCurrentUser(QLatin1String(TConstants::kDisableCompControlsChange));
    const int dye = mTransform ? mTransform->selectedIndex() : -1;
    // The selected dye's own column is disabled: it is the matrix diagonal, and not a spill-over
    // into another channel.
    for (int i = 0; i < columnCount(); ++i)
        setColumnEnabled(i, i != dye);
    // Compares the exact class name, so a class derived from TAcqRunItem would not count as live.
    const bool live = mRunItem && QLatin1String(mRunItem->metaObject()->className()) == QLatin1String("TAcqRunItem");
    const bool uncompensated = mRunItem && mRunItem->hasLegacyParameterNames();
    mSetupButton->setEnabled(!mLocked && !live && !uncompensated);
    // A lock holds the automated compensation's buttons too; in the mode they follow the lock both ways.
    if (isAutoCompMode())
        updateButtons();
    else if (mLocked)
    {
        mAutoButton->setEnabled(false);
        mFinishButton->setEnabled(false);
    }
}

void TAcqCompControls::setColumnEnabled(int column, bool on)
{
    if (column < 0 || column >= columnCount())
        return;
    mLabels[size_t(column)]->setEnabled(on);
    mEdits[size_t(column)]->setEnabled(on);
    // Locked edits are made read-only but stay enabled, so their numbers remain readable, while
    // locked sliders are disabled.
    mEdits[size_t(column)]->setReadOnly(mLocked);
    mSliders[size_t(column)]->setEnabled(on && !mLocked);
}

void TAcqCompControls::setColumnVisible(int column, bool on)
{
    if (column < 0 || column >= columnCount())
        return;
    mLabels[size_t(column)]->setVisible(on);
    mEdits[size_t(column)]->setVisible(on);
    mSliders[size_t(column)]->setVisible(on);
    if (QListWidgetItem* row = mDyeList->item(column))
        row->setHidden(!on);
}

// Gives the columns the names of this transform's parameters and hides those beyond them. It ends
// by clicking the radio button of the transform's selected dye, which fills the sliders through
// the same slot as a user's click.
void TAcqCompControls::bindTransform(CZarvoEventTransform2* transform)
{
    if (!transform)
        return;
    for (int i = 0; i < columnCount(); ++i)
    {
        if (i < transform->mPositions.size() && mRunItem)
        {
            const QString name = channelLabelOf(mRunItem->rawParameter(transform->mPositions.at(i)));
            mLabels[size_t(i)]->setText(name);
            mRadioButtons[size_t(i)]->setText(QStringLiteral("-% ") + name);
            setColumnVisible(i, true);
        }
        else
            setColumnVisible(i, false);
    }
    refreshWells(transform);
    if (!transform->mPositions.isEmpty())
    {
        int dye = transform->selectedIndex();
        // A stored selection outside the columns falls back to the first dye.
        if (dye < 0 || dye >= columnCount())
            dye = 0;
        // The slot looks at the bound transform, which is this one from now on.
        mTransform = transform;
        mRadioButtons[size_t(dye)]->click();
    }
}

void TAcqCompControls::slotRadioButtonClicked(bool checked)
{
    if (!checked || !mTransform)
        return;
    const int column = columnOfSender(sender());
    if (column < 0)
        return;
    // The selection is stored in the transform, not in the panel, so each transform remembers its
    // own dye. It has to be set before refreshSliders, which reads it.
    mTransform->setSelectedIndex(column);
    for (int i = 0; i < columnCount(); ++i)
        setColumnEnabled(i, i != column);
    refreshSliders();
    refreshWells(mTransform);
    updateButtons();
}

// --- sliders and edits ---

void TAcqCompControls::showPercent(int column, double percent)
{
    if (QLineEdit* e = edit(column))
        e->setText(QString::number(percent, 'f', 1));
}

// Fills sliders and edits from the matrix column of the selected dye. Coefficients are stored
// negative: -0.25 puts the slider at 250 and "25.0" into the edit.
void TAcqCompControls::refreshSliders()
{
    if (!mTransform)
        return;
    const int dyeSource = sourceParameter(mTransform->selectedIndex());
    if (dyeSource < 0)
        return;
    for (int i = 0; i < columnCount(); ++i)
    {
        const int row = sourceParameter(i);
        // A column whose parameter the current run does not have is hidden, and shown again for a
        // run that has it.
        mTable->setColumnHidden(i, row < 0);
        if (row < 0)
            continue;
        const float x = mTransform->coefficient(row, dyeSource);
        {
            // Without the blocker setValue would come back through slotCompSliderMoved, write the
            // truncated value into the matrix and start a recalculation for a mere display.
            const QSignalBlocker blocker(mSliders[size_t(i)]);
            mSliders[size_t(i)]->setValue(int(std::trunc(double(x) * -1000.0)));
        }
        showPercent(i, std::fabs(double(x) * 100.0));
    }
}

// The row is the channel of the column and the matrix column is the selected dye, the same order
// of indices as in refreshSliders.
void TAcqCompControls::setMatrixCoefficient(int column, float value)
{
    if (!mTransform)
        return;
    const int row = sourceParameter(column);
    const int dyeSource = sourceParameter(mTransform->selectedIndex());
    if (row < 0 || dyeSource < 0)
        return;
    mTransform->setCoefficient(row, dyeSource, value);
}

// Runs for a drag as well as for a value set by slotCompEditFinished. A value of 250 shows "25.0"
// and writes -0.25. The signal's true marks an intermediate update; the final one sends false.
void TAcqCompControls::slotCompSliderMoved(int value)
{
    if (!mTransform || mTransform->selectedIndex() < 0)
        return;
    auto* moved = qobject_cast<QSlider*>(sender());
    const int column = moved ? columnOfSender(moved) : -1;
    if (column < 0)
        return;
    showPercent(column, value / 10.0);
    setMatrixCoefficient(column, -float(value) / 1000.0f);
    mTransform->slotCompensationChanging();
    emit signalUpdatePlots(true);
    // A typed value is not followed by sliderReleased, as the slider was never held down, so the
    // final step is called here.
    if (!moved->isSliderDown())
        slotCompSliderReleased();
}

// The closing step of a change: the transform recalculates, a failure is shown to the user, the
// plots get their final update, and the current analysed group learns that its method changed.
void TAcqCompControls::slotCompSliderReleased()
{
    if (!mTransform)
        return;
    mTransform->slotCompensationChanged();
    tellRecomputeFailure();
    emit signalUpdatePlots(false);
    if (TAnalysedGroup* group = currentAnalysedGroup())
        group->slotMethodChanged();
}

void TAcqCompControls::slotCompEditFinished()
{
    auto* edited = qobject_cast<QLineEdit*>(sender());
    const int column = edited ? columnOfSender(edited) : -1;
    if (column < 0)
        return;
    const double percent = QLocale::c().toDouble(edited->text());
    // A hair above the typed value, so that a tenth written in decimals (2.3) does not truncate to the one
    // below through its binary form.
    mSliders[size_t(column)]->setValue(int(std::trunc(percent * 10.0 + 1e-7)));
}

// --- control wells ---

void TAcqCompControls::refreshWells(CZarvoEventTransform2* transform)
{
    for (TCompControlWell* w : mWells)
        w->hide();
    if (transform)
    {
        // The well at position b stands for channel b of the transform. Channels beyond kWellCount
        // get no well, and wells beyond the channels stay hidden.
        const int count = std::min<int>(int(transform->mChannelNumbers.size()), kWellCount);
        for (int b = 0; b < count; ++b)
        {
            TCompControlWell* w = mWells[size_t(b)];
            w->setChannel(transform->mChannelNumbers.at(b));
            w->setColour(transform->mChannelColours.value(b));
            w->update();
            w->show();
        }
    }
    mIsotypeWell->show();
}

// The one place where a well gets its run. Dye wells use their position as the index into the
// transform's control references; the isotype well has a separate member. Null means an empty well
// or no transform.
TRunItem* TAcqCompControls::controlForWell(const TCompControlWell* well) const
{
    if (!mTransform || !well)
        return nullptr;
    if (well == mIsotypeWell)
        return qobject_cast<TRunItem*>(mTransform->mCurrentControl.data());
    const int index = wellIndex(well);
    if (index < 0 || index >= mTransform->mControlReferences.size())
        return nullptr;
    return qobject_cast<TRunItem*>(mTransform->mControlReferences.at(index).data());
}

// The counterpart of controlForWell, with the same mapping. A null run empties the well; a
// position outside the references is ignored.
void TAcqCompControls::assignControl(TRunItem* run, const TCompControlWell* well)
{
    if (!mTransform || !well)
        return;
    if (well == mIsotypeWell)
    {
        mTransform->mCurrentControl = run;
        return;
    }
    const int index = wellIndex(well);
    if (index >= 0 && index < mTransform->mControlReferences.size())
        mTransform->mControlReferences[index] = run;
}

void TAcqCompControls::updateWellToolTip(TCompControlWell* well)
{
    if (!mTransform || !well)
        return;
    QString dye = QStringLiteral("???");
    if (well == mIsotypeWell)
        dye = mTransform->mIsotypeLabel;
    else if (const int index = dyeIndexOfChannel(well->channel()); index >= 0 && index < mTransform->mChannelLabels.size())
        dye = mTransform->mChannelLabels.at(index);
    const TRunItem* run = controlForWell(well);
    well->setToolTip(dye + QStringLiteral(": ") + (run ? run->wellId() : QStringLiteral("?")));
}

void TAcqCompControls::slotWellClicked()
{
    auto* clicked = qobject_cast<TCompControlWell*>(sender());
    if (!clicked || !mTransform || !isAutoCompMode())
        return;
    TRunItem* control = clicked->control();
    if (!control)
    {
        clicked->setHighlighted(false);
        return;
    }
    // Keeps the highlight on one well at most, the isotype well included.
    for (TCompControlWell* w : mWells)
        w->setHighlighted(w == clicked);
    mIsotypeWell->setHighlighted(clicked == mIsotypeWell);

    TGroupModel* model = mAssayManager->groupModel();
    // Makes the control's run the current one, if the group holds it. This can change the group
    // model's current item, so the group is read again below.
    if (TAnalysedGroup* group = currentAnalysedGroup())
    {
        if (TAnalysedGroupItem* item = group->itemForRun(control))
            model->setCurrentGroupItem(item);
    }
    TAnalysedGroup* group = currentAnalysedGroup();
    TGateManager* gates = group ? group->gateManager() : nullptr;
    TGate* mainGate = gates ? gates->findGate(QStringLiteral("Gate")) : nullptr;
    const bool isotype = clicked == mIsotypeWell;
    TGate* dyeGate = nullptr;
    if (!isotype && gates)
    {
        const int dye = dyeIndexOfChannel(clicked->channel());
        // Gates are found by name: "Gate" is the main one, and "Gate." followed by the dye's label
        // belongs to the clicked well's dye. The isotype well has no gate of its own.
        dyeGate = gates->findGate(QStringLiteral("Gate.%1").arg(mTransform->mChannelLabels.value(dye)));
    }

    const QList<TPlotBase*> plots = mAssayManager->autoCompPlots();
    const QVector<int>& channels = mTransform->mChannelNumbers;
    for (int i = 0; i < channels.size(); ++i)
    {
        TPlotBase* plot = plots.value(i);
        if (!plot)
            continue;
        // Gives the first position of the channel number, so a channel listed twice uses the log
        // partner of its first entry. Without a partner the plot is emptied.
        const int k = int(channels.indexOf(channels.at(i)));
        const int parameter = mTransform->mLogPartners.value(k, -1);
        if (parameter < 0)
        {
            plot->slotSetBaseGroupItem(nullptr);
            plot->setRegionsVisible(false);
            continue;
        }
        plot->setXParameter(control->parameterName(parameter));
        // Clicking a dye's well shows regions only in the plot of that dye, which uses the main
        // gate, while the other plots use the dye's gate. For the isotype control every plot
        // counts as its own.
        const bool own = isotype || channels.at(i) == clicked->channel();
        plot->setRegionsVisible(own);
        plot->setGate(own ? mainGate : dyeGate, true);
    }

    const int index = wellIndex(clicked);
    // Selects the clicked dye, so the sliders show its matrix column. The isotype well has index
    // -1 and leaves the selection as it is.
    if (index >= 0 && index < columnCount())
        mRadioButtons[size_t(index)]->click();
}

// --- automated compensation ---

void TAcqCompControls::updateButtons()
{
    TGroupModel* model = mAssayManager ? mAssayManager->groupModel() : nullptr;
    TGroup* current = model ? model->currentGroup() : nullptr;
    bool qualifying = false;
    if (auto* analysed = qobject_cast<TAnalysedGroup*>(current))
    {
        // An analysed group qualifies if it is the automated compensation's own group or stands
        // directly below the analysed group list. Any group at the top level of the model
        // qualifies as well.
        qualifying = analysed == mAssayManager->autoCompGroup()
            || analysed->parentItem() == mAssayManager->analysedGroupList();
    }
    if (current && !model->indexForItem(current).parent().isValid())
        qualifying = true;

    if (!mTransform || !qualifying)
    {
        mSetupButton->setEnabled(false);
        mAutoButton->setEnabled(false);
    }
    else if (isAutoCompMode())
    {
        mSetupButton->setEnabled(false);
        mAutoButton->setEnabled(!mLocked);
    }
    else
    {
        mSetupButton->setEnabled(!mLocked);
        mAutoButton->setEnabled(false);
    }
    mFinishButton->setEnabled(mAutoButton->isEnabled());
    for (QPushButton* button : {mSetupButton, mAutoButton, mFinishButton})
        button->repaint();
}

void TAcqCompControls::slotBtnSetupClicked()
{
    if (isAutoCompMode())
        return;
    updateButtons();
    // Hidden, not merely off screen: the panel itself may be hidden.
    for (TCompControlWell* w : mWells)
    {
        if (!w->isHidden())
            w->setEnabled(true);
    }
    if (!mIsotypeWell->isHidden())
        mIsotypeWell->setEnabled(true);

    emit signalSetup();

    // Read after signalSetup, because a directly connected receiver runs within the emit and can
    // make another run current.
    CZarvoEventTransform2* transform = mTransform;
    if (!transform || !mRunItem)
        return;
    QStringList names;
    QStringList shortNames;
    for (const int parameter : std::as_const(transform->mLogPartners))
    {
        const TParamInfo info = mRunItem->parameter(parameter);
        names.append(info.name);
        shortNames.append(channelLabelOf(info));
    }
    if (names.isEmpty())
        return;
    if (mAssayManager)
        mAssayManager->applyAutoCompChannels(names, shortNames);
    // Setup starts from no compensation at all, because the controls have to be measured
    // uncompensated. The two slots then run in the same order as for a dragged slider: changing,
    // then changed.
    transform->resetToIdentity();
    transform->slotCompensationChanging();
    transform->slotCompensationChanged();
    tellRecomputeFailure();
    refreshSliders();
    refreshWells(transform);
    updateButtons();
    if (mAssayManager)
    {
        const QList<TPlotBase*> plots = mAssayManager->autoCompPlots();
        for (int i = 0; i < plots.size(); ++i)
        {
            // Plots without a dye to show are hidden. slotBtnFinishClicked shows them again.
            if (plots.at(i))
                plots.at(i)->setVisible(i < transform->mLogPartners.size());
        }
    }
    emit signalUpdatePlots(false);
}

// Also called by closeEvent, so it must work outside the automated mode: the wells are then just
// disabled, and signalClose is not sent.
void TAcqCompControls::slotBtnFinishClicked()
{
    for (TCompControlWell* w : mWells)
    {
        w->setEnabled(false);
        w->setHighlighted(false);
    }
    mIsotypeWell->setEnabled(false);
    mIsotypeWell->setHighlighted(false);
    updateButtons();
    if (!mAssayManager)
        return;
    for (TPlotBase* plot : mAssayManager->autoCompPlots())
    {
        if (plot && plot->isHidden())
            plot->show();
    }
    if (mAssayManager->isAutoCompMode())
    {
        emit signalClose();
        // Out of the mode now: its buttons give way to "Setup".
        updateButtons();
    }
}

void TAcqCompControls::tellRecomputeFailure()
{
    const QString failure = mRunItem ? mRunItem->takeRecomputeFailure() : QString();
    if (!failure.isEmpty())
        TMessageBox::warning(this, tr("Compensation Controls"), failure);
}

// Uses mTransform without a test, so the caller has to have checked it, as slotBtnAutoClicked does
// at its start.
void TAcqCompControls::announceChange()
{
    mTransform->slotCompensationChanged();
    tellRecomputeFailure();
    emit signalUpdatePlots(false);
    if (TAnalysedGroup* group = currentAnalysedGroup())
        group->slotMethodChanged();
}

// The whole matrix from the controls' mean signals: each control's row of signals, less the isotype
// background, normalised to its own dye and inverted. The controls are measured uncompensated; when the
// signals do not make a square table, or the table does not invert, the compensation the user had is put
// back and the user told, rather than writing coefficients of a failed calculation.
void TAcqCompControls::slotBtnAutoClicked()
{
    CZarvoEventTransform2* transform = mTransform;
    TAnalysedGroup* group = currentAnalysedGroup();
    TStatItemModel* stats = group ? group->statModel() : nullptr;
    TStatTemplate* statTemplate = stats ? stats->statTemplate() : nullptr;
    if (!transform || !isAutoCompMode() || !statTemplate)
        return;
    const QVector<int>& channels = transform->mChannelNumbers;
    const QStringList& dyes = transform->mChannelLabels;

    struct Control
    {
        // May be null in the list of known controls, when the group does not hold the run; never
        // null among those taking part.
        TAnalysedGroupItem* item;
        int dye;
    };
    // Wells with a control of a known dye, and those of them whose run the group holds (taking part).
    std::vector<Control> known;
    std::vector<Control> taking;
    for (const TCompControlWell* w : mWells)
    {
        TRunItem* run = w->control();
        const int dye = int(channels.indexOf(w->channel()));
        if (!run || dye < 0)
            continue;
        TAnalysedGroupItem* item = group->itemForRun(run);
        known.push_back({item, dye});
        if (item)
            taking.push_back({item, dye});
    }

    // Points a statistic of the template at the parameter of the given dye. A name the template
    // does not have is skipped.
    const auto setStatParameter = [&](const QString& name, int dye) {
        const int row = statTemplate->findStat(name);
        if (QStandardItem* cell = row >= 0 ? statTemplate->item(row, TStatTemplate::kParameterColumn) : nullptr)
            cell->setData(transform->mPositionNames.value(dye), TStatItem::kDataRole);
    };
    std::vector<int> sources;
    for (const Control& r : taking)
    {
        sources.push_back(transform->mPositions.value(r.dye, -1));
        // The statistic is named after the control's dye and the measured dye. Controls of dyes A
        // and B need A.A, A.B, B.A and B.B; a known control that takes no part still adds a
        // column, which makes the table not square.
        for (const Control& c : known)
            setStatParameter(dyes.value(r.dye) + QLatin1Char('.') + dyes.value(c.dye), c.dye);
    }
    for (const Control& c : known)
        setStatParameter(QStringLiteral("ISO.") + dyes.value(c.dye), c.dye);
    const int n = int(taking.size());

    // What the user had, to go back to when the controls give no compensation.
    const int size = transform->size();
    // The full matrix, stored row by row: the coefficient at row, column is at row * size +
    // column. The restoring loop uses the same formula.
    std::vector<float> previous(size_t(size) * size_t(size));
    for (int row = 0; row < size; ++row)
    {
        for (int column = 0; column < size; ++column)
            previous[size_t(row * size + column)] = transform->coefficient(row, column);
    }

    transform->resetToIdentity();
    announceChange();
    // The cells are read right below, so the recalculation has to be finished here. Otherwise the
    // values would still be those of the old compensation.
    stats->slotRecalcStatsSynchronously();

    int background = -1;
    if (TRunItem* isotype = mIsotypeWell->control())
    {
        if (TAnalysedGroupItem* item = group->itemForRun(isotype))
            background = stats->rowOf(item);
    }

    std::vector<float> backgrounds;
    std::vector<std::vector<float>> signalRows;
    for (const Control& r : taking)
    {
        const int row = stats->rowOf(r.item);
        // A control without a row in the statistics is left out, so there are fewer rows than n
        // and the square test refuses the calculation.
        if (row < 0)
            continue;
        const QString dye = dyes.value(r.dye);
        if (background >= 0)
            backgrounds.push_back(cellValue(stats, background, stats->findStatColumn(QStringLiteral("ISO.") + dye)));
        std::vector<float> values;
        for (const Control& c : known)
            values.push_back(cellValue(stats, row, stats->findStatColumn(dye + QLatin1Char('.') + dyes.value(c.dye))));
        signalRows.push_back(std::move(values));
    }

    QString refusal;
    bool square = n > 0 && int(signalRows.size()) == n;
    for (const std::vector<float>& values : signalRows)
        square = square && int(values.size()) == n;
    std::vector<float> table(size_t(n) * size_t(n));
    std::vector<float> inverse(size_t(n) * size_t(n), 0.0f);
    if (n == 0)
        refusal = tr("No control of a dye is assigned to a well whose run the group holds.");
    else if (!square)
        refusal = tr("Every control in a well must be a run of the group, with a row in its statistics.");
    else
    {
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                // The background belongs to the measured dye j, so it is taken off column-wise.
                // Signals of 1000 and 120 with backgrounds of 100 and 20 give 900 and 100. Without
                // an isotype run in the group the list is empty and nothing is taken off.
                table[size_t(i * n + j)] = signalRows[size_t(i)][size_t(j)]
                    - (int(backgrounds.size()) == n ? backgrounds[size_t(j)] : 0.0f);
            }
        }
        if (transform->invertMatrix(table.data(), n, inverse.data()) != 0)
            refusal = tr("The controls' signals do not give a compensation (the spill-over table does not invert).");
    }

    if (!refusal.isEmpty())
    {
        for (int row = 0; row < size; ++row)
        {
            for (int column = 0; column < size; ++column)
                transform->setCoefficient(row, column, previous[size_t(row * size + column)]);
        }
        // The statistics and plots still stand on the identity matrix, so putting the coefficients
        // back is not enough: the change has to be announced again.
        announceChange();
        refreshSliders();
        TMessageBox::warning(this, tr("Compensation Controls"),
                             refusal + QLatin1Char('\n') + tr("The compensation has not been changed."));
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            if (sources[size_t(i)] >= 0 && sources[size_t(j)] >= 0)
                transform->setCoefficient(sources[size_t(j)], sources[size_t(i)], inverse[size_t(i * n + j)]);
        }
    }
    announceChange();
    refreshSliders();
}
