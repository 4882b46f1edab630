#include "acq/TAcqPrepareDialog.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace
{
QString translated(const char* text)
{
    return QCoreApplication::translate("TAcqPrepareDialogClass", text);
}

QString richParagraphs(std::initializer_list<const char*> paragraphs)
{
    QString html = QStringLiteral("<html><body>");
    for (const char* paragraph : paragraphs)
        html += QStringLiteral("<p>") + translated(paragraph) + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

QString mainWindowTitle()
{
    TMainWindowServices* services = TMainWindowServices::instance();
    QWidget* window = services ? services->window() : nullptr;
    return window ? window->windowTitle() : QString();
}

QString settingsValue(const char* key)
{
    TSettings settings;
    return settings.value(QLatin1String(key)).toString();
}

void setSettingsValue(const char* key, const QString& value)
{
    TSettings settings;
    settings.setValue(QLatin1String(key), value);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QGroupBox* makePanel(QDialog* dialog, const char* name)
{
    auto* panel = new QGroupBox(dialog);
    panel->setObjectName(QLatin1String(name));
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    return panel;
}

// Paths and check boxes read as plain text beneath the bold panel titles.
void unbold(QWidget* widget, QDialog* dialog)
{
    QFont font = dialog->font();
    font.setBold(false);
    widget->setFont(font);
}

QLabel* makePathLabel(QGroupBox* panel, QDialog* dialog, const char* name, bool wordWrap)
{
    auto* label = new QLabel(panel);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(wordWrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the dialog beyond the screen.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(200);
    unbold(label, dialog);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, int minWidth, int minHeight)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(minWidth, minHeight);
    button->setAutoDefault(false);
    return button;
}

// One override row: "Retrieve from:", "Choose" and the file's path beside them.
QGridLayout* makeOverrideRow(QGroupBox* panel, QDialog* dialog, const char* layoutName, QCheckBox*& check,
                             const char* checkName, QPushButton*& choose, const char* chooseName,
                             QLabel*& label, const char* labelName, bool wordWrap)
{
    auto* layout = new QGridLayout(panel);
    layout->setObjectName(QLatin1String(layoutName));
    check = new QCheckBox(panel);
    check->setObjectName(QLatin1String(checkName));
    unbold(check, dialog);
    choose = makeButton(panel, chooseName, 140, 0);
    label = makePathLabel(panel, dialog, labelName, wordWrap);
    layout->addWidget(check, 0, 0);
    layout->addWidget(choose, 0, 1);
    layout->addWidget(label, 0, 2);
    layout->setColumnStretch(2, 1);
    return layout;
}
} // namespace

void Ui_TAcqPrepareDialogClass::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TAcqPrepareDialogClass"));
    dialog->resize(640, 360);
    dialog->setMinimumWidth(560);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    groupBox_2 = makePanel(dialog, "groupBox_2");
    datasetLayout = new QHBoxLayout(groupBox_2);
    datasetLayout->setObjectName(QStringLiteral("datasetLayout"));
    mSelectOutputFCSFileButton = makeButton(groupBox_2, "mSelectOutputFCSFileButton", 140, 0);
    mDatasetPathLabel = makePathLabel(groupBox_2, dialog, "mDatasetPathLabel", false);
    datasetLayout->addWidget(mSelectOutputFCSFileButton);
    datasetLayout->addWidget(mDatasetPathLabel, 1);
    verticalLayout->addWidget(groupBox_2);

    mAnalysisMethodPanel = makePanel(dialog, "mAnalysisMethodPanel");
    methodLayout = makeOverrideRow(mAnalysisMethodPanel, dialog, "methodLayout", mOverrideAnalysisMethodCB,
                                   "mOverrideAnalysisMethodCB", mChooseAnalysisMethodOverrideButton,
                                   "mChooseAnalysisMethodOverrideButton", mAcquisitionTemplateLabel,
                                   "mAcquisitionTemplateLabel", false);
    verticalLayout->addWidget(mAnalysisMethodPanel);

    mSettingsPanel = makePanel(dialog, "mSettingsPanel");
    settingsLayout =
        makeOverrideRow(mSettingsPanel, dialog, "settingsLayout", mOverrideSettingsCB, "mOverrideSettingsCB",
                        mChooseSettingsOverrideButton, "mChooseSettingsOverrideButton",
                        mSettingsOverridePathLabel, "mSettingsOverridePathLabel", true);
    verticalLayout->addWidget(mSettingsPanel);

    mCompensationPanel = makePanel(dialog, "mCompensationPanel");
    compensationLayout = makeOverrideRow(
        mCompensationPanel, dialog, "compensationLayout", mOverrideCompensationCB, "mOverrideCompensationCB",
        mChooseCompensationOverrideButton, "mChooseCompensationOverrideButton",
        mCompensationOverridePathLabel, "mCompensationOverridePathLabel", false);
    verticalLayout->addWidget(mCompensationPanel);

    verticalLayout->addStretch(1);
    buttonLayout = new QHBoxLayout;
    buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mCancelButton = makeButton(dialog, "mCancelButton", 100, 40);
    mSkipAdjustSettingsButton = makeButton(dialog, "mSkipAdjustSettingsButton", 100, 40);
    mGoButton = makeButton(dialog, "mGoButton", 160, 40);
    buttonLayout->addWidget(mCancelButton);
    buttonLayout->addWidget(mSkipAdjustSettingsButton);
    buttonLayout->addWidget(mGoButton);
    verticalLayout->addLayout(buttonLayout);

    retranslateUi(dialog);
    // Room around the bold caption, which otherwise touches the button's frame.
    mSelectOutputFCSFileButton->setMinimumWidth(
        std::max(140, mSelectOutputFCSFileButton->sizeHint().width() + 24));
}

void Ui_TAcqPrepareDialogClass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(translated("Prepare For Acquisition"));
    groupBox_2->setTitle(translated(" Dataset "));
    mSelectOutputFCSFileButton->setText(translated("Select Output FCS file"));
    mSelectOutputFCSFileButton->setToolTip(richParagraphs(
        {"Select the FCS file to store the dataset.", "You can create a new file or select an existing file.",
         "When selecting an existing file, you may choose to overwrite the file or append to it "
         "(these options may not always be available, based on user privilege settings)"}));

    mAnalysisMethodPanel->setTitle(translated(" Analysis Method "));
    mOverrideAnalysisMethodCB->setText(translated("Retrieve from:"));
    mOverrideAnalysisMethodCB->setToolTip(
        translated("When checked, the Analysis Method from the selected file will be used for this dataset.\n"
                   "When unchecked, the default Analysis Method will be used."));
    mChooseAnalysisMethodOverrideButton->setText(translated("Choose"));
    mChooseAnalysisMethodOverrideButton->setToolTip(
        translated("Choose a ZST file or a ZPK file to retrieve an Analysis Method from."));

    mSettingsPanel->setTitle(translated(" Settings "));
    mOverrideSettingsCB->setText(translated("Retrieve from:"));
    mOverrideSettingsCB->setToolTip(
        translated("When checked, the Settings from the selected file will be used for this dataset.\n"
                   "When unchecked, the default Settings will be used."));
    mChooseSettingsOverrideButton->setText(translated("Choose"));
    mChooseSettingsOverrideButton->setToolTip(
        translated("Choose a FCS file or a ZST file to retrieve settings from."));

    mCompensationPanel->setTitle(translated(" Compensation "));
    mOverrideCompensationCB->setText(translated("Retrieve from:"));
    mOverrideCompensationCB->setToolTip(
        translated("When checked, the Compensation from the selected file will be used for this dataset.\n"
                   "When unchecked, no compensation will be used."));
    mChooseCompensationOverrideButton->setText(translated("Choose"));
    mChooseCompensationOverrideButton->setToolTip(
        translated("Choose an FCS file or a ZST file to retrieve compensation from."));

    mCancelButton->setText(translated("Cancel"));
    mCancelButton->setToolTip(translated("Cancel acquisition and close this dialog."));
    mSkipAdjustSettingsButton->setText(translated("Acquire"));
    mSkipAdjustSettingsButton->setToolTip(
        richParagraphs({"Skip Adjust Settings and immediately perform Acquisition.",
                        "This is not available unless existing settings are being retrieved for this "
                        "acquisition."}));
    mGoButton->setText(translated("Adjust Settings"));
    mGoButton->setToolTip(translated("Start Adjust Settings, then perform acquisition"));
}

