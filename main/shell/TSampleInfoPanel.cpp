/*
 * Shows the sample values of the current group item's run and writes edits straight back to it.
 * slotCurrentGroupItemChanged() loads the fields and remembers the item; the editing slots then
 * find the run through that item each time. Changes to the dilution factor or original volume also
 * make the analysed group's statistics recalculate, and finishing the sample ID refreshes the
 * sample name there. Numbers are displayed rounded, so they are read back through numberOf(),
 * which protects the stored precision.
 */
#include "shell/TSampleInfoPanel.h"

#include "kit/TDoubleValidator.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// Accepts null, so the slots can pass the remembered item without testing it first.
TRunItem* runOf(TGroupItem* item)
{
    return item ? item->runItem() : nullptr;
}

// The statistics table of the analysed group the item belongs to, when there is one.
TStatItemModel* statModelOf(TGroupItem* item)
{
    TAnalysedGroup* group = item ? item->analysedGroup() : nullptr;
    return group ? group->statModel() : nullptr;
}

// Also serves as the test for an untouched field in numberOf(), so display and comparison must
// keep using this same format.
QString sampleValue(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'g', 3);
}

// The edit's number; the run's own value while the edit still shows it. The fields show three significant
// digits, and leaving one untouched must not round the stored value to them.
double numberOf(const QLineEdit* edit, double stored)
{
    // A stored 1.2345 is shown as "1.23"; while the text is still "1.23" the result is 1.2345.
    // Typing "1.230" counts as an edit and gives 1.23.
    if (edit->text() == sampleValue(stored))
        return stored;
    bool ok = false;
    // The edit's locale is tried first, then the plain C notation with a decimal point. Text that
    // neither can read gives 0.
    const double value = edit->locale().toDouble(edit->text(), &ok);
    return ok ? value : edit->text().toDouble();
}
} // namespace

TSampleInfoPanel::TSampleInfoPanel(QWidget* parent) : TFloatingPanel(parent)
{
    move(500, 100);
    setMinimumWidth(300);
    resize(300, 400);
    setWindowTitle(tr("Sample Info"));
    initPanel(tr("Show Sample Info"), tr("Hide Sample Info"), tr("I"));

    auto* box = new QVBoxLayout;
    box->addLayout(buildForm());
    box->addStretch();
    panelLayout()->addLayout(box);
    // The panel starts hidden.
    hide();
}

// The program's own picture; the lettered icon of every panel stands in when the picture is not built in.
QIcon TSampleInfoPanel::createIcon(const QString& text)
{
    const QString large = QStringLiteral(":/Auvelle/about_32x32.png");
    if (!QFile::exists(large))
        return TFloatingPanel::createIcon(text);
    // One icon holds three sizes, so Qt can choose the closest one for the place where it is
    // drawn.
    QIcon icon(large);
    icon.addFile(QStringLiteral(":/Auvelle/about_24x24.png"));
    icon.addFile(QStringLiteral(":/Auvelle/about_16x16.png"));
    return icon;
}

