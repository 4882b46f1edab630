/*
 * Builds and runs a form that collects several new stats for one marker: each metric has a check
 * box and a name field, with more rows for a second parameter and boxes for quadrants. Ticking a
 * box enables its name field, and the enabled fields are the selection that validation and the
 * result accessors read. A new marker or gate rewrites the name prefix, the prefix rewrites the
 * row names, and a changed row name runs slotValidate, which decides whether OK can be pressed.
 * The constructor builds and prefills the form; a caller then runs execForMarker or
 * execChooseMarker and reads the accessors once it returns true.
 */
#include "stats/TNewStatDialog.h"

#include "kit/TDialogRunner.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "stats/TParameterSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace
{
// Minimum label width of a labelled row; the fields of stacked rows line up as long as their label
// texts fit into it.
const int kLabelWidth = 110;
const int kNameLength = 50;
// Dynamic property of the two parameter buttons that holds the bare parameter name. The button
// text is a description for the user and can't serve as a key.
const char* const kParameterProperty = "ParameterShortName";

// Translates in the context "TNewStatDialogClass", while tr() in this class looks under
// "TNewStatDialog". A text moved from one call to the other needs its translation moved as well.
QString formText(const char* text)
{
    return QCoreApplication::translate("TNewStatDialogClass", text);
}

// Dialog codes of the rows; the Y rows return the metric of their X counterpart.
enum
{
    // statParameterText takes a code of 1000 or more for a Y row, so the metric codes of
    // TStatTemplate have to stay below this value.
    kYMean = 1000,
    kYMedian = 1001,
    kYPercentCV = 1002
};

// The row is created without a parent and takes over label and field through its layout; the
// caller has to put it into a layout of the dialog, which then owns it.
QWidget* labelledRow(const char* objectName, QLabel* label, QWidget* field)
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setMinimumWidth(kLabelWidth);
    layout->addWidget(label);
    layout->addWidget(field, 1);
    return row;
}

QLabel* namedLabel(const char* objectName, const char* text)
{
    auto* label = new QLabel(formText(text));
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLineEdit* nameField(const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    // The limit also cuts texts set by code. With a prefix of 50 characters the suffixes fall away
    // and the row names become equal, which validateStatName then reports as duplicates.
    field->setMaxLength(kNameLength);
    return field;
}

// A run parameter as the user knows it: its short name with the parameter's name behind it.
QString parameterDescription(const TRunItem* run, const QString& name)
{
    if (!run || name.isEmpty())
        return {};
    // A name the run doesn't know is shown as it stands, so the button still tells what is set.
    if (run->parameterIndex(name) < 0)
        return name;
    const QString shortName = run->shortNameOf(name);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the short name is not
    // replaced.
    return shortName.isEmpty() || shortName == name ? name : QStringLiteral("%1 (%2)").arg(shortName, name);
}
} // namespace

