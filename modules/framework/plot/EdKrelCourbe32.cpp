/*
 * Builds the curve editor and copies a curve's title, visibility, line and marker settings into it
 * and back. The caller sets Courbe, then calls FormShow to fill the fields, then Execute. Nothing
 * reaches the curve before OK, and OK writes only after all the number fields have been accepted,
 * so unlike the axis editor this one needs no backup for Cancel. It installs itself as the curve
 * class's SettingsEditor during static initialisation.
 */
#include "plot/EdKrelCourbe32.h"

#include "plot/KrelColorButton.h"
#include "plot/KrelDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace Vcl;

// The editor is linked in wherever a curve can open it.
std::function<void(TKrelCourbe32&)> TKrelCourbe32::SettingsEditor = ShowKrelCurveEditor;

namespace
{
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
} // namespace

TDlgKrelCourbe32::TDlgKrelCourbe32(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgKrelCourbe32"));
    setWindowTitle(QStringLiteral("Curve settings"));
    setFixedSize(356, 296);

    auto* curve = new QGroupBox(QStringLiteral("Curve"), this);
    Etitre = new QLineEdit(curve);
    Etitre->setObjectName(QStringLiteral("Etitre"));
    CbVisible = new QCheckBox(QStringLiteral("Curve Visible"), curve);
    CbVisible->setObjectName(QStringLiteral("CbVisible"));
    auto* curveForm = new QFormLayout(curve);
    curveForm->addRow(QStringLiteral("Title :"), Etitre);
    curveForm->addRow(QString(), CbVisible);

    auto* line = new QGroupBox(QStringLiteral("Curve Line"), this);
    EWidth = NumberEdit(line, "EWidth");
    // The index in this list is cast straight to and from TPenStyle, so items can't be sorted,
    // inserted or dropped without shifting the styles.
    ECurveStyle = new QComboBox(line);
    ECurveStyle->setObjectName(QStringLiteral("ECurveStyle"));
    // In the order of the pen styles.
    ECurveStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                           QStringLiteral("DashDot"), QStringLiteral("DashDotDot"), QStringLiteral("Clear"),
                           QStringLiteral("InsideFrame")});
    CurveColor = new TKrelColorButton(line);
    CurveColor->setObjectName(QStringLiteral("CurveColor"));
    CurveColor->setFixedSize(30, 30);
    auto* lineForm = new QFormLayout(line);
    lineForm->addRow(QStringLiteral("Width :"), EWidth);
    lineForm->addRow(QStringLiteral("Style :"), ECurveStyle);
    lineForm->addRow(QStringLiteral("Color :"), CurveColor);

    auto* marker = new QGroupBox(QStringLiteral("Marker"), this);
    ESize = NumberEdit(marker, "ESize");
    ESpace = NumberEdit(marker, "ESpace");
    EMarkerStyle = new QComboBox(marker);
    EMarkerStyle->setObjectName(QStringLiteral("EMarkerStyle"));
    // The first five marker styles; a histogram curve's shows none.
    EMarkerStyle->addItems({QStringLiteral("none"), QStringLiteral("square"), QStringLiteral("triangle"),
                            QStringLiteral("circle"), QStringLiteral("losange")});
    CbFilled = new QCheckBox(QStringLiteral("Marker Filled"), marker);
    CbFilled->setObjectName(QStringLiteral("CbFilled"));
    auto* markerForm = new QFormLayout(marker);
    markerForm->addRow(QStringLiteral("Size :"), ESize);
    markerForm->addRow(QStringLiteral("Space :"), ESpace);
    markerForm->addRow(QStringLiteral("Style :"), EMarkerStyle);
    markerForm->addRow(CbFilled);

    // Has to come before the connect at the end of the constructor, which needs OKBtn to exist.
    QHBoxLayout* buttons = KrelOkCancel(*this, OKBtn, CancelBtn);

    auto* lower = new QHBoxLayout;
    lower->addWidget(line);
    lower->addWidget(marker);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(curve);
    layout->addLayout(lower, 1);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// Courbe must be set beforehand; with none the fields simply stay empty.
void TDlgKrelCourbe32::FormShow()
{
    if (!Courbe)
        return;
    Etitre->setText(Courbe->Caption());
    CbVisible->setChecked(Courbe->Visible());
    EWidth->setText(QString::number(Courbe->PenCourbe.Width));
    ECurveStyle->setCurrentIndex(int(Courbe->PenCourbe.Style));
    CurveColor->SetFrontColor(Courbe->PenCourbe.Color);
    ESize->setText(QString::number(Courbe->Marker.Size));
    ESpace->setText(QString::number(Courbe->Marker.Space));
    const int style = int(Courbe->Marker.Style);
    // Index -1 leaves the list with no selection. Style 3 selects "circle", while style 5 lies
    // past the five items and gives -1, which OKBtnClick takes as no choice.
    EMarkerStyle->setCurrentIndex(style < EMarkerStyle->count() ? style : -1);
    CbFilled->setChecked(Courbe->Marker.Filled);
}

void TDlgKrelCourbe32::OKBtnClick()
{
    // With no curve there is nothing to check or write, so OK just closes the dialog.
    if (!Courbe)
    {
        done(1);
        return;
    }
    // The three numbers are all read before the first setter runs. A refused one returns with the
    // dialog still open and the curve unchanged, even if the other fields were valid.
    const auto width = KrelIntegerField(this, *EWidth, QStringLiteral("Width"), 0, 100);
    if (!width)
        return;
    // The upper limits here and for the space are those of the types the marker values are cast to
    // below, so the casts lose nothing: a size of 300 is refused instead of wrapping to 44.
    const auto size = KrelIntegerField(this, *ESize, QStringLiteral("Size"), 0, std::numeric_limits<uint8_t>::max());
    if (!size)
        return;
    const auto space =
        KrelIntegerField(this, *ESpace, QStringLiteral("Space"), 0, std::numeric_limits<uint16_t>::max());
    if (!space)
        return;
    Courbe->SetCaption(Etitre->text());
    Courbe->SetVisible(CbVisible->isChecked());
    Courbe->PenCourbe.Width = *width;
    // An empty selection has index -1, which is no pen style; the curve then keeps the one it has.
    if (ECurveStyle->currentIndex() >= 0)
        Courbe->PenCourbe.Style = TPenStyle(ECurveStyle->currentIndex());
    Courbe->PenCourbe.Color = CurveColor->FrontColor();
    Courbe->Marker.Size = uint8_t(*size);
    Courbe->Marker.Space = uint16_t(*space);
    // No style chosen (a histogram's, which the list does not offer): the curve keeps its own.
    if (EMarkerStyle->currentIndex() >= 0)
        Courbe->Marker.Style = TMarkerStyle(EMarkerStyle->currentIndex());
    Courbe->Marker.Filled = CbFilled->isChecked();
    done(1);
}

int TDlgKrelCourbe32::Execute()
{
    return RunKrelEditor(*this, {OKBtn, CancelBtn}, 2);
}

// The curve is only pointed to, not copied, and must outlive the editor. It has to be assigned
// before FormShow, which reads it.
void ShowKrelCurveEditor(TKrelCourbe32& courbe)
{
    TDlgKrelCourbe32 editor;
    editor.Courbe = &courbe;
    editor.FormShow();
    editor.Execute();
}
