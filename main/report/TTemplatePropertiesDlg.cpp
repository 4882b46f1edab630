/*
 * Fills a modal form from a workspace's template properties and writes the edited values back once
 * the user accepts. editTemplateProperties drives the round trip: it copies the values in through
 * the setters, runs the dialog and reads them out through the getters, so the widgets are the only
 * store while the dialog is open. The decade mode travels as a list of integers that is matched
 * against the captions of the radio buttons, not against button ids.
 */
#include "report/TTemplatePropertiesDlg.h"

#include "kit/TDialogRunner.h"
#include "report/TTemplateWorkspace.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// The form class is no QObject and has no tr of its own, so setupUi picks up this function; its
// strings are looked up under the form class's name, not the dialog's.
QString tr(const char* text)
{
    return QCoreApplication::translate("TTemplatePropertiesDlgClass", text);
}
} // namespace

void TTemplatePropertiesDlgClass::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("TTemplatePropertiesDlgClass"));
    dialog->setWindowTitle(tr("Template Properties"));
    dialog->setModal(true);
    dialog->setMinimumSize(600, 220);
    // Minimum and maximum height are equal, so the user can only widen the dialog.
    dialog->setMaximumHeight(220);
    dialog->resize(600, 220);
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    label = new QLabel(tr("Template Name:"), dialog);
    mTemplateName = new QLineEdit(dialog);
    label_2 = new QLabel(tr("Version:"), dialog);
    mTemplateVersion = new QLineEdit(dialog);
    label_5 = new QLabel(tr("Paired Application Name:"), dialog);
    mPairedAppName = new QLineEdit(dialog);
    label_6 = new QLabel(tr("Version:"), dialog);
    mPairedAppVersion = new QLineEdit(dialog);
    grid->addWidget(label, 0, 0);
    grid->addWidget(mTemplateName, 0, 1);
    grid->addWidget(label_2, 0, 2);
    grid->addWidget(mTemplateVersion, 0, 3);
    grid->addWidget(label_5, 1, 0);
    grid->addWidget(mPairedAppName, 1, 1);
    grid->addWidget(label_6, 1, 2);
    grid->addWidget(mPairedAppVersion, 1, 3);
    // The name fields take three quarters of the spare width and the version fields one; the label
    // columns get none.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    groupBox = new QGroupBox(tr(" Supported Decade Mode: "), dialog);
    auto* decades = new QHBoxLayout(groupBox);
    // These captions are also data: supportedDecades and setSupportedDecades parse them with
    // toInt, so they must stay plain integers, in a translation too.
    radioButton_2 = new QRadioButton(tr("5"), groupBox);
    radioButton = new QRadioButton(tr("4"), groupBox);
    decades->addWidget(radioButton_2);
    decades->addWidget(radioButton);
    decades->addStretch();
    mDecadesGroup = new QButtonGroup(dialog);
    mDecadesGroup->setExclusive(true);
    // The order of adding is the order in which supportedDecades lists the numbers, 5 before 4.
    mDecadesGroup->addButton(radioButton_2);
    mDecadesGroup->addButton(radioButton);
    layout->addWidget(groupBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(tr("OK"), dialog);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), dialog);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
}

TTemplatePropertiesDlg::TTemplatePropertiesDlg(QWidget* parent) : QDialog(parent)
{
    // Must come before any getter or setter runs, as the form's pointers are null until then.
    ui.setupUi(this);
}

QString TTemplatePropertiesDlg::templateName() const
{
    return ui.mTemplateName->text();
}

void TTemplatePropertiesDlg::setTemplateName(const QString& name)
{
    ui.mTemplateName->setText(name);
}

QString TTemplatePropertiesDlg::templateVersion() const
{
    return ui.mTemplateVersion->text();
}

void TTemplatePropertiesDlg::setTemplateVersion(const QString& version)
{
    ui.mTemplateVersion->setText(version);
}

QString TTemplatePropertiesDlg::pairedAppName() const
{
    return ui.mPairedAppName->text();
}

void TTemplatePropertiesDlg::setPairedAppName(const QString& name)
{
    ui.mPairedAppName->setText(name);
}

QString TTemplatePropertiesDlg::pairedAppVersion() const
{
    return ui.mPairedAppVersion->text();
}

void TTemplatePropertiesDlg::setPairedAppVersion(const QString& version)
{
    ui.mPairedAppVersion->setText(version);
}

// Empty when no button is checked. It can hold both numbers after setSupportedDecades was given
// both.
QList<int> TTemplatePropertiesDlg::supportedDecades() const
{
    QList<int> decades;
    for (QAbstractButton* button : ui.mDecadesGroup->buttons())
    {
        bool number = false;
        // A failed parse gives 0; the flag keeps that 0 out of the list.
        const int value = button->text().toInt(&number);
        if (button->isChecked() && number)
            decades.append(value);
    }
    return decades;
}

// Checks exactly the buttons whose number is in the list. {4} checks "4" alone, {4, 5} checks both
// and supportedDecades then returns {5, 4}, and {6} or an empty list leaves none checked.
void TTemplatePropertiesDlg::setSupportedDecades(const QList<int>& decades)
{
    // An exclusive group keeps one button checked: it lets go while the buttons are set.
    ui.mDecadesGroup->setExclusive(false);
    for (QAbstractButton* button : ui.mDecadesGroup->buttons())
    {
        bool number = false;
        const int value = button->text().toInt(&number);
        button->setChecked(number && decades.contains(value));
    }
    // Turning this on again governs later clicks only; it does not uncheck a second button set
    // above.
    ui.mDecadesGroup->setExclusive(true);
}

bool editTemplateProperties(TTemplateWorkspace* workspace, QWidget* parent)
{
    // The result is the same false as for a cancelled dialog, so the caller cannot tell the two
    // apart.
    if (!workspace)
        return false;
    // The dialog lives on the stack, so its values have to be read before this function returns.
    TTemplatePropertiesDlg dialog(parent);
    dialog.setTemplateName(workspace->templateName());
    dialog.setTemplateVersion(workspace->templateVersion());
    dialog.setPairedAppName(workspace->pairedAppName());
    dialog.setPairedAppVersion(workspace->pairedAppVersion());
    dialog.setSupportedDecades(workspace->supportedDecades());
    if (TDialogRunner::exec(dialog, TDialogRunner::Request{TDialogRunner::Kind::Dialog, dialog.windowTitle()}) !=
        QDialog::Accepted)
        return false;
    // The texts go back as typed, neither trimmed nor checked for being empty, and true is
    // returned even if the user changed nothing. The workspace must outlive the dialog's run,
    // since the plain pointer is used again here.
    workspace->setTemplateName(dialog.templateName());
    workspace->setTemplateVersion(dialog.templateVersion());
    workspace->setPairedAppName(dialog.pairedAppName());
    workspace->setPairedAppVersion(dialog.pairedAppVersion());
    workspace->setSupportedDecades(dialog.supportedDecades());
    return true;
}
