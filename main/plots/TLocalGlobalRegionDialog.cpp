/*
 * Puts two questions about making a region global through one dialog: a three-way choice and a
 * plain confirmation. Each static function builds the dialog on the stack, adapts it to its
 * question, copies the visible text into a request and turns the runner's result into a small
 * number. The buttons are a standard Ok and Save pair, relabelled or hidden as needed, and
 * mForceGlobal tells the two accepting buttons apart.
 */
#include "plots/TLocalGlobalRegionDialog.h"

#include "kit/TDialogRunner.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
// An empty paragraph needs a line break of its own, or the rich text drops it.
QString paragraph(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("<p style=\"-qt-paragraph-type:empty; margin:0px; font-size:10pt; font-weight:700;\"><br /></p>");
    // The text goes in as markup, not escaped, so callers must write entities such as &quot;
    // themselves.
    return QStringLiteral("<p style=\"margin:0px; font-size:10pt; font-weight:700;\">%1</p>").arg(text);
}
} // namespace

TLocalGlobalRegionDialog::TLocalGlobalRegionDialog(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TTLocalGlobalRegionDialog"));
    resize(607, 300);
    setWindowTitle(tr("Local-Global Region Change Dialog"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto* horizontal = new QHBoxLayout;
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    vertical->addLayout(horizontal);
    mTextEdit = new QTextEdit(this);
    mTextEdit->setObjectName(QStringLiteral("mTextEdit"));
    mTextEdit->setReadOnly(true);
    // This is the text of the three-way question; the confirmation replaces it as a whole.
    mTextEdit->setHtml(
        paragraph(tr("This change will make the region global. It will be copied both to the samples you selected on "
                     "the plate view, and to all other samples which use the global version of this region. ")) +
        paragraph(QString()) +
        paragraph(tr("However, some of the other samples have their own local adjustments to this region. What do "
                     "you want to do about them?")) +
        paragraph(QString()) +
        paragraph(tr("Click &quot;Keep Local&quot; to keep those local changes (the default).")) +
        paragraph(tr("Click &quot;Force Global&quot; to erase the local changes and make them all global.")) +
        paragraph(tr("Click &quot;Cancel&quot; to do nothing.")) + paragraph(QString()));
    horizontal->addWidget(mTextEdit);
    mButtonBox = new QDialogButtonBox(this);
    mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    mButtonBox->setOrientation(Qt::Vertical);
    // Save serves only as a second accepting button; nothing is saved. Both captions are replaced
    // for the three-way question.
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    mButtonBox->setCenterButtons(false);
    horizontal->addWidget(mButtonBox);
    mFirstButton = mButtonBox->button(QDialogButtonBox::Ok);
    mSecondButton = mButtonBox->button(QDialogButtonBox::Save);
    // Enter thus picks the first button, which matches the default that the text promises for Keep
    // Local.
    if (mFirstButton)
        mFirstButton->setDefault(true);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Save also has an accepting role, so the box's own accepted signal closes the dialog as well.
    // This extra connection is what records the choice; without it Force Global would be read as
    // Keep Local.
    if (mSecondButton)
        connect(mSecondButton, &QPushButton::clicked, this, &TLocalGlobalRegionDialog::forceGlobalClicked);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TLocalGlobalRegionDialog::forceGlobalClicked()
{
    mForceGlobal = true;
    accept();
}

void TLocalGlobalRegionDialog::setUpKeepLocalOrForceGlobal()
{
    if (mFirstButton)
        mFirstButton->setText(tr(" Keep Local "));
    if (mSecondButton)
        mSecondButton->setText(tr(" Force Global "));
}

void TLocalGlobalRegionDialog::setUpConfirmMakeGlobal()
{
    // With Save hidden only OK and Cancel remain, so mForceGlobal cannot be set by a click of the
    // user.
    if (mSecondButton)
        mSecondButton->hide();
    mTextEdit->setPlainText(
        tr("This change will make the region global, and will be copied to all samples on the plate view, including "
           "the ones you selected, and to any other samples not shown which which also use this Analysis "
           "Method.\n\nIs this what you want to do?"));
}

// A handler answers Force Global by clicking the second button, or with its caption as the answer.
int TLocalGlobalRegionDialog::askKeepLocalOrForceGlobal(QWidget* parent)
{
    TLocalGlobalRegionDialog dialog(parent);
    // Must come before the request is filled, so that captions and text belong to this question.
    dialog.setUpKeepLocalOrForceGlobal();
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.text = dialog.mTextEdit->toPlainText();
    // The captions must stay the same, spaces included, as those on the buttons and in the
    // comparison below, or an answer given as text would not be recognised.
    request.buttons = {tr(" Keep Local "), tr(" Force Global "), tr("Cancel")};
    request.dialog = &dialog;
    const int result = TDialogRunner::ask(dialog, request);
    // Cancel, Escape and closing the window reject the dialog, which gives 0, whatever the flag
    // says.
    if (!result)
        return 0;
    // The condition takes in both tests before the ?: an accepted dialog gives 2 if the flag is
    // set or the answer is the caption, else 1.
    return dialog.mForceGlobal || request.answer == tr(" Force Global ") ? 2 : 1;
}

int TLocalGlobalRegionDialog::confirmMakeGlobal(QWidget* parent)
{
    TLocalGlobalRegionDialog dialog(parent);
    // Replaces the text before it is copied; otherwise the request would carry the three-way
    // question.
    dialog.setUpConfirmMakeGlobal();
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.text = dialog.mTextEdit->toPlainText();
    request.buttons = {tr("OK"), tr("Cancel")};
    request.dialog = &dialog;
    // Reduces any non-zero result to 1, so callers can rely on 0 or 1.
    return TDialogRunner::exec(dialog, request) ? 1 : 0;
}
