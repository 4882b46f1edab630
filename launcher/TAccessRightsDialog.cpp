/*
 * Shows a table of access rights against user roles and saves what the administrator ticks.
 * editAccessRights drives it: it reads the rights file into a TAccessRights, gives the dialog its
 * display texts, decides whether the boxes can be changed, fills the table and runs the dialog.
 * After OK the table is read back into the same object, which is then written to its file and to
 * the registry. Right keys and role levels travel as item data in the table headers, so the
 * translated texts are for display alone.
 */
#include "TAccessRightsDialog.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TDropStyle.h"
#include "kit/TMessageBox.h"
#include "platform/ZarvoSystem.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

TAccessRightsDialog::TAccessRightsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAccessRightsDialogClass"));
    setWindowTitle(tr("Access Rights by User Role"));
    resize(327, 425);
    setMinimumSize(300, 300);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    mInfoPanel = new QTextEdit(this);
    mInfoPanel->setObjectName(QStringLiteral("mInfoPanel"));
    mInfoPanel->setFocusPolicy(Qt::NoFocus);
    mInfoPanel->setAcceptDrops(false);
    mInfoPanel->setFrameShape(QFrame::NoFrame);
    mInfoPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mInfoPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mInfoPanel->setTextInteractionFlags(Qt::NoTextInteraction);
    mInfoPanel->setReadOnly(true);
    mInfoPanel->setMinimumSize(100, 80);
    // The note is four short lines: the table takes the rest.
    mInfoPanel->setMaximumHeight(90);
    mInfoPanel->setAutoFillBackground(true);
    mInfoPanel->setHtml(tr("<p style=\"margin:0; font-size:8pt;\">Assign access rights for Operators and Supervisors.</p>"
                           "<p style=\"margin:0; font-size:8pt;\">Only administrators may modify access rights.</p>"
                           "<p style=\"margin:0; font-size:8pt;\">Administrators can perform all tasks without restriction.</p>"
                           "<p style=\"margin:0; font-size:8pt;\"><i>Note that in some legacy assays administrators may be "
                           "restricted to supervisor privileges, check documentation for details.</i></p>"));
    verticalLayout->addWidget(mInfoPanel);
    mTableWidget = new QTableWidget(this);
    mTableWidget->setObjectName(QStringLiteral("mTableWidget"));
    mTableWidget->setMinimumSize(100, 100);
    mTableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTableWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTableWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTableWidget->setCornerButtonEnabled(false);
    mTableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    verticalLayout->addWidget(mTableWidget, 1);
    auto* hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->addStretch(1);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    hboxLayout->addWidget(okButton);
    hboxLayout->addWidget(cancelButton);
    verticalLayout->addLayout(hboxLayout);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setReadOnly(false);
}

// Texts must be set before loadRights, which copies them into the headers; one set later shows
// after the next load.
void TAccessRightsDialog::setRoleText(const QString& role, const QString& text)
{
    mRoleTexts.insert(role, text);
}

void TAccessRightsDialog::setRightText(const QString& key, const QString& text)
{
    mRightTexts.insert(key, text);
}

// A role or right without a text is shown under its own name, so a missing entry leaves a readable
// header instead of a blank one.
QString TAccessRightsDialog::roleText(const QString& role) const
{
    return mRoleTexts.value(role, role);
}

QString TAccessRightsDialog::rightText(const QString& key) const
{
    return mRightTexts.value(key, key);
}

// Works before or after loadRights: existing boxes are switched here, and the stored flag covers
// boxes made later.
void TAccessRightsDialog::setReadOnly(bool readOnly)
{
    mReadOnly = readOnly;
    for (int row = 0; row < mTableWidget->rowCount(); ++row)
        for (int column = 0; column < mTableWidget->columnCount(); ++column)
            if (QWidget* cell = mTableWidget->cellWidget(row, column))
                cell->setEnabled(!readOnly);
}

