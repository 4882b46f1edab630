/*
 * Builds the corner label dialog in code and runs it for one set of four texts. setupUi() creates
 * the widgets and lets retranslateUi() fill in the visible strings, then the constructor puts the
 * given texts into the editors. The text members keep what was given until readEditors() copies
 * the editors into them, which happens in accept() and again in editTexts() once the runner
 * reports acceptance. A cancelled dialog therefore yields no texts at all.
 */
#include "plots/TPlotQuadLabelEditor.h"

#include "kit/TDialogRunner.h"
#include "stats/TStatTextEdit.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace
{
// The strings are translated in the form's own context, so catalogue entries must stand under that
// class name. The two button captions in editTexts() use the dialog's context instead.
QString translated(const char* text)
{
    return QCoreApplication::translate("TPlotQuadLabelEditorClass", text);
}

// The dialog is the parent and deletes the editor. The name has to be plain Latin-1 text.
TStatTextEdit* makeEditor(QDialog* dialog, const char* name)
{
    auto* editor = new TStatTextEdit(dialog);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setMinimumSize(0, 0);
    // Tab leaves the editor: a corner text has no use for tab characters.
    editor->setTabChangesFocus(true);
    return editor;
}
} // namespace

void Ui_TPlotQuadLabelEditorClass::setupUi(QDialog* dialog)
{
    // A name set by the caller beforehand is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TPlotQuadLabelEditorClass"));
    dialog->resize(480, 300);
    // The minimum equals the starting size, so the dialog can grow but not shrink below it.
    dialog->setMinimumSize(480, 300);

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    mQuadText_TL = makeEditor(dialog, "mQuadText_TL");
    gridLayout->addWidget(mQuadText_TL, 0, 0);
    mQuadText_TR = makeEditor(dialog, "mQuadText_TR");
    gridLayout->addWidget(mQuadText_TR, 0, 1);
    mQuadText_BL = makeEditor(dialog, "mQuadText_BL");
    gridLayout->addWidget(mQuadText_BL, 1, 0);
    mQuadText_BR = makeEditor(dialog, "mQuadText_BR");
    gridLayout->addWidget(mQuadText_BR, 1, 1);

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // The tips and the buttons each span both columns, below the two by two grid whose cells match
    // the corners of the plot.
    gridLayout->addWidget(label, 2, 0, 1, 2);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 3, 0, 1, 2);

    // Runs only after all widgets exist, since it writes through the member pointers without
    // testing them.
    retranslateUi(dialog);
    // accept() is virtual, so OK reaches the override in TPlotQuadLabelEditor, which reads the
    // editors before the dialog closes. Cancel goes straight to QDialog::reject() and leaves the
    // text members alone.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Slots are matched by object name, so this has to follow the naming of the child widgets.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_TPlotQuadLabelEditorClass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(translated("Edit Plot Corner Labels"));
    mQuadText_TL->setToolTip(translated("The text in this box will be displayed in the top left corner of the plot"));
    mQuadText_TR->setToolTip(translated("The text in this box will be displayed in the top right corner of the plot"));
    mQuadText_BL->setToolTip(
        translated("The text in this box will be displayed in the bottom left corner of the plot"));
    mQuadText_BR->setToolTip(
        translated("The text in this box will be displayed in the bottom right corner of the plot"));
    // Paragraphs after the first start with two non-breaking blanks, which rich text does not collapse.
    label->setText(translated(
        "<html><body style=\"font-family:'Arial Narrow'; font-size:8pt;\">"
        "<p style=\"margin:0;\"><b>Tips:</b></p>"
        "<p style=\"margin:0;\">&nbsp;&nbsp;Enter text to display in each corner of the plot. You may use "
        "multiple lines.</p>"
        "<p style=\"margin:0;\">&nbsp;&nbsp;Right-click to obtain a list of the available stat names, "
        "Ctrl+right click for well-specific stats.</p>"
        "<p style=\"margin:0;\">&nbsp;&nbsp;<b>[[MyStat]]</b> references the value of MyStat for the current "
        "sample.</p>"
        "<p style=\"margin:0;\">&nbsp;&nbsp;<b>[[B02:MyStat]]</b> references the value of MyStat for the "
        "sample in well B02.</p>"
        "<p style=\"margin:0;\">&nbsp;&nbsp;<b>[[TUBE04:MyStat]]</b> references the value of MyStat for Tube "
        "04.</p>"
        "</body></html>"));
}

// Each text goes to two places, the member that the getters return and the editor that the user
// changes. They may differ while the dialog is open.
TPlotQuadLabelEditor::TPlotQuadLabelEditor(QWidget* parent, const QString& topLeft, const QString& topRight,
                                           const QString& bottomLeft, const QString& bottomRight)
    : QDialog(parent)
    , mTopLeftText(topLeft)
    , mTopRightText(topRight)
    , mBottomLeftText(bottomLeft)
    , mBottomRightText(bottomRight)
{
    setupUi(this);
    mQuadText_TL->setPlainText(topLeft);
    mQuadText_TR->setPlainText(topRight);
    mQuadText_BL->setPlainText(bottomLeft);
    mQuadText_BR->setPlainText(bottomRight);
}

void TPlotQuadLabelEditor::setStatNames(const QStringList& names)
{
    for (TStatTextEdit* editor : {mQuadText_TL, mQuadText_TR, mQuadText_BL, mQuadText_BR})
        editor->setStatWords(names);
}

void TPlotQuadLabelEditor::readEditors()
{
    mTopLeftText = mQuadText_TL->toPlainText();
    mTopRightText = mQuadText_TR->toPlainText();
    mBottomLeftText = mQuadText_BL->toPlainText();
    mBottomRightText = mQuadText_BR->toPlainText();
}

void TPlotQuadLabelEditor::accept()
{
    // Read before the base class finishes the dialog, so that whoever reacts to its accepted
    // signal already finds the edited texts in the getters.
    readEditors();
    QDialog::accept();
}

std::optional<TPlotQuadLabelEditor::Texts> TPlotQuadLabelEditor::editTexts(QWidget* parent, const Texts& texts,
                                                                          const QStringList& statNames)
{
    // The dialog lives on the stack for the length of this call, so the texts have to be returned
    // by value.
    TPlotQuadLabelEditor editor(parent, texts.topLeft, texts.topRight, texts.bottomLeft, texts.bottomRight);
    editor.setStatNames(statNames);
    TDialogRunner::Request request;
    request.title = editor.windowTitle();
    request.buttons = {QCoreApplication::translate("TPlotQuadLabelEditor", "OK"),
                       QCoreApplication::translate("TPlotQuadLabelEditor", "Cancel")};
    // An empty optional stands for cancelled, which keeps it apart from accepting four empty
    // texts.
    if (TDialogRunner::exec(editor, request) != QDialog::Accepted)
        return std::nullopt;
    // An answer given in place of a user sets the result without pressing OK: the editors hold the texts.
    editor.readEditors();
    return Texts{editor.topLeftText(), editor.topRightText(), editor.bottomLeftText(), editor.bottomRightText()};
}
