/*
 * Loads two colours into buttons, lets the user change them in a modal dialog and writes them back
 * on OK. ShowKrelGraphEditor runs the sequence: construct, FormShow, then Execute. The buttons
 * hold the pending colours, so the panel and its graph change only in OKBtnClick.
 */
#include "plot/EdKrelGraph32.h"

#include "plot/KrelColorButton.h"
#include "plot/KrelDialogs.h"
#include "plot/KrelSysteme32.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The editor is linked in wherever a panel's menu can open it.
std::function<void(TKrelSystemeAxe32&)> TKrelSystemeAxe32::GraphEditor = ShowKrelGraphEditor;

// The dialog keeps a reference to the panel as well as having it as Qt parent, so the panel must
// outlive it. OKBtn is null until KrelOkCancel has run, which is why the connection comes last.
TDlgKrelGraph32::TDlgKrelGraph32(TKrelSystemeAxe32& panel) : QDialog(&panel), mPanel(panel)
{
    setObjectName(QStringLiteral("DlgKrelGraph32"));
    setWindowTitle(QStringLiteral("Graph Properties"));
    setFixedSize(317, 214);
    LAB = new QLabel(QStringLiteral("Axis Backcolor:"), this);
    LAB->setObjectName(QStringLiteral("LAB"));
    AB = new TKrelColorButton(this);
    AB->setObjectName(QStringLiteral("AB"));
    AB->setFixedSize(30, 30);
    CG = new TKrelColorButton(this);
    CG->setObjectName(QStringLiteral("CG"));
    CG->setFixedSize(30, 30);
    QHBoxLayout* buttons = KrelOkCancel(*this, OKBtn, CancelBtn);

    auto* colours = new QGridLayout;
    colours->addWidget(LAB, 0, 0);
    colours->addWidget(AB, 0, 1);
    colours->addWidget(new QLabel(QStringLiteral("BackGround Graph Color:"), this), 1, 0);
    colours->addWidget(CG, 1, 1);
    colours->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(colours);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// Must run before the dialog is shown, as the constructor leaves the buttons without the current
// colours.
void TDlgKrelGraph32::FormShow()
{
    TKrelGraph32* graph = mPanel.Graphe();
    LAB->setVisible(graph != nullptr);
    AB->setVisible(graph != nullptr);
    if (graph)
    {
        AB->SetFrontColor(mPanel.Color);
        CG->SetFrontColor(graph->Color);
    }
}

// Each colour is compared on its own, so pressing OK without a change repaints nothing. The graph
// is fetched again here instead of being kept from FormShow.
void TDlgKrelGraph32::OKBtnClick()
{
    TKrelGraph32* graph = mPanel.Graphe();
    if (graph && graph->Color != CG->FrontColor())
    {
        graph->Color = CG->FrontColor();
        mPanel.Repaint();
    }
    // Without a graph the button is hidden and holds no colour of the panel's.
    if (graph && mPanel.Color != AB->FrontColor())
    {
        mPanel.Color = AB->FrontColor();
        mPanel.Repaint();
    }
    done(1);
}

int TDlgKrelGraph32::Execute()
{
    return RunKrelEditor(*this, {OKBtn, CancelBtn}, 2);
}

void ShowKrelGraphEditor(TKrelSystemeAxe32& panel)
{
    if (!panel.Graphe())
        return;
    TDlgKrelGraph32 editor(panel);
    editor.FormShow();
    editor.Execute();
}