void TAccessRightsDialog::loadRights(const TAccessRights& rights)
{
    // clear() drops items and headers but keeps the table's dimensions, so both counts are set
    // again from the rights.
    mTableWidget->clear();
    const QStringList keys = rights.rights();
    const QStringList roles = rights.roleNames();
    mTableWidget->setRowCount(int(keys.size()));
    mTableWidget->setColumnCount(int(roles.size()));
    QFont font = mTableWidget->font();
    font.setWeight(QFont::Normal);
    for (int row = 0; row < keys.size(); ++row)
    {
        auto* item = new QTableWidgetItem(rightText(keys[row]));
        // The header carries the untranslated key beside the displayed text; storeRights
        // identifies the row by it.
        item->setData(Qt::UserRole, keys[row]);
        item->setFont(font);
        mTableWidget->setVerticalHeaderItem(row, item);
    }
    for (int column = 0; column < roles.size(); ++column)
    {
        auto* item = new QTableWidgetItem(roleText(TAccessRights::roleName(column)));
        // The column number is the role's level; it is stored in the header and comes back in
        // storeRights as the level for setRight.
        item->setData(Qt::UserRole, column);
        item->setFont(font);
        mTableWidget->setHorizontalHeaderItem(column, item);
        for (int row = 0; row < keys.size(); ++row)
        {
            // Created without a parent: setCellWidget hands the box to the table, which deletes
            // it.
            auto* box = new QCheckBox;
            box->setChecked(rights.isSet(keys[row], column));
            box->setEnabled(!mReadOnly);
            mTableWidget->setCellWidget(row, column, box);
        }
    }
    mTableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // qMin keeps the loop within the table when there are fewer than two roles. These two columns
    // get a fixed width of 90 after the general mode has been set, which would otherwise overrule
    // them.
    for (int column = 0; column < qMin(2, int(roles.size())); ++column)
    {
        mTableWidget->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        mTableWidget->setColumnWidth(column, 90);
    }
    mTableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The width covers the row headers, the first two columns and 4 pixels more. With row headers
    // 200 wide that is 200 + 90 + 90 + 4 = 384, and the dialog becomes 404. The header's size hint
    // depends on the row texts, so this has to follow the filling of the table.
    const int width = mTableWidget->verticalHeader()->sizeHint().width() + mTableWidget->columnWidth(0) +
                      mTableWidget->columnWidth(1) + 4;
    mTableWidget->setFixedWidth(width);
    setFixedWidth(width + 20);
}

// Needs a table filled by loadRights, because the header items are used without a null check.
// After resetRoles each cell is written, ticked or not, so an unticked box clears its right
// explicitly; a cell without a check box counts as unticked.
void TAccessRightsDialog::storeRights(TAccessRights& rights) const
{
    rights.resetRoles();
    for (int column = 0; column < mTableWidget->columnCount(); ++column)
    {
        const int level = mTableWidget->horizontalHeaderItem(column)->data(Qt::UserRole).toInt();
        for (int row = 0; row < mTableWidget->rowCount(); ++row)
        {
            const QString key = mTableWidget->verticalHeaderItem(row)->data(Qt::UserRole).toString();
            const auto* box = qobject_cast<QCheckBox*>(mTableWidget->cellWidget(row, column));
            rights.setRight(key, level, box != nullptr && box->isChecked());
        }
    }
}

