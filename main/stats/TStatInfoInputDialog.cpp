/*
 * Asks for the name, marker, metric, parameter and quadrants of a statistic. The constructor
 * builds all the fields, but the parameter list stays empty until setRunItem() fills it from a
 * run. The chosen metric decides whether the parameter box can be used. After the dialog is
 * accepted, the caller reads the result through the getters, which take it straight from the
 * widgets.
 */
#include "stats/TStatInfoInputDialog.h"

#include "kit/TLogoPicture.h"
#include "model/TRunItem.h"
#include "regions/TGateNameValidator.h"
#include "regions/TStatTemplate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
const int kStatNameLength = 50;

// The parameter as the user knows it: its short name with the parameter's name behind it.
QString displayText(const TRunItem* run, int index)
{
    const QString name = run->parameterName(index);
    const QString shortName = run->parameterShortName(index);
    // A short name "CD4" for a parameter "FL1-A" gives "CD4 (FL1-A)"; a missing or identical short
    // name gives the parameter's name alone.
    return shortName.isEmpty() || shortName == name ? name : QStringLiteral("%1 (%2)").arg(shortName, name);
}
} // namespace

TStatInfoInputDialog::TStatInfoInputDialog(QWidget* parent, int layout, bool quadrantChoice,
                                           const QString& defaultParameter, const QStringList& parameterFilter)
    : QDialog(parent)
    , mLayout(layout)
    , mDefaultParameter(defaultParameter)
    , mParameterFilter(parameterFilter)
{
    setMinimumSize(415, 150);
    setWindowTitle(tr("Add New Stat Marker"));

    // The input fields use a font that is not bold even if the dialog's own font is, and the combo
    // boxes take their fixed height from it.
    QFont plain = font();
    plain.setBold(false);
    const int comboHeight = QFontMetrics(plain).lineSpacing() + 6;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addLayout(form);

    mStatNameEdit = new QLineEdit;
    mStatNameEdit->setObjectName(QStringLiteral("mStatNameEdit"));
    mStatNameEdit->setMaxLength(kStatNameLength);
    mStatNameEdit->setFont(plain);
    form->addRow(tr("Stat Name: "), mStatNameEdit);

    mMarkerNameEdit = new QLineEdit;
    mMarkerNameEdit->setObjectName(QStringLiteral("mMarkerNameEdit"));
    mMarkerNameEdit->setFont(plain);
    // Only layout 0 lets the user type the marker name, with the validator checking it. Otherwise
    // the field just shows the name given by setMarkerName(), without a frame.
    if (layout == 0)
    {
        mMarkerNameEdit->setValidator(new TGateNameValidator(mMarkerNameEdit));
    }
    else
    {
        mMarkerNameEdit->setReadOnly(true);
        mMarkerNameEdit->setFrame(false);
    }
    form->addRow(tr("Marker Name: "), mMarkerNameEdit);

    mMetricBox = new QComboBox;
    mMetricBox->setObjectName(QStringLiteral("mMetricBox"));
    mMetricBox->setFont(plain);
    mMetricBox->setFixedHeight(comboHeight);
    // A custom expression is no stat of a marker.
    mMetricBox->addItems(TStatTemplate::statMetricNames().mid(0, TStatTemplate::kCustomExpression));
    // The row doubles as the metric's code, see metricCode(), so the items must keep the order of
    // the template's constants. Cutting the list at its end leaves the codes before it unchanged.
    mMetricBox->setCurrentIndex(TStatTemplate::kPercent);
    form->addRow(tr("Metric: "), mMetricBox);

    mParameterBox = new QComboBox;
    mParameterBox->setObjectName(QStringLiteral("mParameterBox"));
    mParameterBox->setFont(plain);
    mParameterBox->setFixedHeight(comboHeight);
    mParameterLabel = new QLabel(tr("Parameter:"));
    form->addRow(mParameterLabel, mParameterBox);

    mQuadrantPanel = new QWidget;
    mQuadrantPanel->setObjectName(QStringLiteral("mQuadrantPanel"));
    auto* quadrants = new QVBoxLayout(mQuadrantPanel);
    quadrants->setContentsMargins(0, 0, 0, 0);
    quadrants->setSpacing(0);
    mQuadrantGroup = new QButtonGroup(this);
    // Several quadrants may be ticked at once. The group serves only to find a box by its id,
    // which is the quadrant's bit.
    mQuadrantGroup->setExclusive(false);
    // tr() below gets a variable, which the translation tools cannot collect, so the texts are
    // marked here.
    const std::pair<const char*, int> boxes[] = {
        {QT_TR_NOOP("Upper Left"), 1}, {QT_TR_NOOP("Upper Right"), 2},
        {QT_TR_NOOP("Lower Left"), 4}, {QT_TR_NOOP("Lower Right"), 8}};
    for (const auto& [text, bit] : boxes)
    {
        auto* box = new QCheckBox(tr(text));
        box->setObjectName(QStringLiteral("mQuadrantCB%1").arg(bit));
        box->setFont(plain);
        quadrants->addWidget(box);
        mQuadrantGroup->addButton(box, bit);
    }
    // A disabled panel also makes selectedQuadrants() return an empty list, whatever the boxes
    // hold.
    mQuadrantPanel->setEnabled(quadrantChoice);
    mQuadrantLabel = new QLabel(tr("Quad Region: "));
    form->addRow(mQuadrantLabel, mQuadrantPanel);

    auto* bottom = new QHBoxLayout;
    mLogoLabel = new QLabel;
    mLogoLabel->setObjectName(QStringLiteral("mLogoLabel"));
    const QPixmap logo = logoPicture();
    mLogoLabel->setPixmap(logo);
    mLogoLabel->setMinimumSize(logo.width(), logo.height() + 6);
    mLogoLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(mLogoLabel);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    bottom->addWidget(mButtonBox);
    outer->addLayout(bottom);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(mMetricBox, &QComboBox::currentIndexChanged, this, &TStatInfoInputDialog::slotMetricSelectionChanged);
    // The metric was set before the signal was connected, so the slot is run once by hand to set
    // the parameter box's first state.
    slotMetricSelectionChanged(0);
}