struct TAcqPrepareDialog::OverrideFile
{
    const char* folderKey;
    QString filter;
    const char* caption;
    const char* oldVersionMessage;
    QLabel* label;
    QCheckBox* check;
};

TAcqPrepareDialog::TAcqPrepareDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);

    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(mSkipAdjustSettingsButton, &QPushButton::clicked, this,
            &TAcqPrepareDialog::slotSkipAdjustSettings);
    connect(mGoButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mSelectOutputFCSFileButton, &QPushButton::clicked, this,
            &TAcqPrepareDialog::slotSelectOutputFCSFile);
    connect(mOverrideAnalysisMethodCB, &QCheckBox::toggled, this,
            &TAcqPrepareDialog::slotOverrideAnalysisMethod);
    connect(mOverrideAnalysisMethodCB, &QCheckBox::toggled, this, &TAcqPrepareDialog::slotUpdateValidation);
    connect(mOverrideSettingsCB, &QCheckBox::toggled, this, &TAcqPrepareDialog::slotOverrideSettings);
    connect(mOverrideSettingsCB, &QCheckBox::toggled, this, &TAcqPrepareDialog::slotUpdateValidation);
    connect(mOverrideCompensationCB, &QCheckBox::toggled, this, &TAcqPrepareDialog::slotOverrideCompensation);
    connect(mOverrideCompensationCB, &QCheckBox::toggled, this, &TAcqPrepareDialog::slotUpdateValidation);
    connect(this, &TAcqPrepareDialog::signalStateChanged, this, &TAcqPrepareDialog::slotUpdateValidation);
    connect(mChooseAnalysisMethodOverrideButton, &QPushButton::clicked, this,
            &TAcqPrepareDialog::slotChooseOverrideAnalysisMethodFile);
    connect(mChooseSettingsOverrideButton, &QPushButton::clicked, this,
            &TAcqPrepareDialog::slotChooseOverrideSettingsFile);
    connect(mChooseCompensationOverrideButton, &QPushButton::clicked, this,
            &TAcqPrepareDialog::slotChooseOverrideCompensationFile);

    slotUpdateValidation();
}