// Pairs each stored key with its label. The key is an identifier and has to match the one in the
// rights; the label may say something else, as with Disable_Acquisition_Settings_Override, shown
// as Disable retrieval of Quorla Settings. A right without a pair here appears under its raw key.
QList<QPair<QString, QString>> accessRightTexts()
{
    // QT_TRANSLATE_NOOP marks a label for the translation tools and leaves the string unchanged.
    // Its context has to equal the class whose tr() looks the label up below, or no translation is
    // found.
    const char* const texts[][2] = {
        {"Disable_Append_to_Files", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Append To Files")},
        {"Disable_Overwrite_Files", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Overwrite Files")},
        {"Require_Merivolta_Fields", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Require Merivolta Fields")},
        {"Require_non-blank_Ferrowin_Fields", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Require non-blank Ferrowin Fields")},
        {"Include_Full_User_Name_on_printouts", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Include Full User Name on printouts")},
        {"Include_ReviewedBy_field_on_printouts", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Include 'Reviewed By' field on printouts")},
        {"Disable_Region_Creation", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable region creation")},
        {"Disable_Region_Deletion", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable region deletion")},
        {"Disable_Region_Modification", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable region modification")},
        {"Disable_Gate_Creation", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable gate creation")},
        {"Disable_Gate_Deletion", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable gate deletion")},
        {"Disable_Gate_Modification", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable gate modification")},
        {"Disable_Stat_Creation", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable stat creation")},
        {"Disable_Stat_Deletion", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable stat deletion")},
        {"Disable_Stat_Modification", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable stat modification")},
        {"Disable_Expression_Creation", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable expression creation")},
        {"Disable_Expression_Deletion", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable expression deletion")},
        {"Disable_Expression_Modification", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable expression modification")},
        {"Disable_Plot_Type_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable plot type change")},
        {"Disable_Plot_Corner_Labels_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable plot corner labels change")},
        {"Disable_Misc_Controls_Area_Width_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Area/Width Change")},
        {"Disable_Misc_Controls_Area_Mode_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Area Mode Change")},
        {"Disable_Misc_Controls_Flow_Rate_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Flow Rate Change")},
        {"Disable_Comp_Controls_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Compensation Controls Change")},
        {"Disable_Gain_Controls_Level_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Gain Controls Change")},
        {"Disable_Gain_Controls_Threshold_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Threshold Change")},
        {"Disable_Gain_Controls_Decade_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Decade Mode Change")},
        {"Disable_Gain_Controls_Laser_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Laser Mode Change")},
        {"Disable_Method_Change", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Method Change")},
        {"Disable_Acquisition_Template_Override", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Acquisition Template Change")},
        {"Disable_Acquisition_Settings_Override", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable retrieval of Quorla Settings")},
        {"Disable_Acquisition_Compensation_Override", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Acquisition Compensation Change")},
        {"Disable_Acquisition_Skip_Adjust_Settings", QT_TRANSLATE_NOOP("TAccessRightsDialog", "Disable Acquisition Skip Adjust Settings")},
    };
    QList<QPair<QString, QString>> list;
    for (const auto& t : texts)
        list.append({QString::fromLatin1(t[0]), TAccessRightsDialog::tr(t[1])});
    return list;
}

namespace
{
// The registry stand-in may be written by the machine's administrators (root and the members of the
// administrators' group of the machine settings) when its file, or its folder while it is absent, is
// writable: ZARVO_ROOT may put it where anyone can write.
bool registryWritable()
{
    // Being able to write the file is not enough; the current user must also be an administrator.
    if (!ZarvoSystem::IsAdministrator(ZarvoSystem::CurrentUser()))
        return false;
    const QFileInfo file(ZarvoSystem::MachineSettingsPath());
    if (file.exists())
        return file.isWritable();
    // Climbs to the nearest folder that exists. For /a/b/c/settings.ini with nothing below /a, the
    // test moves from /a/b/c to /a/b to /a, and /a decides. At the file system's root both paths
    // are equal, which ends the loop.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    return folder.isDir() && folder.isWritable();
}

bool isAdministrator()
{
    // Without the rights folder nobody holds a role: the editor only shows.
    return TAccessRights::currentUserLevel() == 2 && TAccessRights::isAdministratorFileReadable();
}
} // namespace

void editAccessRights(QWidget* parent)
{
    TAccessRightsDialog dialog(parent);
    auto* style = new TDropStyle;
    // setStyle leaves ownership with the caller; as a child the style is deleted with the dialog.
    style->setParent(&dialog);
    dialog.setStyle(style);
    // The role names are the lookup keys for loadRights and stay untranslated; just the second
    // argument is translated.
    dialog.setRoleText(QStringLiteral("Operator"), TAccessRightsDialog::tr("Operator"));
    dialog.setRoleText(QStringLiteral("Supervisor"), TAccessRightsDialog::tr("Supervisor"));
    dialog.setRoleText(QStringLiteral("Administrator"), TAccessRightsDialog::tr("Administrator"));
    for (const auto& text : accessRightTexts())
        dialog.setRightText(text.first, text.second);

    const QString rightsFile = QDir(TAccessRights::rightsDir()).filePath(QStringLiteral("AccessRights.ini"));
    TAccessRights rights;
    {
        // The inner scope closes this QSettings before the rights are later saved to the same
        // file, so the two do not overlap.
        QSettings store(rightsFile, QSettings::IniFormat);
        rights.readSettings(store);
    }
    // Has to come before loadRights, which takes its rows from the rights object.
    rights.setRights(TAccessRights::configurableKeys(), false);
    // The boxes can be changed only when the user holds the administrator's role and the machine
    // settings can be written; otherwise the dialog just displays.
    dialog.setReadOnly(!(isAdministrator() && registryWritable()));
    dialog.loadRights(rights);

    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    // Nothing is stored after Cancel or from a read-only dialog. The role is checked a second time
    // because it may have changed while the dialog was open.
    if (TDialogRunner::exec(dialog, request) != QDialog::Accepted || dialog.isReadOnly() || !isAdministrator())
        return;
    // This is the first step that takes the user's ticks into the rights object; the return above
    // leaves file and registry untouched.
    dialog.storeRights(rights);
    // The administrator is told when the rights did not reach their file, which keeps what it held.
    if (!rights.saveToFile(rightsFile))
        TMessageBox::warning(parent, TAccessRightsDialog::tr("zarvoSoft"),
                             TAccessRightsDialog::tr("The access rights could not be saved to %1.")
                                 .arg(QDir::toNativeSeparators(rightsFile)));
    rights.writeRegistry();
}