void TStatInfoInputDialog::setStatName(const QString& name)
{
    mStatNameEdit->setText(name);
}

void TStatInfoInputDialog::setMarkerName(const QString& name)
{
    mMarkerNameEdit->setText(name);
}

QString TStatInfoInputDialog::statName() const
{
    return mStatNameEdit->text();
}

QString TStatInfoInputDialog::markerName() const
{
    return mMarkerNameEdit->text();
}

// Fills the box with the run's parameters that pass the filter; an empty filter lets all through.
// The run is only pointed to, so it must live as long as parameterName() may be called. With a
// null or empty run the box keeps its former entries.
void TStatInfoInputDialog::setRunItem(TRunItem* run)
{
    mRunItem = run;
    if (!mParameterBox || !run || run->parameterCount() == 0)
        return;
    mParameterBox->clear();
    mParameterIndexes.clear();
    int selected = 0;
    for (int i = 0; i < run->parameterCount(); ++i)
    {
        const QString name = run->parameterName(i);
        if (!mParameterFilter.isEmpty() && !mParameterFilter.contains(name))
            continue;
        // The size before appending is the row this parameter is about to get. If the filter keeps
        // parameters 1 and 3 and the default is 3, the list holds 1, 3 and row 1 is selected.
        // Without a match row 0 stays selected.
        if (name == mDefaultParameter)
            selected = int(mParameterIndexes.size());
        mParameterBox->addItem(displayText(run, i));
        mParameterIndexes.append(i);
    }
    mParameterBox->setCurrentIndex(selected);
}

QString TStatInfoInputDialog::parameterName() const
{
    if (!mRunItem)
        return {};
    // Translates the box row back to the run's parameter index, as the filter can make them
    // differ. With no row selected, currentIndex() is -1 and value() passes on -1 instead of
    // reading outside the list.
    return mRunItem->parameterName(mParameterIndexes.value(mParameterBox->currentIndex(), -1));
}

int TStatInfoInputDialog::metricCode() const
{
    return mMetricBox->currentIndex();
}

QList<int> TStatInfoInputDialog::selectedQuadrants() const
{
    QList<int> bits;
    if (!mQuadrantPanel->isEnabled())
        return bits;
    // The ids are asked for in rising order, so upper left and lower right ticked give 1, 8.
    for (int bit : {1, 2, 4, 8})
    {
        const QAbstractButton* box = mQuadrantGroup->button(bit);
        if (box && box->isChecked())
            bits.append(bit);
    }
    return bits;
}

void TStatInfoInputDialog::slotMetricSelectionChanged(int index)
{
    // Disabling the box does not clear it: parameterName() goes on returning the selected
    // parameter for the other metrics, so callers have to look at metricCode() as well.
    mParameterBox->setEnabled(index == TStatTemplate::kMean || index == TStatTemplate::kMedian ||
                              index == TStatTemplate::kPercentCV);
    adjustSize();
}

bool TStatInfoInputDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The size is fitted after the base class has handled the event. Polish comes before the
    // dialog is first shown, when the style and fonts that decide the size are in place.
    if (event->type() == QEvent::Polish)
        adjustSize();
    return handled;
}
