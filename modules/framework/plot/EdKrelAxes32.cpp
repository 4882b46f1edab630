/*
 * Builds the axis editor and moves settings between its controls and one axis. LoadAxis fills the
 * controls and takes a backup; ApplyToAxis reads them all, tries them on a copy and only then
 * writes them to the axis. Apply and OK both go through ApplyToAxis, while every way of cancelling
 * puts the backup back. The editor also installs itself as the axis class's Editor callback during
 * static initialisation, so linking it in is enough to make it available.
 */
#include "plot/EdKrelAxes32.h"

#include "plot/KrelColorButton.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclFormat.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Vcl;

// The editor is linked in wherever an axis can open it.
std::function<void(TKrelAxes32&, const QString&)> TKrelAxes32::Editor = ShowKrelAxisEditor;

namespace
{
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit field
    // would then press one of them.
    button->setAutoDefault(false);
    return button;
}

// Fixed-point text padded with blanks on the left to at least eight characters: 2 decimals and
// 145.67 give two blanks and "145.67". The value is narrowed to double for the formatting.
QString Sample(int decimals, long double value)
{
    return Format(QStringLiteral("%8.*f"), {decimals, double(value)});
}

// The fields as they will be written.
struct TAxisFields
{
    // ApplyToAxis fills this struct by position, so a member moved here must move there too; two
    // swapped bools would still compile.
    bool visible, titreVisible, grid, grad, logarithmic, rotate, inverse;
    QString titre;
    int decimales, ticks, subTicks;
    long double min, max;
    TColor color;
    TFont fontTitre, fontGrad;
};

// The setters can throw EKrelAxis partway and leave the earlier settings written, which is why
// ApplyToAxis runs this on a copy first. The order of the calls matters for direction and scale.
void Write(TKrelAxes32& axis, const TAxisFields& f)
{
    axis.SetVisible(f.visible);
    axis.SetTitreVisible(f.titreVisible);
    axis.SetVisibleGrid(f.grid);
    axis.SetVisibleGrad(f.grad);
    axis.SetTitre(f.titre);
    // An inverted axis refuses a log scale: a direction turned back to normal goes first.
    if (!f.inverse)
        axis.SetAxeInverse(false);
    axis.SetLogarithmic(f.logarithmic);
    axis.SetRotate(f.rotate);
    // The inverse direction is set only after the scale, so an axis going from logarithmic to
    // linear and inverted is already linear when it turns.
    axis.SetAxeInverse(f.inverse);
    axis.SetDecimales(f.decimales);
    axis.SetTickCount(f.ticks);
    axis.SetMax(f.max);
    axis.SetMin(f.min);
    axis.SetSubTickCount(f.subTicks);
    axis.SetColor(f.color);
    axis.SetFontTitre(f.fontTitre);
    axis.SetFontGrad(f.fontGrad);
}
} // namespace

