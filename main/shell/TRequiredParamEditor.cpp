/*
 * Lets the user tick which of a run's parameters a method requires. editRequiredParams() gathers
 * the run's names and labels, drops the log ones, fills the list, runs the dialog and stores the
 * ticked names in the method. The list shows labels, while the matching parameter name travels in
 * each entry's user data. Names and labels are parallel lists, so a position must mean the same
 * parameter in both.
 */
#include "shell/TRequiredParamEditor.h"

#include "kit/TDialogRunner.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

TRequiredParamEditor::TRequiredParamEditor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TTRequiredParamEditorClass"));
    resize(400, 300);
    setMinimumSize(400, 300);
    setWindowTitle(tr("Required Parameters"));
    auto* layout = new QVBoxLayout(this);
    mTextEdit = new QTextEdit(this);
    mTextEdit->setObjectName(QStringLiteral("textEdit"));
    mTextEdit->setReadOnly(true);
    mTextEdit->setFocusPolicy(Qt::NoFocus);
    mTextEdit->setAcceptDrops(false);
    mTextEdit->setUndoRedoEnabled(false);
    mTextEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    mTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mTextEdit->setMaximumHeight(80);
    const QString paragraph = QStringLiteral("<p style=\"margin:0px; font-size:8pt;\">%1</p>");
    mTextEdit->setHtml(paragraph.arg(tr("Please check all the mandatory parameters.")) +
                       paragraph.arg(tr("Any checked parameter will be required at run time. The user will not be "
                                        "able to perform a run using this template on an instrument that does not "
                                        "support one of the checked parameters.")));
    layout->addWidget(mTextEdit);
    mListWidget = new QListWidget(this);
    mListWidget->setObjectName(QStringLiteral("listWidget"));
    layout->addWidget(mListWidget);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mOkButton = new QPushButton(tr("OK"), this);
    mOkButton->setObjectName(QStringLiteral("okButton"));
    mCancelButton = new QPushButton(tr("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(mOkButton);
    row->addWidget(mCancelButton);
    layout->addLayout(row);
    connect(mOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns names in list order, read from the user data rather than from the visible label.
QStringList TRequiredParamEditor::requiredParameters() const
{
    QStringList names;
    for (int i = 0; i < mListWidget->count(); ++i)
    {
        const QListWidgetItem* entry = mListWidget->item(i);
        if (entry->checkState() == Qt::Checked)
            names.append(entry->data(Qt::UserRole).toString());
    }
    return names;
}

// The labels decide the number of rows. If names is shorter, value(i) yields an empty name instead
// of failing. Required names without a row are not shown and so cannot come back from
// requiredParameters().
void TRequiredParamEditor::setParameters(const QStringList& names, const QStringList& labels,
                                         const QStringList& required)
{
    mListWidget->clear();
    for (int i = 0; i < labels.size(); ++i)
    {
        // Passing the list as parent appends the entry and gives the list ownership; clear() above
        // deletes the earlier ones.
        auto* entry = new QListWidgetItem(labels[i], mListWidget);
        entry->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const QString name = names.value(i);
        entry->setData(Qt::UserRole, name);
        entry->setCheckState(required.contains(name, Qt::CaseSensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

void TRequiredParamEditor::removeLogParameters(QStringList& names, QStringList& labels)
{
    // Runs backwards so that a removal does not shift entries still to be visited. With "A",
    // "ALog", "BLog", places 2 and 1 are removed in turn and "A" remains.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
    {
        if (names[i].endsWith(QLatin1String("Log"), Qt::CaseSensitive))
        {
            names.removeAt(i);
            // The label list may be shorter than the name list, so the place is checked first.
            if (i < labels.size())
                labels.removeAt(i);
        }
    }
}

bool TRequiredParamEditor::editRequiredParams(TRunItem* run, TAnalysisMethod* method, QWidget* parent)
{
    if (!run || !method)
        return false;
    QStringList names;
    QStringList labels;
    for (int i = 0; i < run->parameterCount(); ++i)
    {
        names.append(run->parameterName(i));
        const QString label = run->parameterShortName(i);
        // A parameter without a short name is labelled with the name just appended, which keeps
        // both lists the same length.
        labels.append(label.isEmpty() ? names.last() : label);
    }
    removeLogParameters(names, labels);
    TRequiredParamEditor editor(parent);
    editor.setParameters(names, labels, method->requiredParams());
    TDialogRunner::Request request;
    request.title = editor.windowTitle();
    request.buttons = {tr("OK"), tr("Cancel")};
    request.dialog = &editor;
    if (TDialogRunner::exec(editor, request) != QDialog::Accepted)
        return false;
    // Replaces the method's whole list with the ticked names. Pressing OK returns true even if the
    // ticks are as they were.
    method->setRequiredParams(editor.requiredParameters());
    return true;
}