QGridLayout* TSampleInfoPanel::buildForm()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    QFont labelFont = font();
    labelFont.setBold(true);
    QFont valueFont = font();
    valueFont.setBold(false);

    int row = 0;
    // Captures the row counter by reference, so the order of the calls below sets the order on the
    // panel.
    auto addRow = [&](const QString& text, QWidget* value)
    {
        auto* label = new QLabel(text, this);
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFont(valueFont);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    auto valueLabel = [this]
    {
        auto* label = new QLabel(this);
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    };
    auto numberEdit = [this](double bottom, double top, int decimals)
    {
        auto* edit = new QLineEdit(this);
        // The edit is the validator's parent and deletes it along with itself.
        auto* validator = new TDoubleValidator(bottom, top, decimals, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        return edit;
    };

    mSampleIdEdit = new QLineEdit(this);
    mSampleNumberLabel = valueLabel();
    mDilutionFactorEdit = numberEdit(1.0, 1024.0, 2);
    mOriginalVolumeEdit = numberEdit(1.0, 1024.0, 2);
    mQuantityEdit = numberEdit(0.0, 1e20, 4);
    mThresholdParameterLabel = valueLabel();
    mThresholdValueLabel = valueLabel();
    mCountGateLabel = valueLabel();

    addRow(tr("Sample ID:"), mSampleIdEdit);
    addRow(tr("Sample No:"), mSampleNumberLabel);
    addRow(tr("Dilution Factor:"), mDilutionFactorEdit);
    addRow(tr("Original Volume:"), mOriginalVolumeEdit);
    addRow(tr("Quantity:"), mQuantityEdit);
    addRow(tr("Threshold Parameter:"), mThresholdParameterLabel);
    addRow(tr("Threshold Value:"), mThresholdValueLabel);
    addRow(tr("Count Gate:"), mCountGateLabel);

    // editingFinished comes on Return or loss of focus, not from setText(), so loading a run does
    // not write its rounded values back. It can also come without a change, hence the comparisons
    // in the slots.
    connect(mSampleIdEdit, &QLineEdit::editingFinished, this, &TSampleInfoPanel::slotSampleIDEditFinished);
    connect(mDilutionFactorEdit, &QLineEdit::editingFinished, this,
            &TSampleInfoPanel::slotDilutionFactorEditFinished);
    connect(mOriginalVolumeEdit, &QLineEdit::editingFinished, this,
            &TSampleInfoPanel::slotOriginalVolumeEditFinished);
    connect(mQuantityEdit, &QLineEdit::editingFinished, this, &TSampleInfoPanel::slotQuantityEditFinished);
    return grid;
}

void TSampleInfoPanel::slotCurrentGroupItemChanged(TGroupItem* newItem, TGroupItem* /*oldItem*/)
{
    mCurrentItem = newItem;
    const TRunItem* run = runOf(newItem);
    // Without a run all fields are emptied, so that values of the previous run do not stay
    // visible.
    if (!run)
    {
        for (QLineEdit* edit : {mSampleIdEdit, mDilutionFactorEdit, mOriginalVolumeEdit, mQuantityEdit})
            edit->clear();
        for (QLabel* label :
             {mSampleNumberLabel, mThresholdParameterLabel, mThresholdValueLabel, mCountGateLabel})
            label->clear();
        return;
    }
    mSampleIdEdit->setText(run->sampleId());
    mSampleNumberLabel->setText(run->sampleNumber());
    mDilutionFactorEdit->setText(sampleValue(run->dilutionFactor()));
    mOriginalVolumeEdit->setText(sampleValue(run->originalVolume()));
    mQuantityEdit->setText(sampleValue(run->quantity()));
    mThresholdParameterLabel->setText(run->thresholdParameterName());
    mThresholdValueLabel->setText(QString::number(run->thresholdValue()));
    const QString countGate = run->countGate();
    // An empty count gate means that no gate restricts the count, and is shown as "All Events".
    mCountGateLabel->setText(countGate.isEmpty() ? tr("All Events") : countGate);
}

void TSampleInfoPanel::slotSampleIDEditFinished()
{
    TRunItem* run = runOf(mCurrentItem);
    if (run && mSampleIdEdit->text() != run->sampleId())
        run->setSampleId(mSampleIdEdit->text());
    // Done even if the ID is unchanged, as long as the item belongs to an analysed group with a
    // statistics model.
    if (TStatItemModel* model = statModelOf(mCurrentItem))
        model->slotUpdateSampleName(mCurrentItem);
}

void TSampleInfoPanel::slotDilutionFactorEditFinished()
{
    TRunItem* run = runOf(mCurrentItem);
    if (!run)
        return;
    const double value = numberOf(mDilutionFactorEdit, run->dilutionFactor());
    // An exact comparison works here because numberOf() returns the stored value itself for an
    // untouched field. Leaving early spares the statistics a needless recalculation.
    if (value == run->dilutionFactor())
        return;
    run->setDilutionFactor(value);
    if (TStatItemModel* model = statModelOf(mCurrentItem))
        model->slotRecalcExpressions();
}

void TSampleInfoPanel::slotOriginalVolumeEditFinished()
{
    TRunItem* run = runOf(mCurrentItem);
    if (!run)
        return;
    const double value = numberOf(mOriginalVolumeEdit, run->originalVolume());
    if (value == run->originalVolume())
        return;
    // Store the volume before asking for the recalculation, so that the expressions can see the
    // new value.
    run->setOriginalVolume(value);
    if (TStatItemModel* model = statModelOf(mCurrentItem))
        model->slotRecalcExpressions();
}

void TSampleInfoPanel::slotQuantityEditFinished()
{
    // Written without a comparison, since an untouched field yields the stored quantity again. No
    // recalculation is requested, unlike for dilution factor and volume.
    if (TRunItem* run = runOf(mCurrentItem))
        run->setQuantity(numberOf(mQuantityEdit, run->quantity()));
}