// Creates the controls under fixed object names, lays them out page by page and connects the
// signals last. The fields stay empty until LoadAxis is called.
TDlgKrelAxes32::TDlgKrelAxes32(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgKrelAxes32"));
    setWindowTitle(QStringLiteral("Axis Editor"));
    setFixedSize(332, 249);
    QFont look(QStringLiteral("Arial"));
    look.setPixelSize(11);
    look.setBold(true);
    setFont(look);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clNavy));
    setPalette(palette);

    Nb = new QTabWidget(this);
    Nb->setObjectName(QStringLiteral("Nb"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Title = new QWidget;
    Title->setObjectName(QStringLiteral("Title"));
    Graduations = new QWidget;
    Graduations->setObjectName(QStringLiteral("Graduations"));
    Nb->addTab(TabSheet1, QStringLiteral("General"));
    Nb->addTab(Title, QStringLiteral("Title"));
    Nb->addTab(Graduations, QStringLiteral("Graduations"));
    Nb->setCurrentWidget(Graduations);

    // "General"
    ckVisible = Check(TabSheet1, "ckVisible", QStringLiteral("Axis Visible"));
    auto* span = new QGroupBox(QStringLiteral("Span"), TabSheet1);
    Edit2 = NumberEdit(span, "Edit2");
    Edit3 = NumberEdit(span, "Edit3");
    auto* spanForm = new QFormLayout(span);
    spanForm->addRow(QStringLiteral("Minimum"), Edit2);
    spanForm->addRow(QStringLiteral("Maximum"), Edit3);
    auto* ticks = new QGroupBox(QStringLiteral("Graduations"), TabSheet1);
    Edit5 = NumberEdit(ticks, "Edit5");
    Edit7 = NumberEdit(ticks, "Edit7");
    auto* ticksForm = new QFormLayout(ticks);
    ticksForm->addRow(QStringLiteral("Major"), Edit5);
    ticksForm->addRow(QStringLiteral("Minor"), Edit7);
    CkGrille = Check(TabSheet1, "CkGrille", QStringLiteral("Grid"));
    auto* format = new QGroupBox(QStringLiteral("Format"), TabSheet1);
    Edit6 = NumberEdit(format, "Edit6");
    auto* formatForm = new QFormLayout(format);
    formatForm->addRow(QStringLiteral("Decimals"), Edit6);
    // The item order is fixed by its use: LoadAxis and ApplyToAxis take index 1 as logarithmic.
    RGLog = new TKrelRadioGroup(QStringLiteral("Axis"), {QStringLiteral("Linear"), QStringLiteral("Logarithmic")},
                                TabSheet1);
    RGLog->setObjectName(QStringLiteral("RGLog"));
    auto* general = new QGridLayout(TabSheet1);
    general->addWidget(ckVisible, 0, 0);
    general->addWidget(CkGrille, 0, 1);
    general->addWidget(span, 1, 0);
    general->addWidget(ticks, 1, 1);
    general->addWidget(format, 2, 0);
    general->addWidget(RGLog, 2, 1);

    // "Title"
    Edit1 = new QLineEdit(Title);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ckTitre = Check(Title, "ckTitre", QStringLiteral("Title Visible"));
    auto* titleExample = new QGroupBox(QStringLiteral("Example"), Title);
    Label2 = new QLabel(titleExample);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(titleExample))->addWidget(Label2);
    font1 = Button(Title, "font1", QStringLiteral("Title Font..."));
    auto* title = new QVBoxLayout(Title);
    title->addWidget(Edit1);
    title->addWidget(ckTitre);
    title->addWidget(titleExample, 1);
    title->addWidget(font1, 0, Qt::AlignRight);

    // "Graduations"
    Orient = new TKrelRadioGroup(QStringLiteral("Grad. Orientation"), {QStringLiteral("Normal"), QStringLiteral("Inversed")},
                                 Graduations);
    Orient->setObjectName(QStringLiteral("Orient"));
    // As with the orientation group, index 1 stands for the inverted setting on loading and on
    // applying.
    Sens = new TKrelRadioGroup(QStringLiteral("Axis Direction"), {QStringLiteral("Normal"), QStringLiteral("Inversed")},
                               Graduations);
    Sens->setObjectName(QStringLiteral("Sens"));
    CkGrad = Check(Graduations, "CkGrad", QStringLiteral("Graduation values"));
    auto* gradExample = new QGroupBox(QStringLiteral("Example"), Graduations);
    // A first text only; it is replaced as soon as Edit6 receives a valid number of decimals.
    Label3 = new QLabel(QStringLiteral("145.67"), gradExample);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(gradExample))->addWidget(Label3);
    font2 = Button(Graduations, "font2", QStringLiteral("Grad. Font..."));
    Color1 = new TKrelColorButton(Graduations);
    Color1->setObjectName(QStringLiteral("Color1"));
    Color1->setFixedSize(30, 30);
    auto* colour = new QHBoxLayout;
    colour->addWidget(new QLabel(QStringLiteral("Color"), Graduations));
    colour->addWidget(Color1);
    colour->addStretch();
    auto* grads = new QGridLayout(Graduations);
    grads->addWidget(Orient, 0, 0);
    grads->addWidget(Sens, 0, 1);
    grads->addWidget(CkGrad, 1, 0);
    grads->addLayout(colour, 1, 1);
    grads->addWidget(gradExample, 2, 0);
    grads->addWidget(font2, 2, 1, Qt::AlignBottom);

    BitBtn1 = Button(this, "BitBtn1", QStringLiteral("OK"));
    BitBtn2 = Button(this, "BitBtn2", QStringLiteral("Cancel"));
    BitBtn3 = Button(this, "BitBtn3", QStringLiteral("Apply"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Nb, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { AnnuleClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BtAppliqueClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
    connect(font1, &QPushButton::clicked, this, [this] { font1Click(); });
    connect(font2, &QPushButton::clicked, this, [this] { font2Click(); });
}

void TDlgKrelAxes32::LoadAxis(TKrelAxes32& axis)
{
    // Loading the same axis again does nothing, so fields being edited and the first backup
    // survive.
    if (&axis == mAxis)
        return;
    mAxis = &axis;
    // The backup dates from loading and is not renewed by Apply, so Cancel also undoes what Apply
    // has already written.
    mBackup.Assign(axis);
    RGLog->SetItemIndex(axis.Logarithmic() ? 1 : 0);
    ckVisible->setChecked(axis.Visible());
    ckTitre->setChecked(axis.TitreVisible());
    CkGrille->setChecked(axis.VisibleGrid());
    CkGrad->setChecked(axis.VisibleGrad());
    // The fonts must be in place before the title text is set, because setting it runs
    // Edit1Change, which draws the example with fd1.Font.
    fd1.Font = axis.FontTitre();
    Fd2.Font = axis.FontGrad();
    Edit1->setText(axis.Titre());
    Edit5->setText(QString::number(axis.TickCount()));
    Edit7->setText(QString::number(axis.SubTickCount()));
    // A changed text here runs Edit6Change at once, which gives the graduation example its
    // decimals.
    Edit6->setText(QString::number(axis.Decimales()));
    Edit2->setText(Sample(axis.Decimales(), axis.GetMinValue()));
    Edit3->setText(Sample(axis.Decimales(), axis.GetMaxValue()));
    // Needed although Edit1Change does the same: an empty title set into an empty field emits no
    // change signal, and the example would keep its old font.
    KrelShowFont(Label2, axis.FontTitre());
    KrelShowFont(Label3, axis.FontGrad());
    Orient->SetItemIndex(axis.Rotate() ? 1 : 0);
    Sens->SetItemIndex(axis.AxeInverse() ? 1 : 0);
    Color1->SetFrontColor(axis.Color());
}

// Sends no change notification itself: the Apply button does that through BtAppliqueClick, and
// after OK it is left to the axis's ShowEditor.
bool TDlgKrelAxes32::ApplyToAxis()
{
    if (!mAxis)
        return false;
    // In the order they are written, so that the first refused field is the one named.
    const auto decimales = KrelIntegerField(this, *Edit6, QStringLiteral("Decimals"), 0, 18);
    if (!decimales)
        return false;
    const auto ticks = KrelIntegerField(this, *Edit5, QStringLiteral("Major"), 0, 1000);
    if (!ticks)
        return false;
    const auto max = KrelFloatField(this, *Edit3, QStringLiteral("Maximum"));
    if (!max)
        return false;
    const auto min = KrelFloatField(this, *Edit2, QStringLiteral("Minimum"));
    if (!min)
        return false;
    const auto subTicks = KrelIntegerField(this, *Edit7, QStringLiteral("Minor"), 0, 100);
    if (!subTicks)
        return false;
    const TAxisFields fields{ckVisible->isChecked(), ckTitre->isChecked(), CkGrille->isChecked(), CkGrad->isChecked(),
                             RGLog->ItemIndex() == 1, Orient->ItemIndex() == 1, Sens->ItemIndex() == 1,
                             Edit1->text(), *decimales, *ticks, *subTicks, *min, *max, Color1->FrontColor(),
                             fd1.Font, Fd2.Font};
    // A setting the axis refuses shows up on a copy first, before the axis is touched.
    TKrelAxes32 trial;
    trial.Assign(*mAxis);
    // The copy must not call the real axis's handlers while values are merely being tried on it,
    // so whatever Assign brought over is cleared.
    trial.OnChange = nullptr;
    trial.OnBornesChange = nullptr;
    trial.OnClick = nullptr;
    try
    {
        Write(trial, fields);
    }
    catch (const EKrelAxis& refused)
    {
        // The axis's own message is shown and the dialog stays open, with the typed values still
        // in the fields for correction.
        KrelEditorMessage(this, refused.Message());
        return false;
    }
    // Outside the try block because the same values have just been accepted by a copy of this
    // axis.
    Write(*mAxis, fields);
    return true;
}

int TDlgKrelAxes32::Execute()
{
    return RunKrelEditor(*this, {BitBtn1, BitBtn2, BitBtn3}, 2);
}

void TDlgKrelAxes32::BtAppliqueClick()
{
    // ApplyToAxis returns true only with an axis loaded, so mAxis is not null here.
    if (ApplyToAxis())
        mAxis->Changed();
}

void TDlgKrelAxes32::OkClick()
{
    // The axis's ShowEditor calls Changed once the editor has closed.
    if (ApplyToAxis())
        done(1);
}

void TDlgKrelAxes32::AnnuleClick()
{
    if (mAxis)
    {
        // Done whether or not Apply was used, and followed by Changed so that the axis's users
        // learn of the restored settings.
        mAxis->Assign(mBackup);
        mAxis->Changed();
    }
    // The result is 2, not QDialog::Rejected, which is 0; OK ends with 1.
    done(2);
}

// Qt's default would close the dialog without restoring the backup. AnnuleClick finishes through
// done, which does not call reject, so there is no recursion.
void TDlgKrelAxes32::reject()
{
    // Escape and the window's close box are the Cancel button.
    AnnuleClick();
}

// Serves both typing in the title field and a newly chosen font, so the example shows the current
// pair. The axis itself is not touched until ApplyToAxis.
void TDlgKrelAxes32::Edit1Change()
{
    KrelShowFont(Label2, fd1.Font);
    Label2->setText(Edit1->text());
}

void TDlgKrelAxes32::font1Click()
{
    if (fd1.Execute(this))
        Edit1Change();
}

void TDlgKrelAxes32::font2Click()
{
    // The chosen font stays in Fd2, where ApplyToAxis picks it up; a dialog that returns false
    // leaves the example as it is.
    if (Fd2.Execute(this))
        KrelShowFont(Label3, Fd2.Font);
}

void TDlgKrelAxes32::Edit6Change()
{
    if (Edit6->text().isEmpty())
        return;
    // Typing goes through figures that are no number yet: the sample waits for one.
    bool ok = false;
    const int decimals = Edit6->text().trimmed().toInt(&ok);
    // The same 0 to 18 that ApplyToAxis accepts. With 3 the example reads 123.457 after one blank;
    // with 25 it keeps its last text, and the refusal comes only on OK or Apply.
    if (ok && decimals >= 0 && decimals <= 18)
        Label3->setText(Sample(decimals, 123.456789123456L));
}

// Each call makes a new editor, so LoadAxis always takes a fresh backup. An axis without a graph
// gets an editor without a parent. The caption replaces the title set by the constructor.
void ShowKrelAxisEditor(TKrelAxes32& axis, const QString& caption)
{
    TDlgKrelAxes32 editor(axis.Graph() ? axis.Graph()->Panel() : nullptr);
    editor.setWindowTitle(caption);
    editor.LoadAxis(axis);
    editor.Execute();
}
