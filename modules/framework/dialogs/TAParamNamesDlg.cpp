/*
 * Edits the long names of an engine's parameters in a fixed table of rows, where row i stands for
 * parameter i throughout. Execute has FormShow read the names and show just the rows that could be
 * read; Update then writes the shown rows back. The short name in brackets is stripped on reading
 * and put back on writing. SetAssayEngine has to come before Execute: with a handle of 0 no row
 * appears and Update ends like a cancel. Typing sets a flag that makes Cancel ask first.
 */
#include "dialogs/TAParamNamesDlg.h"

#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "vcl/TFrameworkLook.h"
#include "app/TAZarvoMsg.h"
#include "vcl/TModalChoice.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <dlfcn.h>

// Looked up once, during static initialisation, among the symbols the process can see at that
// moment. dlsym gives null for a missing symbol, and FormShow tests for it before calling.
TAParamNamesDlg::GetParameterNameFn TAParamNamesDlg::GetParameterName =
    reinterpret_cast<TAParamNamesDlg::GetParameterNameFn>(dlsym(RTLD_DEFAULT, "ZarvoAssayEngine_GetParameterName"));

TAParamNamesDlg::TAParamNamesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AParamNamesDlg"));
    setWindowTitle(QStringLiteral("Customize Parameter Names"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    ApplyFrameworkLook(this);
    auto* grid = new QGridLayout;
    const QString headings[] = {QStringLiteral("Param No."), QStringLiteral("Short Name"),
                                QStringLiteral("Long or Stain Name")};
    for (int c = 0; c < 3; ++c)
    {
        auto* heading = new QLabel(headings[c], this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, c);
    }
    for (int i = 0; i < RowCount; ++i)
    {
        // Counts from 1 for the labels, the object names and the grid row, as grid row 0 holds the
        // headings. The arrays and the engine count from 0.
        const int n = i + 1;
        LbParamNo[size_t(i)] = new QLabel(QString::number(n), this);
        LbParamNo[size_t(i)]->setObjectName(QStringLiteral("LbParamNo%1").arg(n));
        LbShortName[size_t(i)] = new QLabel(this);
        LbShortName[size_t(i)]->setObjectName(QStringLiteral("LbShortName%1").arg(n));
        LbShortName[size_t(i)]->setMinimumWidth(80);
        QLineEdit* edit = txtLongName[size_t(i)] = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("txtLongName%1").arg(n));
        // The limit is for the long name alone; the bracketed short name is added to it on Update.
        edit->setMaxLength(20);
        edit->setMinimumWidth(180);
        edit->setToolTip(QStringLiteral("Long or Stain Name for parameter %1|Specify the Long or Stain Name for parameter %1").arg(n));
        // textEdited is emitted for the user's typing but not for setText, so filling the rows in
        // FormShow does not mark them as changed.
        connect(edit, &QLineEdit::textEdited, this, &TAParamNamesDlg::OnLongNameChanged);
        grid->addWidget(LbParamNo[size_t(i)], n, 0);
        grid->addWidget(LbShortName[size_t(i)], n, 1);
        grid->addWidget(edit, n, 2);
    }
    BtOK = new QPushButton(QStringLiteral("Update"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    connect(BtOK, &QPushButton::clicked, this, &TAParamNamesDlg::OnBtnUpdateClicked);
    connect(BtCancel, &QPushButton::clicked, this, &TAParamNamesDlg::OnBtnCancelClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtOK, BtCancel})
    {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog's size to the layout, so it shrinks when rows are hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// "CD4 (FL1)" with the short name "FL1" loses its last 5 of 9 characters, and trimming "CD4 "
// gives "CD4". The ending is matched without the blank before it, so "CD4(FL1)" gives the same.
QString TAParamNamesDlg::StripNameSuffix(const QString& name, const QString& shortName)
{
    const QString ending = QStringLiteral("(") + shortName + QStringLiteral(")");
    if (!name.endsWith(ending))
        return name;
    return name.left(name.size() - ending.size()).trimmed();
}

int TAParamNamesDlg::Execute()
{
    FormShow();
    return AskModalChoice(*this, windowTitle(), {{BtOK, BtOK->text(), 1}, {BtCancel, BtCancel->text(), 2}}, 0);
}

void TAParamNamesDlg::FormShow()
{
    // All rows are hidden first, because Update writes whatever is not hidden: a row left from
    // another engine would be written to this one.
    for (int i = 0; i < RowCount; ++i)
    {
        LbParamNo[size_t(i)]->hide();
        LbShortName[size_t(i)]->hide();
        txtLongName[size_t(i)]->hide();
    }
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    if (mEngine != 0 && core.ZarvoAssayEngine_GetNumParameters && GetParameterName)
    {
        const int count = core.ZarvoAssayEngine_GetNumParameters(mEngine);
        // Parameters beyond RowCount are neither shown nor written.
        for (int i = 0; i < count && i < RowCount; ++i)
        {
            char name[128] = {};
            char shortName[128] = {};
            // A parameter whose name cannot be read leaves its row hidden; the later rows keep
            // their own index and do not move up.
            if (GetParameterName(mEngine, i, name, int32_t(sizeof name), shortName, int32_t(sizeof shortName)) != 0)
                continue;
            const QString shortText = QString::fromLatin1(shortName);
            LbShortName[size_t(i)]->setText(shortText);
            txtLongName[size_t(i)]->setText(StripNameSuffix(QString::fromLatin1(name), shortText));
            LbParamNo[size_t(i)]->show();
            LbShortName[size_t(i)]->show();
            txtLongName[size_t(i)]->show();
        }
    }
    Changed = false;
}

void TAParamNamesDlg::OnBtnUpdateClicked()
{
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    if (mEngine == 0 || !core.ZarvoAssayEngine_SetParameterName)
    {
        done(2);
        return;
    }
    for (int i = 0; i < RowCount; ++i)
    {
        // isHidden tells whether the row itself was hidden. isVisible would also be false for a
        // shown row while the dialog is not on screen.
        if (txtLongName[size_t(i)]->isHidden())
            continue;
        const QString shortText = LbShortName[size_t(i)]->text();
        // "CD4" and "FL1" give "CD4 (FL1)", the form that StripNameSuffix takes apart again.
        const QString name = txtLongName[size_t(i)]->text().trimmed() + QStringLiteral(" (") + shortText +
                             QStringLiteral(")");
        core.ZarvoAssayEngine_SetParameterName(mEngine, i, name.toLatin1().constData(),
                                               shortText.toLatin1().constData());
    }
    // Set after each Update with an engine, even when no name was edited, since all shown rows are
    // written anyway.
    if (core.ZarvoAssayEngine_SetDataModifiedFlag)
        core.ZarvoAssayEngine_SetDataModifiedFlag(mEngine, true);
    Changed = false;
    done(1);
}

void TAParamNamesDlg::OnBtnCancelClicked()
{
    // The question comes only after an edit. Answer 1 saves, and as OnBtnUpdateClicked closes the
    // dialog itself, the return keeps done(2) from overwriting its result.
    if (Changed &&
        ModuleMsg().ShowMsg(QStringLiteral("Do you wish to exit without saving your changes?"),
                            QStringLiteral("Save"), true, QStringLiteral("Exit")) == 1)
    {
        OnBtnUpdateClicked();
        return;
    }
    // Calls done directly: reject is overridden to lead back to this method.
    done(2);
}

void TAParamNamesDlg::showEvent(QShowEvent* event)
{
    // Placed in the middle of the primary screen's free area, whatever the parent's position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