void TAcqPrepareDialog::setDatasetPath(const QString& path)
{
    mDatasetPathLabel->setText(path);
    // The owner's default name is a new file; an earlier choice to replace a file no longer holds.
    mOverwriteMode = false;
    emit signalStateChanged();
}

void TAcqPrepareDialog::takeOverridesFromDataFile(const QString& path)
{
    const std::pair<QCheckBox*, QLabel*> overrides[] = {
        {mOverrideSettingsCB, mSettingsOverridePathLabel},
        {mOverrideCompensationCB, mCompensationOverridePathLabel},
    };
    for (const auto& [check, label] : overrides)
    {
        if (check->isChecked())
            continue;
        label->setText(path);
        check->setChecked(true);
    }
    emit signalStateChanged();
}

QString TAcqPrepareDialog::datasetPath() const
{
    return mDatasetPathLabel->text();
}

bool TAcqPrepareDialog::overrideAnalysisMethod() const
{
    return mAnalysisMethodPanel->isEnabled() && mOverrideAnalysisMethodCB->isChecked();
}

QString TAcqPrepareDialog::methodOverridePath() const
{
    return mAcquisitionTemplateLabel->text();
}

bool TAcqPrepareDialog::overrideSettings() const
{
    return mSettingsPanel->isEnabled() && mOverrideSettingsCB->isChecked();
}

