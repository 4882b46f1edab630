/*
 * Builds the print layout editor around one workspace and keeps the edited layout as the first
 * entry of a string list. The list has to be set before loadForGroupItem(), which imports that
 * entry. The workspace asks for and hands back its layout through its load and save signals, which
 * end in the two layout slots. The list can change while the dialog is still open, through a save
 * or a reset, so a caller should take it over only after the dialog was accepted.
 */
#include "report/TEditPrintLayoutDialog.h"

#include "kit/TMessageBox.h"
#include "regions/TAnalysisMethod.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorImage.h"
#include "report/TWidgetCreatorPlot.h"
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTextEdit.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

// With full set, the dialog offers the reset button, the table kind and, given an assay manager,
// the plot kind. Otherwise only text boxes and pictures can be placed.
TEditPrintLayoutDialog::TEditPrintLayoutDialog(QWidget* parent, bool full, TAssayManager* assayManager,
                                               Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("TEditPrintLayoutDialogClass"));
    setWindowTitle(tr("Print Layout Editor"));
    resize(394, 67);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    mWorkspace = new TTemplateWorkspaceForAnalyzedGroup(this);
    mWorkspace->setObjectName(QStringLiteral("mWorkspace"));
    layout->addWidget(mWorkspace, 1);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    mResetButton = new QPushButton(tr("Reset"), this);
    mResetButton->setObjectName(QStringLiteral("mResetButton"));
    mResetButton->setToolTip(tr("Resets the print layout to a copy of the current layout."));
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(mResetButton);
    row->addItem(new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    mResetButton->setVisible(full);

    // The slot answers by writing into a text passed by reference, so the call has to be direct:
    // the workspace reads the answer as soon as its signal returns.
    connect(mWorkspace, &TTemplateWorkspaceForAnalyzedGroup::signalLoadLayoutSettings, this,
            &TEditPrintLayoutDialog::slotLoadLayoutSettings);
    connect(mWorkspace, &TTemplateWorkspaceForAnalyzedGroup::signalSaveLayoutSettings, this,
            &TEditPrintLayoutDialog::slotSaveLayoutSettings);
    connect(mWorkspace, &TTemplateWorkspace::signalFinishedLoadingTemplate, this,
            &TEditPrintLayoutDialog::slotFinishedLoadingTemplate);
    connect(mWorkspace, &TTemplateWorkspace::editModeSet, this, &TEditPrintLayoutDialog::slotEditModeSet);
    connect(mResetButton, &QPushButton::clicked, this, &TEditPrintLayoutDialog::slotReset);
    // Runs however the dialog is accepted, by the button or by a call to accept(), and before
    // exec() returns, so layoutList() is up to date by then.
    connect(this, &QDialog::accepted, this, &TEditPrintLayoutDialog::slotHandleAccepted);
    mWorkspace->setDesignerMode(true);
    mWorkspace->setPrintMode(true);
    QPalette palette = mWorkspace->palette();
    palette.setColor(QPalette::Window, Qt::white);
    mWorkspace->setPalette(palette);
    mWorkspace->setAutoFillBackground(true);

    const QStringList fonts = readSupportedFonts(QCoreApplication::applicationDirPath());
    // The workspace becomes the kind's parent and so deletes it. The icon is set before the kind
    // is added, so the workspace receives it complete.
    auto add = [this](TTemplateWidgetCreator* kind, const char* icon)
    {
        kind->setParent(mWorkspace);
        kind->setIcon(QString::fromLatin1(icon));
        mWorkspace->addWidgetCreator(kind);
    };
    if (full && assayManager)
    {
        auto* plots = new TWidgetCreatorPlot(assayManager, mWorkspace, tr("Plot"), true, false);
        add(plots, ":/ButtonPlot.png");
        connect(mWorkspace, &TTemplateWorkspaceForAnalyzedGroup::signalBaseGroupItemUpdated, plots,
                &TWidgetCreatorPlot::slotBaseGroupItemUpdated);
    }
    auto* text = new TWidgetCreatorTextEdit(mWorkspace, tr("Text Box"));
    text->setAcceptableFontList(fonts);
    add(text, ":/ButtonHTML.png");
    if (full)
    {
        auto* table = new TWidgetCreatorTable(mWorkspace, tr("Table"), false);
        table->setAcceptableFontList(fonts);
        add(table, ":/ButtonTable.png");
    }
    add(new TWidgetCreatorImage(mWorkspace, tr("Picture")), ":/ButtonImage.png");
}

TEditPrintLayoutDialog::~TEditPrintLayoutDialog() = default;

QStringList TEditPrintLayoutDialog::readSupportedFonts(const QString& folder)
{
    return readTextLines(folder + QStringLiteral("/SupportedFonts.txt"));
}

// The stored layout is imported before the group item is bound, so the binding finds the layout's
// items in place. With an empty list nothing is imported here.
void TEditPrintLayoutDialog::loadForGroupItem(TGroupItem* item)
{
    mWorkspace->removeAllItems();
    if (!layoutList_.isEmpty())
        mWorkspace->slotImportFromXml(layoutList_.first());
    mWorkspace->slotSetBaseGroupItem(item, mWorkspace->baseGroupItem());
}

// The export comes after edit mode is off and goes through the same slot as the workspace's own
// saves, so both replace the same entry.
void TEditPrintLayoutDialog::slotHandleAccepted()
{
    mWorkspace->setEditMode(false);
    // Leaving edit mode saves only when it was on; the layout shown is what the list keeps.
    QString text;
    mWorkspace->slotExportToXml(text);
    slotSaveLayoutSettings(mWorkspace->baseMethod(), text);
}

void TEditPrintLayoutDialog::slotReset()
{
    if (!TMessageBox::information(this, tr("Confirm Reset"),
                                  tr("Are you sure you want to reset the print layout?\nThe current layout will be "
                                     "deleted and replaced by a copy of the main layout."),
                                  true))
        return;
    // The whole list is replaced, not just its first entry: {A, B} with main layout M becomes {M}.
    // The main layout is known only once slotLoadLayoutSettings() has run.
    layoutList_ = QStringList{mainLayout_};
    mWorkspace->slotImportFromXml(mainLayout_);
}

// The answer comes from the list, not from the method, and is empty when the list is. The method
// is used only to remember its main layout for a later reset; a null method clears that.
void TEditPrintLayoutDialog::slotLoadLayoutSettings(TAnalysisMethod* method, QString& text)
{
    text = layoutList_.isEmpty() ? QString() : layoutList_.first();
    mainLayout_ = method ? method->layoutSettings() : QString();
}

// The method is ignored, which keeps its main layout untouched. Later entries stay: saving C into
// {A, B} gives {C, B}, and into an empty list {C}.
void TEditPrintLayoutDialog::slotSaveLayoutSettings(TAnalysisMethod*, const QString& text)
{
    if (layoutList_.isEmpty())
        layoutList_.append(text);
    else
        layoutList_[0] = text;
}

void TEditPrintLayoutDialog::slotFinishedLoadingTemplate() {}

void TEditPrintLayoutDialog::slotEditModeSet(bool on)
{
    if (on)
        mWorkspace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