TNewStatDialog::TNewStatDialog(QWidget* parent, TGroupItem* groupItem, const QString& prefix,
                               const QString& markerName, bool quadrant, const QString& xParameter,
                               const QString& yParameter)
    : QDialog(parent)
    , mGroupItem(groupItem)
    , mQuadrant(quadrant)
{
    // Has to come first: the widget pointers and the metric maps used below are empty until the
    // form is built.
    setupForm();

    QFont plain = mMarkerNameLE->font();
    plain.setBold(false);
    QList<QWidget*> watched = {mMarkerNameLE, mMarkerCB, mGateCB, mStatNameBaseLE};
    for (QLineEdit* field : std::as_const(mNameFields))
        watched.append(field);
    watched << mXParamSelectButton << mYParamSelectButton;
    for (QCheckBox* box : std::as_const(mQuadBoxes))
        watched.append(box);
    for (QWidget* widget : std::as_const(watched))
        widget->setFont(plain);
    mShowOnPlot->setFont(plain);
    // The dialog filters its own events too, which catches keys that a child widget left unhandled
    // and passed up to it.
    installEventFilter(this);
    for (QWidget* widget : std::as_const(watched))
        widget->installEventFilter(this);
    mShowOnPlot->hide();

    // Slots run in the order they were connected, so the row names are rewritten before
    // slotValidate looks at them. Both connections must exist before the prefix is set further
    // down, or the rows would keep the sample names from setupForm.
    connect(mStatNameBaseLE, &QLineEdit::textChanged, this, &TNewStatDialog::slotRootStatNameChanged);
    connect(mStatNameBaseLE, &QLineEdit::textChanged, this, &TNewStatDialog::slotValidate);
    for (QLineEdit* field : std::as_const(mNameFields))
        connect(field, &QLineEdit::textChanged, this, &TNewStatDialog::slotValidate);
    for (QCheckBox* box : std::as_const(mQuadBoxes))
        connect(box, &QCheckBox::toggled, this, &TNewStatDialog::slotValidate);
    connect(mMarkerNameLE, &QLineEdit::textChanged, this, &TNewStatDialog::slotMarkerNameChanged);
    connect(mMarkerCB, &QComboBox::currentIndexChanged, this, &TNewStatDialog::slotMarkerChanged);
    connect(mGateCB, &QComboBox::currentIndexChanged, this, &TNewStatDialog::slotGateChanged);
    connect(mXParamSelectButton, &QPushButton::clicked, this, &TNewStatDialog::slotParamChangeHandler);
    connect(mYParamSelectButton, &QPushButton::clicked, this, &TNewStatDialog::slotParamChangeHandler);

    if (const TRunItem* run = groupItem ? groupItem->runItem() : nullptr)
    {
        // One row per linear parameter; its logarithmic counterpart is the row's second button.
        for (const QString& name : run->rawParameterNames(false))
        {
            // The three lists grow together, one entry each per parameter, because
            // TParameterSelector refuses lists of unequal length. An empty logarithmic name gives
            // a row without a "Log" button.
            mParameterDescriptions.append(parameterDescription(run, name));
            mParameterNames.append(name);
            mLogParameterNames.append(run->logPartnerName(name));
        }
        setParameterButton(mXParamSelectButton, xParameter);
        setParameterButton(mYParamSelectButton, yParameter);
    }

    const QFontMetrics metrics(plain);
    // One and a half times the text height, cut to a whole pixel: a text 15 pixels high gives 22.
    const int height = int(1.5 * metrics.boundingRect(QStringLiteral(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789()"))
                                     .height());
    mMarkerCB->setFixedHeight(height);
    mGateCB->setFixedHeight(height);

    // The first item added to an empty combo box becomes current and would emit
    // currentIndexChanged. slotMarkerChanged would then replace the quadrant flag, marker name and
    // title by those for "All Events".
    mMarkerCB->blockSignals(true);
    mMarkerCB->clear();
    mMarkerCB->addItem(tr("All Events"), QVariant::fromValue<QObject*>(nullptr));
    if (const TRegionManager* regions = groupItem ? groupItem->regionManager() : nullptr)
    {
        for (int slot = 0; slot < regions->count(); ++slot)
        {
            // Slots without a region are skipped, so an index in the combo box need not equal the
            // slot number; the region is found through the item's data instead.
            if (TRegion* region = regions->regionAt(slot))
                mMarkerCB->addItem(region->name(), QVariant::fromValue<QObject*>(region));
        }
    }
    mMarkerCB->blockSignals(false);

    mQuadrant = quadrant;
    mStatNameBaseLE->clear();
    mMarkerNameLE->clear();
    mStatNameBaseLE->setText(prefix);
    // A marker name that isn't empty rewrites the prefix through slotMarkerNameChanged, so the
    // prefix argument set just before lasts only when markerName is empty.
    mMarkerNameLE->setText(markerName);
    // Hides or shows the Y rows before the search below, which passes over hidden boxes.
    setYParameterMetricsVisible(!yParameter.isEmpty());

    // Start with the first row whose default name is acceptable.
    bool chosen = false;
    for (int code : std::as_const(mMetricCodes))
    {
        QCheckBox* box = mCheckBoxes.value(code);
        // isHidden() asks for the box's own state. isVisible() would be false for every box here,
        // as the dialog isn't on screen yet.
        if (!box->isEnabled() || box->isHidden())
            continue;
        box->setChecked(true);
        // Called directly because setChecked emits nothing for a box that is already ticked, as
        // the Percent box is after setupForm.
        slotValidate();
        if (mOkButton->isEnabled())
        {
            chosen = true;
            break;
        }
        box->setChecked(false);
    }
    if (!chosen)
        slotValidate();
}

void TNewStatDialog::setupForm()
{
    setObjectName(QStringLiteral("TNewStatDialogClass"));
    resize(400, 635);
    setMinimumSize(400, 600);
    setWindowTitle(formText("Create Stat(s) for R1"));
    auto* layout = new QVBoxLayout(this);

    mMarkerLabel = namedLabel("mMarkerLabel", "Create Marker:");
    mMarkerNameLE = nameField(QStringLiteral("mMarkerNameLE"));
    mMarkerNameLE->setText(QStringLiteral("R1"));
    mMarkerW = labelledRow("mMarkerW", mMarkerLabel, mMarkerNameLE);
    layout->addWidget(mMarkerW);

    mMarkerCB = new QComboBox;
    mMarkerCB->setObjectName(QStringLiteral("mMarkerCB"));
    mMarkerCBW = labelledRow("mMarkerCBW", namedLabel("label_2", "Marker:"), mMarkerCB);
    layout->addWidget(mMarkerCBW);

    mGateCB = new QComboBox;
    mGateCB->setObjectName(QStringLiteral("mGateCB"));
    mGateCB->addItem(formText("- None -"));
    mGateW = labelledRow("mGateW", namedLabel("label_4", "Gate:"), mGateCB);
    layout->addWidget(mGateW);

    mStatNameBaseLE = nameField(QStringLiteral("mStatNameBaseLE"));
    mStatNameBaseLE->setText(QStringLiteral("Stat.R1"));
    layout->addWidget(labelledRow("mStatNameW", namedLabel("label", "Stat Name Prefix:"), mStatNameBaseLE));

    // One metric row of the form: key goes into the object names and suffix into the default stat
    // name. They differ for the Y rows, where key "MeanY" goes with suffix "Mean.Y".
    struct Row
    {
        int code;
        const char* text;
        const char* key;
        const char* suffix;
    };
    const auto addRows = [this](QGridLayout* grid, int firstRow, std::initializer_list<Row> rows)
    {
        int r = firstRow;
        for (const Row& row : rows)
        {
            auto* box = new QCheckBox(formText(row.text));
            box->setObjectName(QStringLiteral("mStatName%1CB").arg(QLatin1String(row.key)));
            auto* field = nameField(QStringLiteral("mStatName%1LE").arg(QLatin1String(row.key)));
            field->setText(QStringLiteral("Stat.R1.") + QLatin1String(row.suffix));
            // Matches the unticked box; from here on the box's toggled signal alone switches the
            // field.
            field->setEnabled(false);
            grid->addWidget(box, r, 0);
            grid->addWidget(field, r, 1);
            registerMetric(row.code, box, field);
            ++r;
        }
    };

    auto* metrics = new QGroupBox(formText(" Metrics "));
    metrics->setObjectName(QStringLiteral("mStatTypesW"));
    auto* metricsGrid = new QGridLayout(metrics);
    metricsGrid->setColumnStretch(1, 1);
    addRows(metricsGrid, 0,
            {{TStatTemplate::kPercent, "Percent", "Percent", "Percent"},
             {TStatTemplate::kCount, "Count", "Count", "Count"},
             {TStatTemplate::kConcentration, "Concentration", "Concentration", "Concentration"}});
    layout->addWidget(metrics);

    // Builds the group for one parameter and stores its select button in the member passed by
    // reference. The button takes grid row 0, so the metric rows start at 1.
    const auto parameterBox = [&](const char* objectName, const char* title, const char* buttonName,
                                  QPushButton*& button, std::initializer_list<Row> rows)
    {
        auto* group = new QGroupBox(formText(title));
        group->setObjectName(QString::fromLatin1(objectName));
        auto* grid = new QGridLayout(group);
        grid->setColumnStretch(1, 1);
        button = new QPushButton;
        button->setObjectName(QString::fromLatin1(buttonName));
        grid->addWidget(new QLabel(formText("Parameter:")), 0, 0);
        grid->addWidget(button, 0, 1);
        addRows(grid, 1, rows);
        layout->addWidget(group);
        return group;
    };
    mXParamGB = parameterBox("mXParamGB", " X Parameter Metrics ", "mXParamSelectButton", mXParamSelectButton,
                             {{TStatTemplate::kMean, "Mean", "Mean", "Mean"},
                              {TStatTemplate::kMedian, "Median", "Median", "Median"},
                              {TStatTemplate::kPercentCV, "% CV", "PercentCV", "PercentCV"}});
    mYParamGB = parameterBox("mYParamGB", " Y Parameter Metrics ", "mYParamSelectButton", mYParamSelectButton,
                             {{kYMean, "Mean", "MeanY", "Mean.Y"},
                              {kYMedian, "Median", "MedianY", "Median.Y"},
                              {kYPercentCV, "% CV", "PercentCVY", "PercentCV.Y"}});
    // This already fires slotValidate, which returns early because the OK button doesn't exist
    // yet.
    mCheckBoxes.value(TStatTemplate::kPercent)->setChecked(true);

    mQuadRegionsW = new QGroupBox(formText(" Quad Regions "));
    mQuadRegionsW->setObjectName(QStringLiteral("mQuadRegionsW"));
    auto* quadGrid = new QGridLayout(mQuadRegionsW);
    const char* quadTexts[] = {"Upper Left", "Upper Right", "Lower Left", "Lower Right"};
    const char* quadKeys[] = {"UL", "UR", "LL", "LR"};
    // The loop index sets both the place and the later bit: q = 2 lands in row 1, column 0, and
    // selectedQuadrants reports it as 1 << 2 = 4. Reordering the boxes changes the bits that
    // callers receive.
    for (int q = 0; q < 4; ++q)
    {
        auto* box = new QCheckBox(formText(quadTexts[q]));
        box->setObjectName(QStringLiteral("mQuadRegionCB_%1").arg(QLatin1String(quadKeys[q])));
        box->setChecked(true);
        quadGrid->addWidget(box, q / 2, q % 2);
        mQuadBoxes.append(box);
    }
    mShowOnPlot = new QCheckBox(formText("Show on plot"));
    mShowOnPlot->setObjectName(QStringLiteral("mQuadRegionCB_ShowOnPlot"));
    quadGrid->addWidget(mShowOnPlot, 0, 2);
    layout->addWidget(mQuadRegionsW);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    mOkButton = new QPushButton(formText("OK"));
    mOkButton->setObjectName(QStringLiteral("mOkButton"));
    mOkButton->setDefault(true);
    // Without a focus policy the button can't take the keyboard focus from the fields; Return is
    // handled in eventFilter.
    mOkButton->setFocusPolicy(Qt::NoFocus);
    mCancelButton = new QPushButton(formText("Cancel"));
    mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
    mCancelButton->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(mOkButton);
    buttons->addWidget(mCancelButton);
    layout->addLayout(buttons);
    connect(mOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Each call places the second widget right after the first, so the pairs must run from front
    // to back. Both widgets must already be in the same window, which is why this follows the
    // layout work.
    QWidget::setTabOrder(mMarkerNameLE, mMarkerCB);
    QWidget::setTabOrder(mMarkerCB, mGateCB);
    QWidget::setTabOrder(mGateCB, mStatNameBaseLE);
    QWidget::setTabOrder(mStatNameBaseLE, mCheckBoxes.value(TStatTemplate::kCount));
    QWidget::setTabOrder(mCheckBoxes.value(TStatTemplate::kCount), mNameFields.value(TStatTemplate::kCount));
    QWidget::setTabOrder(mNameFields.value(TStatTemplate::kCount), mCheckBoxes.value(TStatTemplate::kConcentration));
    QWidget::setTabOrder(mCheckBoxes.value(TStatTemplate::kConcentration),
                         mNameFields.value(TStatTemplate::kConcentration));
    QWidget* previous = mNameFields.value(TStatTemplate::kConcentration);
    for (QCheckBox* box : std::as_const(mQuadBoxes))
    {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
}

void TNewStatDialog::registerMetric(int code, QCheckBox* box, QLineEdit* field)
{
    mMetricCodes.append(code);
    mCheckBoxes.insert(code, box);
    mNameFields.insert(code, field);
    // The field is switched before slotValidate runs, since validation reads the selection from
    // the enabled state. With the two connections swapped it would judge the selection as it was
    // before the click.
    connect(box, &QCheckBox::toggled, field, &QLineEdit::setEnabled);
    connect(box, &QCheckBox::toggled, this, &TNewStatDialog::slotValidate);
}

// Runs the dialog for a marker fixed by the caller: the marker and gate choosers stay hidden and
// the name field shows the marker. The name can be edited, and is checked, only when the marker is
// to be created.
bool TNewStatDialog::execForMarker(bool createMarker)
{
    mMarkerW->show();
    mMarkerNameLE->setEnabled(createMarker);
    if (createMarker)
    {
        mMarkerLabel->setText(formText("Create Marker:"));
    }
    else
    {
        mMarkerLabel->setText(formText("Marker:"));
        // Choosing the entry in the hidden combo box runs slotMarkerChanged, which loads
        // parameters, title and quadrant mode from the region. The match respects case, and
        // without a match the values from the constructor remain.
        const int index = mMarkerCB->findText(mMarkerNameLE->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            mMarkerCB->setCurrentIndex(index);
    }
    mXParamGB->setTitle(formText(" X Parameter Metrics "));
    mMarkerCBW->hide();
    mGateW->hide();
    mQuadRegionsW->setVisible(mQuadrant);
    slotValidate();
    TDialogRunner::Request request;
    return TDialogRunner::exec(*this, request) == QDialog::Accepted;
}

// Runs the dialog with marker and gate open to choice. The marker name field is hidden but still
// filled, because markerName() reads it in both modes.
bool TNewStatDialog::execChooseMarker()
{
    mMarkerW->hide();
    mMarkerCBW->show();
    // The gate list is rebuilt on each run without signals; the two slots called below then bring
    // the form up to date once, after both lists are complete.
    mGateCB->blockSignals(true);
    mGateCB->clear();
    mGateCB->addItem(QStringLiteral("Ungated"), QVariant::fromValue<QObject*>(nullptr));
    if (const TGateManager* gates = mGroupItem ? mGroupItem->gateManager() : nullptr)
    {
        for (int slot = 0; slot < gates->gateCount(); ++slot)
        {
            TGate* gate = gates->gate(slot);
            if (gate && !gate->name().isEmpty())
                mGateCB->addItem(gate->name(), QVariant::fromValue<QObject*>(gate));
        }
    }
    mGateCB->blockSignals(false);
    // Must precede slotGateChanged, since gateName() returns an empty name while this row is
    // hidden.
    mGateW->show();
    slotMarkerChanged();
    slotGateChanged();
    TDialogRunner::Request request;
    return TDialogRunner::exec(*this, request) == QDialog::Accepted;
}

void TNewStatDialog::slotRootStatNameChanged(QString prefix)
{
    // Every row gets a new name, including names typed by hand and rows not ticked. Prefix "R1"
    // gives "R1.Mean.Y"; an empty prefix gives "Mean.Y" without a leading dot.
    const QString pattern = prefix.isEmpty() ? QStringLiteral("%1") : prefix + QStringLiteral(".%1");
    const std::pair<int, const char*> suffixes[] = {
        {TStatTemplate::kPercent, "Percent"}, {TStatTemplate::kCount, "Count"},
        {TStatTemplate::kConcentration, "Concentration"}, {TStatTemplate::kMean, "Mean"},
        {TStatTemplate::kMedian, "Median"}, {TStatTemplate::kPercentCV, "PercentCV"},
        {kYMean, "Mean.Y"}, {kYMedian, "Median.Y"}, {kYPercentCV, "PercentCV.Y"}};
    for (const auto& [code, suffix] : suffixes)
    {
        if (QLineEdit* field = mNameFields.value(code))
            field->setText(pattern.arg(QLatin1String(suffix)));
    }
}

void TNewStatDialog::slotMarkerNameChanged()
{
    updateStatNamePrefix();
}

void TNewStatDialog::slotGateChanged()
{
    updateStatNamePrefix();
}

// Joins marker and gate: "R1" and "Live" give "R1.Live", one alone gives just its name, and
// neither gives "Stat". Names edited by hand survive if the resulting prefix is the one already
// shown, because setText then emits no change.
void TNewStatDialog::updateStatNamePrefix()
{
    const QString marker = markerName();
    const QString gate = gateName();
    QString prefix;
    if (marker.isEmpty())
        prefix = gate.isEmpty() ? tr("Stat") : gate;
    else
        prefix = gate.isEmpty() ? marker : marker + QLatin1Char('.') + gate;
    mStatNameBaseLE->setText(prefix);
}

void TNewStatDialog::slotMarkerChanged()
{
    // "All Events" carries a null pointer and so leads to the branch without a region.
    auto* region = qobject_cast<TRegion*>(mMarkerCB->currentData().value<QObject*>());
    mQuadrant = region && region->regionKind() == 3;
    mQuadRegionsW->setVisible(mQuadrant);
    // Also starts the renaming of prefix and rows through the field's textChanged signal.
    mMarkerNameLE->setText(region ? region->name() : QString());
    if (region)
    {
        mXParamGB->setTitle(formText(" X Parameter Metrics "));
        QString kind = region->kindName();
        if (kind == QLatin1String("Ellipse"))
            kind = QStringLiteral("Elliptic");
        setWindowTitle(tr("Add New Stats for %1 Marker").arg(kind));
        setParameterButton(mXParamSelectButton, region->xParameter());
        if (region->yParameter().isEmpty())
        {
            setYParameterMetricsVisible(false);
        }
        else
        {
            setYParameterMetricsVisible(true);
            setParameterButton(mYParamSelectButton, region->yParameter());
        }
    }
    else
    {
        // Without a region the X button keeps its parameter, and the title drops the "X" because
        // only one parameter is on offer.
        setWindowTitle(tr("Add New Stats"));
        setYParameterMetricsVisible(false);
        mXParamGB->setTitle(formText(" Parameter Metrics "));
    }
    slotValidate();
}

void TNewStatDialog::setYParameterMetricsVisible(bool visible)
{
    for (int code : {int(kYMean), int(kYMedian), int(kYPercentCV)})
    {
        // Unticking disables the name field, which takes the row out of the selection; hiding
        // alone would leave its stat in the result. Rows shown again later come back unticked.
        if (!visible)
            mCheckBoxes.value(code)->setChecked(false);
    }
    mYParamGB->setVisible(visible);
    for (int code : {int(kYMean), int(kYMedian), int(kYPercentCV)})
    {
        // Boxes and fields are hidden one by one besides their group, as the constructor asks each
        // box for its own hidden state.
        mCheckBoxes.value(code)->setVisible(visible);
        mNameFields.value(code)->setVisible(visible);
    }
}

// The name goes into the property and its description into the text; the two have to be set
// together, as the accessors read only the property.
void TNewStatDialog::setParameterButton(QPushButton* button, const QString& name)
{
    button->setProperty(kParameterProperty, name);
    button->setText(parameterDescription(mGroupItem ? mGroupItem->runItem() : nullptr, name));
}

QString TNewStatDialog::parameterShortName(QPushButton* button) const
{
    return button ? button->property(kParameterProperty).toString() : QString();
}

// Opens the selector at the clicked button and returns at once; the choice arrives later in
// slotParamChanged. The button is taken from sender(), so a direct call does nothing.
void TNewStatDialog::slotParamChangeHandler()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    // Remembers which button the answer belongs to. If the selector closes without a choice, this
    // stays set until the next click replaces it.
    mPendingButton = button;
    const QPoint centre = button->mapToGlobal(button->rect().center());
    if (TParameterSelector* selector =
            TParameterSelector::showParameterSelector(centre, mParameterDescriptions, mParameterNames,
                                                      mLogParameterNames, parameterShortName(button), this))
        connect(selector, &TParameterSelector::signalParameterSelected, this, &TNewStatDialog::slotParamChanged);
}

void TNewStatDialog::slotParamChanged(QString name)
{
    if (mPendingButton && !name.isEmpty())
        setParameterButton(mPendingButton, name);
    mPendingButton = nullptr;
}

// Sets or clears the mark; a cleared field gets a white base and loses its tooltip. The colours of
// the disabled state are left alone.
void TNewStatDialog::markFieldError(QWidget* field, bool error, const QString& message)
{
    QPalette palette = field->palette();
    // Also while another window is active, so that the mark stays while the user looks elsewhere.
    const QColor base = error ? QColor(255, 160, 160) : QColor(255, 255, 255);
    palette.setColor(QPalette::Active, QPalette::Base, base);
    palette.setColor(QPalette::Inactive, QPalette::Base, base);
    field->setPalette(palette);
    field->setToolTip(error ? message : QString());
}

TStatTemplate* TNewStatDialog::statisticsTemplate() const
{
    const TAnalysisMethod* method = mGroupItem ? mGroupItem->analysisMethod() : nullptr;
    return method ? method->statTemplate() : nullptr;
}

// The names one row will create. In quadrant mode that is one suffixed name per ticked quadrant,
// so with Upper Left and Lower Right ticked the row gives two, for bits 1 and 8. With no quadrant
// ticked the list is empty.
QStringList TNewStatDialog::statNamesOf(QLineEdit* field) const
{
    if (!mQuadrant)
        return {field->text()};
    QStringList names;
    for (int bit : selectedQuadrants())
        names.append(TStatTemplate::quadrantSuffixed(field->text(), bit));
    return names;
}

// Checks one chosen row and marks its field, stopping at the first failure: empty name, same name
// in another chosen row, no template, or a name the template already holds.
bool TNewStatDialog::validateStatName(QLineEdit* field)
{
    const QString text = field->text();
    if (text.isEmpty())
    {
        markFieldError(field, true, tr("The stat name can't be empty."));
        return false;
    }
    for (int code : selectedMetricCodes())
    {
        QLineEdit* other = mNameFields.value(code);
        // Both fields of a pair are marked. The comparison is mutual, so the other row finds the
        // same duplicate at its turn and doesn't clear the mark.
        if (other != field && other->text() == text)
        {
            markFieldError(field, true, tr("Duplicate stat name"));
            markFieldError(other, true, tr("Duplicate stat name"));
            return false;
        }
    }
    const TStatTemplate* statTemplate = statisticsTemplate();
    if (!statTemplate)
    {
        markFieldError(field, true, tr("Unexpected error: null TStatTemplate reference."));
        return false;
    }
    for (const QString& name : statNamesOf(field))
    {
        // Looks up the names as they will be created, with quadrant suffixes, while the message
        // quotes the text the user typed.
        if (statTemplate->hasStat(name))
        {
            markFieldError(field, true, tr("The name \"%1\" is already used for another stat.").arg(text));
            return false;
        }
    }
    markFieldError(field, false, QString());
    return true;
}

bool TNewStatDialog::validateMarkerName()
{
    // A hidden or disabled field stands for an existing marker, whose name is of course taken
    // already, so there is nothing to check. isVisibleTo() also works before the dialog is on
    // screen.
    if (!mMarkerNameLE->isVisibleTo(this) || !mMarkerNameLE->isEnabled())
    {
        markFieldError(mMarkerNameLE, false, QString());
        return true;
    }
    const QString name = mMarkerNameLE->text();
    if (name.isEmpty())
    {
        markFieldError(mMarkerNameLE, true, tr("The marker name can not be empty."));
        return false;
    }
    const TRegionManager* regions = mGroupItem ? mGroupItem->regionManager() : nullptr;
    const TGateManager* gates = mGroupItem ? mGroupItem->gateManager() : nullptr;
    // Without both managers the name can't be checked, so OK stays off; the field turns red
    // without a message.
    if (!regions || !gates)
    {
        markFieldError(mMarkerNameLE, true, QString());
        return false;
    }
    // A new marker may not share its name with a region or with a gate.
    const bool taken = regions->findRegion(name) || gates->findGate(name);
    markFieldError(mMarkerNameLE, taken, tr("A region named \"%1\" already exists.").arg(name));
    return !taken;
}

// Checks the whole form afresh and switches OK and "Show on plot". It runs on each change of a row
// name, metric box or quadrant box, so it must not change texts or ticks itself.
void TNewStatDialog::slotValidate()
{
    // The form is still being built.
    if (!mOkButton)
        return;
    bool quadrantsOk = true;
    if (mQuadrant)
        quadrantsOk = !selectedQuadrants().isEmpty();
    int counted = 0;
    QSet<QString> names;
    bool namesValid = true;
    // The marks of rows no longer chosen go; the chosen rows are checked afresh.
    for (int code : std::as_const(mMetricCodes))
    {
        if (!mNameFields.value(code)->isEnabled())
            markFieldError(mNameFields.value(code), false, QString());
    }
    for (int code : selectedMetricCodes())
    {
        QLineEdit* field = mNameFields.value(code);
        ++counted;
        names.insert(field->text());
        if (!validateStatName(field))
            namesValid = false;
    }
    const bool markerValid = validateMarkerName();
    // The set drops equal names: two rows both called "R1" give counted = 2 but one name, and OK
    // stays off. An empty set means that no metric is ticked.
    mOkButton->setEnabled(!names.isEmpty() && quadrantsOk && names.size() == counted && namesValid && markerValid);
    // Offered only in quadrant mode with a single stat name.
    mShowOnPlot->setEnabled(mQuadrant && names.size() == 1);
}

bool TNewStatDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
    {
        // Only an answer that passed every check may close the dialog.
        if (mOkButton->isEnabled())
            accept();
        // The key is swallowed even if OK is off, so it never reaches the focused widget. Escape
        // and other keys pass on as usual.
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
    {
        // If the key reached the dialog itself, the search starts from the widget that has the
        // focus.
        moveFocus(widget && widget != this ? widget : focusWidget(), key == Qt::Key_Tab);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Moves to the next or previous name field that is shown and enabled, passing over check boxes,
// combo boxes and buttons. Fields of unticked rows are disabled and thus skipped.
void TNewStatDialog::moveFocus(QWidget* from, bool forward)
{
    if (!from)
        return;
    QWidget* next = forward ? from->nextInFocusChain() : from->previousInFocusChain();
    // The focus chain is a ring, so coming back to the start means there is no other field and the
    // focus stays.
    while (next && next != from)
    {
        if (qobject_cast<QLineEdit*>(next) && next->isVisibleTo(this) && next->isEnabled())
        {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    }
}

QString TNewStatDialog::markerName() const
{
    return mMarkerNameLE->text();
}

QString TNewStatDialog::gateName() const
{
    // Tests the row's own state, which still holds after the dialog has closed and its children
    // are no longer visible.
    if (mGateW->isHidden())
        return {};
    const auto* gate = qobject_cast<TGate*>(mGateCB->currentData().value<QObject*>());
    return gate ? gate->name() : QString();
}

// Derives the selection from the enabled fields. The map is sorted by code, so the order is by
// code and not by row on the form, with the Y rows at the end.
QList<int> TNewStatDialog::selectedMetricCodes() const
{
    QList<int> codes;
    for (auto it = mNameFields.cbegin(); it != mNameFields.cend(); ++it)
    {
        if (it.value()->isEnabled())
            codes.append(it.key());
    }
    return codes;
}

int TNewStatDialog::statCount() const
{
    return int(selectedMetricCodes().size());
}

int TNewStatDialog::statMetric(int i) const
{
    // An index out of range gives -1, which the default branch returns unchanged. A Y row is
    // turned into the metric of its X counterpart; statParameterText tells the two apart.
    const int code = selectedMetricCodes().value(i, -1);
    switch (code)
    {
    case kYMean:
        return TStatTemplate::kMean;
    case kYMedian:
        return TStatTemplate::kMedian;
    case kYPercentCV:
        return TStatTemplate::kPercentCV;
    default:
        return code;
    }
}

QString TNewStatDialog::statName(int i) const
{
    // An index out of range finds no field and gives an empty name.
    const QLineEdit* field = mNameFields.value(selectedMetricCodes().value(i, -1));
    return field ? field->text() : QString();
}

QString TNewStatDialog::statParameterText(int i) const
{
    // Percent, Count and Concentration, like an index out of range, give the parameter of the X
    // button.
    const int code = selectedMetricCodes().value(i, -1);
    return parameterShortName(code >= kYMean ? mYParamSelectButton : mXParamSelectButton);
}

// One bit per ticked box: Upper Left 1, Upper Right 2, Lower Left 4, Lower Right 8. The boxes
// count even while their group is hidden, so callers inside this class test mQuadrant first.
QList<int> TNewStatDialog::selectedQuadrants() const
{
    QList<int> bits;
    for (int q = 0; q < mQuadBoxes.size(); ++q)
    {
        if (mQuadBoxes[q]->isChecked())
            bits.append(1 << q);
    }
    return bits;
}

bool TNewStatDialog::showOnPlot() const
{
    // A tick that remains on the box after it was disabled doesn't count.
    return mShowOnPlot->isEnabled() && mShowOnPlot->isChecked();
}

void TNewStatDialog::setShowOnPlot(bool on)
{
    mShowOnPlot->setChecked(on);
}

void TNewStatDialog::setShowOnPlotVisible(bool visible)
{
    mShowOnPlot->setVisible(visible);
}

// In quadrant mode this is longer than statCount(): two metrics with three quadrants give six
// names.
QStringList TNewStatDialog::allStatNames() const
{
    QStringList names;
    for (int code : selectedMetricCodes())
        names.append(statNamesOf(mNameFields.value(code)));
    return names;
}