QString TAcqPrepareDialog::settingsOverridePath() const
{
    return mSettingsOverridePathLabel->text();
}

bool TAcqPrepareDialog::overrideCompensation() const
{
    return mCompensationPanel->isEnabled() && mOverrideCompensationCB->isChecked();
}

QString TAcqPrepareDialog::compensationOverridePath() const
{
    return mCompensationOverridePathLabel->text();
}

void TAcqPrepareDialog::slotSkipAdjustSettings()
{
    mSkipAdjustSettings = true;
    accept();
}

// A box checked without a file first asks for the file; only a chosen file leaves it checked.
void TAcqPrepareDialog::overrideToggled(bool checked, QCheckBox* check, const QLabel* label,
                                        void (TAcqPrepareDialog::*choose)())
{
    if (checked && label->text().isEmpty())
    {
        check->setChecked(false);
        (this->*choose)();
        return;
    }
    emit signalStateChanged();
}

void TAcqPrepareDialog::slotOverrideAnalysisMethod(bool checked)
{
    overrideToggled(checked, mOverrideAnalysisMethodCB, mAcquisitionTemplateLabel,
                    &TAcqPrepareDialog::slotChooseOverrideAnalysisMethodFile);
}

void TAcqPrepareDialog::slotOverrideSettings(bool checked)
{
    overrideToggled(checked, mOverrideSettingsCB, mSettingsOverridePathLabel,
                    &TAcqPrepareDialog::slotChooseOverrideSettingsFile);
}

void TAcqPrepareDialog::slotOverrideCompensation(bool checked)
{
    overrideToggled(checked, mOverrideCompensationCB, mCompensationOverridePathLabel,
                    &TAcqPrepareDialog::slotChooseOverrideCompensationFile);
}

// The owner decides new file, append or overwrite. Nothing is deleted here: an existing file to be
// overwritten is only noted, so that cancelling the dialog leaves it as it was.
void TAcqPrepareDialog::slotSelectOutputFCSFile()
{
    QString path = mDatasetPathLabel->text();
    bool append = false;
    emit signalRequestDatasetFile(path, append);
    if (path.isEmpty())
        return;

    mDatasetDir = folderOf(path);
    mDatasetPathLabel->setText(path);
    emit signalStateChanged();
    mAppendMode = append;
    mOverwriteMode = !append && QFileInfo::exists(path);

    // Both roads drop an earlier method choice: appending must take the file's own method (or none),
    // never one chosen for another file.
    forgetMethod();
    if (mAppendMode)
    {
        loadMethod(path);
    }
    else
    {
        mSettingsOverridePathLabel->clear();
        mCompensationOverridePathLabel->clear();
        mOverrideSettingsCB->setChecked(false);
        mOverrideCompensationCB->setChecked(false);
    }
    slotUpdateValidation();
}

void TAcqPrepareDialog::forgetMethod()
{
    mLoadedMethod = nullptr;
    mAcquisitionTemplateLabel->clear();
    mOverrideAnalysisMethodCB->setChecked(false);
}

bool TAcqPrepareDialog::loadMethod(const QString& path)
{
    TAnalysisMethod* method = nullptr;
    emit signalRequestOpenAnalysisMethodFile(path, &method);
    if (!method)
        return false;
    mLoadedMethod = method;
    mAcquisitionTemplateLabel->setText(path);
    mOverrideAnalysisMethodCB->setChecked(true);
    emit signalStateChanged();
    return true;
}

