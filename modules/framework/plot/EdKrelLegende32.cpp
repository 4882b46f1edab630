/*
 * Edits a legend through the IKrelLegende interface, using the widgets and LegendFont as a working
 * copy. FormShow fills that copy, FonteClick changes only its font and the sample text, and
 * OKBtnClick writes everything back to the legend. ShowKrelLegendEditor ties these together for a
 * panel, and FormShow has to come before Execute.
 */
#include "plot/EdKrelLegende32.h"

#include "plot/KrelColorButton.h"
#include "plot/KrelLegende.h"
#include "plot/KrelSysteme32.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The editor is linked in wherever a panel's menu can open it.
std::function<void(TKrelSystemeAxe32&)> TKrelSystemeAxe32::LegendEditor = ShowKrelLegendEditor;

// Only a reference to the legend is kept, so it must outlive the dialog. The parent is used for
// window ownership alone and may be null.
TDlgKrelLegende32::TDlgKrelLegende32(IKrelLegende& legende, QWidget* parent) : QDialog(parent), mLegende(legende)
{
    setObjectName(QStringLiteral("DlgKrelLegende32"));
    setWindowTitle(QStringLiteral("Legend Properties"));
    setFixedSize(321, 248);
    LegendColor = new TKrelColorButton(this);
    LegendColor->setObjectName(QStringLiteral("LegendColor"));
    LegendColor->setFixedSize(30, 30);
    LegendFrame = new QCheckBox(QStringLiteral("Legend Framed"), this);
    LegendFrame->setObjectName(QStringLiteral("LegendFrame"));
    LegendVisible = new QCheckBox(QStringLiteral("Legend Visible"), this);
    LegendVisible->setObjectName(QStringLiteral("LegendVisible"));
    auto* example = new QGroupBox(QStringLiteral("Example :"), this);
    Label3 = new QLabel(QStringLiteral("Legend"), example);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(example))->addWidget(Label3);
    Fonte = new QPushButton(QStringLiteral("Font..."), this);
    Fonte->setObjectName(QStringLiteral("Fonte"));
    // Inside a QDialog a push button is auto-default, so without this Enter could open the font
    // dialog instead of confirming.
    Fonte->setAutoDefault(false);
    QHBoxLayout* buttons = KrelOkCancel(*this, OKBtn, CancelBtn);

    auto* colour = new QHBoxLayout;
    colour->addWidget(new QLabel(QStringLiteral("BackGround Color Legend:"), this));
    colour->addWidget(LegendColor);
    colour->addStretch();
    auto* sample = new QHBoxLayout;
    sample->addWidget(example, 1);
    sample->addWidget(Fonte, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(colour);
    layout->addWidget(LegendFrame);
    layout->addWidget(LegendVisible);
    layout->addLayout(sample, 1);
    layout->addLayout(buttons);

    connect(Fonte, &QPushButton::clicked, this, [this] { FonteClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// LegendFont.Font is set before the sample is drawn from it, and it is also the font the font
// dialog will start from.
void TDlgKrelLegende32::FormShow()
{
    LegendColor->SetFrontColor(mLegende.Color());
    LegendFont.Font = mLegende.Font();
    KrelShowFont(Label3, LegendFont.Font);
    LegendFrame->setChecked(mLegende.Cadre());
    LegendVisible->setChecked(mLegende.Visible());
}

// A refused font dialog leaves the sample untouched. An accepted font still reaches the legend
// only through OKBtnClick.
void TDlgKrelLegende32::FonteClick()
{
    if (LegendFont.Execute(this))
        KrelShowFont(Label3, LegendFont.Font);
}

// All four properties are written whether or not they changed, then the dialog closes with result
// 1, the value of QDialog::Accepted.
void TDlgKrelLegende32::OKBtnClick()
{
    mLegende.SetColor(LegendColor->FrontColor());
    mLegende.SetFont(LegendFont.Font);
    mLegende.SetCadre(LegendFrame->isChecked());
    mLegende.SetVisible(LegendVisible->isChecked());
    done(1);
}

int TDlgKrelLegende32::Execute()
{
    return RunKrelEditor(*this, {OKBtn, CancelBtn}, 2);
}

// Both tests are needed before the dereference below, since the panel can lack either a graph or a
// legend.
void ShowKrelLegendEditor(TKrelSystemeAxe32& panel)
{
    if (!panel.Graphe() || !panel.Legende())
        return;
    TDlgKrelLegende32 editor(*panel.Legende(), &panel);
    editor.FormShow();
    editor.Execute();
}