void TAcqPrepareDialog::slotChooseOverrideAnalysisMethodFile()
{
    const QString path = TDialogRunner::getOpenFileName(this, tr("Open Method File"), mLastMethodDir,
                                                        tr("Quorla Files (*.zpk *.fcs)"));
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return;
    loadMethod(path);
    mLastMethodDir = info.absolutePath();
    setSettingsValue("LastMethodDir", mLastMethodDir);
}

void TAcqPrepareDialog::chooseOverrideFile(const OverrideFile& file)
{
    QString folder = settingsValue(file.folderKey);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QString path = TDialogRunner::getOpenFileName(window(), tr(file.caption), folder, file.filter);
    if (path.isEmpty())
        return;
    bool isOld = false;
    emit signalCheckForOldFile(path, isOld);
    if (isOld)
    {
        TMessageBox::information(this, mainWindowTitle(), tr(file.oldVersionMessage));
        return;
    }
    setSettingsValue(file.folderKey, folderOf(path));
    file.label->setText(path);
    file.check->setChecked(true);
    emit signalStateChanged();
}

// Operators may only take settings from settings files, not from data files.
void TAcqPrepareDialog::slotChooseOverrideSettingsFile()
{
    const QString filter = TAccessRights::currentUserLevel() == 0 ? tr("Quorla Files (*.zst)")
                                                                  : tr("Quorla Files (*.fcs *.zst)");
    chooseOverrideFile({"LastSettingsDir", filter, "Read Settings from",
                        "Cannot load settings created on a older version.", mSettingsOverridePathLabel,
                        mOverrideSettingsCB});
}

void TAcqPrepareDialog::slotChooseOverrideCompensationFile()
{
    chooseOverrideFile({"LastCompDir", tr("FCS 3.0 Files (*.fcs)"), "Read compensation settings from",
                        "Cannot load compensation settings created on a older version.",
                        mCompensationOverridePathLabel, mOverrideCompensationCB});
}

namespace
{
// A panel's tool tip changes only with its enabled state, so a reason once given stays until it ends.
void setPanelEnabled(QGroupBox* panel, bool enabled, const QString& reason)
{
    if (panel->isEnabled() == enabled)
        return;
    panel->setEnabled(enabled);
    panel->setToolTip(enabled ? QString() : reason);
}
} // namespace

void TAcqPrepareDialog::slotUpdateValidation()
{
    const auto checkedWithoutPath = [](const QCheckBox* check, const QLabel* label)
    { return check->isChecked() && label->text().isEmpty(); };
    const bool complete = !mDatasetPathLabel->text().isEmpty() &&
                          !checkedWithoutPath(mOverrideAnalysisMethodCB, mAcquisitionTemplateLabel) &&
                          !checkedWithoutPath(mOverrideSettingsCB, mSettingsOverridePathLabel) &&
                          !checkedWithoutPath(mOverrideCompensationCB, mCompensationOverridePathLabel);

    const bool methodBarred = TAccessRights::appliesToCurrentUser(
        QString::fromLatin1(TConstants::kDisableAcquisitionTemplateOverride));
    const bool settingsBarred = TAccessRights::appliesToCurrentUser(
        QString::fromLatin1(TConstants::kDisableAcquisitionSettingsOverride));

    setPanelEnabled(mAnalysisMethodPanel, !mAppendMode && !methodBarred,
                    mAppendMode
                        ? tr("You are appending to an existing FCS file and must use the method in that file")
                        : tr("You do not have sufficient privileges to override the Analysis Method"));
    setPanelEnabled(
        mSettingsPanel, !mAppendMode && !settingsBarred,
        mAppendMode ? tr("You are appending to an existing FCS file and must use the settings in that file")
                    : tr("You do not have sufficient privileges to override the settings"));
    setPanelEnabled(mCompensationPanel, !settingsBarred,
                    tr("You do not have sufficient privileges to override the compensation"));

    mSkipAdjustSettingsButton->setEnabled(complete && mOverrideSettingsCB->isChecked());
    mGoButton->setEnabled(complete);

    mLastMethodDir = settingsValue("LastMethodDir");
}
