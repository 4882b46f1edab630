// The plot editors, opened as the plot opens them and answered through the dialog seam.
#include "PlotTestSupport.h"

#include "kit/TDialogRunner.h"
#include "plot/EdKrelAxes32.h"
#include "plot/EdKrelCourbe32.h"
#include "plot/EdKrelGraph32.h"
#include "plot/EdKrelLegende32.h"
#include "plot/KrelColorButton.h"
#include "plot/KrelLegende.h"
#include "plot/KrelSysteme32.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Vcl;

namespace
{
using TRequest = TDialogRunner::Request;
using TStep = std::function<int(TRequest&)>;

// Answers the seam's questions one step each, in order; a question beyond the script fails the test and
// closes what asked it.
class TDialogScript
{
public:
    // The handler's lambda captures this, so the script has to stay where it was built and must
    // outlive the dialogs it answers.
    explicit TDialogScript(std::vector<TStep> steps)
        : mSteps(std::move(steps)), mHandler([this](TRequest& request) {
              // The request is copied before its step runs, so an answer that the step writes does
              // not show up in asked. The copied dialog pointer should not be followed after that
              // dialog is gone.
              asked.push_back(request);
              if (mNext >= mSteps.size())
              {
                  ADD_FAILURE() << "unexpected question: " << request.title.toStdString();
                  return 0;
              }
              // mNext is advanced before the step is entered. A step may click a button that opens
              // another dialog, and this nested question then gets the next step while the first
              // is still running.
              return mSteps[mNext++](request);
          })
    {
    }
    std::vector<TRequest> asked;

private:
    std::vector<TStep> mSteps;
    size_t mNext = 0;
    // Declared last, so it is built after the steps and the counter it uses, and is destroyed
    // before them.
    TScopedDialogHandler mHandler;
};

// What an axis's editor can change, as text for readable failures.
QStringList AxisState(const TKrelAxes32& a)
{
    const auto font = [](const TFont& f) {
        return QStringLiteral("%1 %2 %3%4 %5").arg(f.Name).arg(f.Size).arg(f.Bold).arg(f.Italic).arg(f.Color);
    };
    // The order matters, because tests cut slices out by index: mid(6, 8) runs from Rotate to
    // Color. QString::number gives a double six significant digits, so 2000.5 is shown in full,
    // but a difference beyond the sixth digit would go unnoticed.
    return {QString::number(a.Visible()),      QString::number(a.TitreVisible()), QString::number(a.VisibleGrid()),
            QString::number(a.VisibleGrad()),  a.Titre(),                         QString::number(a.Logarithmic()),
            QString::number(a.Rotate()),       QString::number(a.AxeInverse()),   QString::number(a.Decimales()),
            QString::number(a.TickCount()),    QString::number(a.SubTickCount()), QString::number(double(a.Min())),
            QString::number(double(a.Max())),  QString::number(a.Color()),        font(a.FontTitre()),
            font(a.FontGrad())};
}

// The steps need a reference, so a dialog of another type ends the test by an exception that
// carries its title.
TDlgKrelAxes32& AxisEditor(TRequest& request)
{
    auto* editor = dynamic_cast<TDlgKrelAxes32*>(request.dialog);
    if (!editor)
        throw std::runtime_error("not the axis editor: " + request.title.toStdString());
    return *editor;
}

QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromLatin1(text));
    return list;
}

} // namespace

// Apply writes the axis and leaves the editor open, so the editor is asked twice, with the colour
// dialog's question nested in its first step. Cancel (2) afterwards undoes what Apply wrote and
// restores the state at opening, while OK (1) keeps it.
TEST(PlotEditors, AxisEditorAppliesAndCancelPutsBackTheAxisAsOpened)
{
    struct Case
    {
        int last;      // the answer after "Apply": OK or Cancel
        bool restored;
    };
    const Case cases[] = {{2, true}, {1, false}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(300, 200, 1000, 500);
        plot.x.SetTitre(QStringLiteral("FL1"));
        plot.x.SetMax(1000);
        int changes = 0;
        plot.x.OnChange = [&](TKrelComponent*) { ++changes; };
        // Taken after the title and the maximum are set, as this is the state that Cancel has to
        // bring back.
        const QStringList before = AxisState(plot.x);
        int changesAtApply = -1;
        QStringList applied;
        TDialogScript script({
            [&](TRequest& r) {
                EXPECT_EQ(r.title, QStringLiteral("\"FL1\" Axis editor"));
                EXPECT_EQ(r.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Apply")}));
                TDlgKrelAxes32& e = AxisEditor(r);
                EXPECT_EQ(e.Nb->currentWidget(), e.Graduations);
                EXPECT_EQ(e.Edit3->text(), QStringLiteral("    1000")); // LinMax, "%8.*f" with 0 decimals
                e.Edit1->setText(QStringLiteral("CD4"));
                e.Edit2->setText(QStringLiteral("10"));
                e.Edit3->setText(QStringLiteral("2000.5"));
                e.Edit5->setText(QStringLiteral("4"));
                e.Edit6->setText(QStringLiteral("1"));
                e.Edit7->setText(QStringLiteral("2"));
                e.ckVisible->setChecked(false);
                e.CkGrille->setChecked(false);
                e.Orient->SetItemIndex(1);
                // The click returns only after the second step has answered the colour dialog, so
                // the new colour is in the editor when Apply is answered.
                e.Color1->Click();
                return 3; // "Apply"
            },
            [&](TRequest& r) { // the colour button's dialog
                r.answer = QStringLiteral("#00FF00");
                return 1;
            },
            [&](TRequest&) {
                // Reached when the editor asks again after Apply. The axis has been written by
                // now, and the state is kept here because the last answer may undo it.
                changesAtApply = changes;
                applied = AxisState(plot.x);
                return c.last;
            },
        });
        plot.x.ShowEditor();
        EXPECT_EQ(script.asked.size(), 3u);
        EXPECT_GT(changesAtApply, 0);
        EXPECT_EQ(plot.x.Titre(), c.restored ? QStringLiteral("FL1") : QStringLiteral("CD4"));
        EXPECT_EQ(applied.mid(0, 5), Texts({"0", "1", "0", "1", "CD4"}));
        // Rotate is 1 from Orient, followed by the direction, which was left alone. Then come 1
        // decimal, 4 major and 2 minor ticks, the limits 10 and 2000.5, and the colour 0x00FF00,
        // which is 65280.
        EXPECT_EQ(applied.mid(6, 8), Texts({"1", "0", "1", "4", "2", "10", "2000.5", "65280"})); // clLime
        EXPECT_EQ(AxisState(plot.x), c.restored ? before : applied) << c.last;
    }
}

// The buttons are numbered 1 to 3, so 0, 4 and -1 all lie outside. Execute returns 0 for each of
// them after a single question, and the typed title is dropped.
TEST(PlotEditors, AnAnswerNamingNoButtonClosesTheEditorWithNothingWritten)
{
    for (const int answer : {0, 4, -1})
    {
        TSmallPlot plot(300, 200, 1000, 500);
        const QStringList before = AxisState(plot.x);
        TDlgKrelAxes32 editor;
        // The editor is loaded and run directly, not through ShowEditor, so that the return value
        // of Execute can be checked.
        editor.LoadAxis(plot.x);
        TDialogScript script({[&](TRequest& r) {
            AxisEditor(r).Edit1->setText(QStringLiteral("CD4"));
            return answer;
        }});
        EXPECT_EQ(editor.Execute(), 0) << answer;
        EXPECT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(AxisState(plot.x), before) << answer;
    }
}

// OK with a bad field leads to a message that names the field and quotes its text, and then back
// to the open editor, which is cancelled. The title and the visibility are valid changes, yet they
// are not written either.
TEST(PlotEditors, AxisEditorNamesARefusedFieldAndWritesNothing)
{
    struct Case
    {
        // A pointer to member lets the table name a field before an editor exists; the first step
        // applies it to the dialog it is given.
        QLineEdit* TDlgKrelAxes32::*field;
        QString text;
        QString name;
    };
    const Case cases[] = {
        {&TDlgKrelAxes32::Edit3, QStringLiteral("abc"), QStringLiteral("Maximum")},
        {&TDlgKrelAxes32::Edit2, QString(), QStringLiteral("Minimum")},
        {&TDlgKrelAxes32::Edit5, QStringLiteral("4.5"), QStringLiteral("Major")},
        {&TDlgKrelAxes32::Edit6, QStringLiteral("x"), QStringLiteral("Decimals")},
        {&TDlgKrelAxes32::Edit7, QStringLiteral("1e"), QStringLiteral("Minor")},
    };
    for (const Case& c : cases)
    {
        TSmallPlot plot(300, 200, 1000, 500);
        plot.x.SetTitre(QStringLiteral("FL1"));
        const QStringList before = AxisState(plot.x);
        QStringList duringMessage;
        TDialogScript script({
            [&](TRequest& r) {
                TDlgKrelAxes32& e = AxisEditor(r);
                e.Edit1->setText(QStringLiteral("CD4")); // written before the bad field in the old order
                e.ckVisible->setChecked(false);
                (e.*c.field)->setText(c.text);
                return 1; // OK
            },
            [&](TRequest& r) {
                EXPECT_EQ(r.kind, TDialogRunner::Kind::Message);
                EXPECT_TRUE(r.text.contains(c.name)) << r.text.toStdString();
                // The quotes are part of the check, so the emptied Minimum field has to appear as
                // two quotes with nothing between them.
                EXPECT_TRUE(r.text.contains(QLatin1Char('\'') + c.text + QLatin1Char('\''))) << r.text.toStdString();
                // Read while the message is up. The Cancel that follows restores the axis, so a
                // check at the end alone could not tell whether something had been written in
                // between.
                duringMessage = AxisState(plot.x);
                return 1;
            },
            [&](TRequest& r) { // still open, as it was left
                EXPECT_EQ(AxisEditor(r).Edit1->text(), QStringLiteral("CD4"));
                return 2;
            },
        });
        plot.x.ShowEditor();
        EXPECT_EQ(script.asked.size(), 3u) << c.name.toStdString();
        EXPECT_EQ(duringMessage, before) << c.name.toStdString();
        EXPECT_EQ(AxisState(plot.x), before) << c.name.toStdString();
    }
}

// The axis starts inversed, and an inversed axis refuses the logarithmic scale. When both are
// changed at once, the new direction has to be written before the scale, or the refusal would come
// although the final settings agree. With the inversion kept, the message appears and nothing is
// written, not even the title.
TEST(PlotEditors, LogarithmicWithNormalDirectionTurnsTheInversionOffFirst)
{
    struct Case
    {
        int direction; // Sens: 0 normal, 1 inversed
        bool message;
    };
    const Case cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(300, 200, 1000, 500);
        plot.y.SetAxeInverse(true);
        plot.y.SetLogMax(10000);
        const QStringList before = AxisState(plot.y);
        QString message;
        TDialogScript script({
            [&](TRequest& r) {
                TDlgKrelAxes32& e = AxisEditor(r);
                EXPECT_EQ(e.Sens->ItemIndex(), 1);
                e.RGLog->SetItemIndex(1);
                e.Sens->SetItemIndex(c.direction);
                e.Edit1->setText(QStringLiteral("PE"));
                return 1;
            },
            [&](TRequest& r) {
                message = r.text;
                // A message is acknowledged with 1 and the third step then cancels the editor.
                // Another kind of question here would be closed with 2. When the settings are
                // accepted, neither of these steps runs.
                return r.kind == TDialogRunner::Kind::Message ? 1 : 2;
            },
            [&](TRequest&) { return 2; },
        });
        plot.y.ShowEditor();
        if (c.message)
        {
            EXPECT_EQ(message, QStringLiteral("L'axe ne doit pas \u00EAtre invers\u00E9 en log"));
            EXPECT_EQ(AxisState(plot.y), before);
        }
        else
        {
            EXPECT_EQ(script.asked.size(), 1u) << message.toStdString();
            EXPECT_TRUE(plot.y.Logarithmic());
            EXPECT_FALSE(plot.y.AxeInverse());
            EXPECT_EQ(plot.y.Titre(), QStringLiteral("PE"));
        }
    }
}

// The sample is 123.456789 in a field of eight. Two decimals give 123.46 with two spaces before
// it, while six decimals need ten characters and are shown in full, not cut.
TEST(PlotEditors, DecimalsShowTheSampleNumberRightAlignedInEight)
{
    struct Case
    {
        QString typed;
        QString sample;
    };
    const Case cases[] = {{QStringLiteral("2"), QStringLiteral("  123.46")},
                          {QString(), QStringLiteral("  123.46")},  // emptied: the sample stays
                          {QStringLiteral("-"), QStringLiteral("  123.46")}, // no number yet
                          {QStringLiteral("0"), QStringLiteral("     123")},
                          {QStringLiteral("6"), QStringLiteral("123.456789")}};
    // One editor serves the rows in order, and the rows depend on it: the emptied field and the
    // lone minus sign expect the sample that 2 decimals left behind.
    TDlgKrelAxes32 editor;
    editor.Edit6->setText(QStringLiteral("2"));
    for (const Case& c : cases)
    {
        editor.Edit6->setText(c.typed);
        EXPECT_EQ(editor.Label3->text(), c.sample) << c.typed.toStdString();
    }
}

TEST(PlotEditors, TitleFontChosenInItsDialogReachesTheSampleAndTheAxis)
{
    TSmallPlot plot(300, 200, 1000, 500);
    QFont chosen(QStringLiteral("Times New Roman"), 14);
    chosen.setBold(false);
    chosen.setItalic(false);
    QString sampleFamily;
    TDialogScript script({
        [&](TRequest& r) {
            TDlgKrelAxes32& e = AxisEditor(r);
            // The click opens the font dialog and returns after the second step has answered it.
            // The sample label read next already shows the new family, before OK writes it to the
            // axis.
            e.font1->click();
            sampleFamily = e.Label2->font().family();
            return 1;
        },
        [&](TRequest& r) {
            EXPECT_EQ(r.title, QStringLiteral("Font"));
            // The font travels through the seam as the text of QFont::toString, so family, size,
            // bold and italic arrive together.
            r.answer = chosen.toString();
            return 1;
        },
    });
    plot.x.ShowEditor();
    EXPECT_EQ(plot.x.FontTitre().Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(plot.x.FontTitre().Size, 14);
    EXPECT_FALSE(plot.x.FontTitre().Bold);
    // The sample is compared with the axis's font after ToQFont, so both sides are families of a
    // QFont and not the bare name.
    EXPECT_EQ(sampleFamily, plot.x.FontTitre().ToQFont().family());
}

// The marker list has no entry for msHisto, so the editor shows index -1. Left like that, OK keeps
// the histogram style; choosing index 2 replaces it with msTriangle.
TEST(PlotEditors, CurveEditorShowsAndWritesTheCurveAndKeepsAHistogramStyle)
{
    struct Case
    {
        TMarkerStyle style;
        int shown;          // the list's index
        int chosen;         // -1: left as shown
        TMarkerStyle written;
    };
    const Case cases[] = {{msCircle, 3, 1, msSquare}, {msHisto, -1, -1, msHisto}, {msHisto, -1, 2, msTriangle}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(300, 200, 1000, 500);
        TKrelCourbe32& curve = plot.curve;
        curve.SetCaption(QStringLiteral("CD3"));
        curve.PenCourbe = {0x0000FF, 2, psDot};
        curve.Marker.Style = c.style;
        curve.Marker.Size = 3;
        curve.Marker.Space = 7;
        curve.Marker.Filled = false;
        int courbeChanges = 0;
        plot.graph.OnCourbeChange = [&](TKrelComponent*) { ++courbeChanges; };
        TDialogScript script({[&](TRequest& r) {
            EXPECT_EQ(r.title, QStringLiteral("Curve settings"));
            // The cast is to a reference, so a dialog of another type throws std::bad_cast instead
            // of giving a null pointer.
            auto& e = dynamic_cast<TDlgKrelCourbe32&>(*r.dialog);
            EXPECT_EQ(e.Etitre->text(), QStringLiteral("CD3"));
            EXPECT_EQ(e.EWidth->text(), QStringLiteral("2"));
            EXPECT_EQ(e.ECurveStyle->currentText(), QStringLiteral("Dot"));
            EXPECT_EQ(e.CurveColor->FrontColor(), TColor(0x0000FF));
            EXPECT_EQ(e.ESize->text(), QStringLiteral("3"));
            EXPECT_EQ(e.ESpace->text(), QStringLiteral("7"));
            EXPECT_EQ(e.EMarkerStyle->currentIndex(), c.shown);
            EXPECT_FALSE(e.CbFilled->isChecked());
            e.Etitre->setText(QStringLiteral("CD3+"));
            e.EWidth->setText(QStringLiteral("3"));
            // The entries of the list follow the order of the pen style values, so the enum value
            // serves as the index.
            e.ECurveStyle->setCurrentIndex(int(psDashDot));
            e.ESize->setText(QStringLiteral("5"));
            e.ESpace->setText(QStringLiteral("0"));
            // In the row with -1 the list is not touched, which leaves it with no entry selected
            // when OK is answered.
            if (c.chosen >= 0)
                e.EMarkerStyle->setCurrentIndex(c.chosen);
            e.CbFilled->setChecked(true);
            e.CbVisible->setChecked(false);
            return 1;
        }});
        curve.ShowSettings();
        EXPECT_EQ(curve.Caption(), QStringLiteral("CD3+"));
        EXPECT_FALSE(curve.Visible());
        EXPECT_EQ(curve.PenCourbe, (TPen{0x0000FF, 3, psDashDot}));
        EXPECT_EQ(curve.Marker.Size, 5);
        EXPECT_EQ(curve.Marker.Space, 0);
        EXPECT_EQ(curve.Marker.Style, c.written);
        EXPECT_TRUE(curve.Marker.Filled);
        // The caption's and visibility's writers, then ShowSettings once more.
        EXPECT_EQ(courbeChanges, 3);
    }
}

// A refused size makes three questions: the editor, the message, and the editor again, which is
// then cancelled. Cancel at once makes one, and the other two steps are not used.
TEST(PlotEditors, CurveEditorCancelledOrRefusedLeavesTheCurve)
{
    struct Case
    {
        QString size;
        int answer;
        size_t questions;
    };
    // A size beyond the marker's byte is refused, as a non-number is; Cancel writes nothing.
    const Case cases[] = {{QStringLiteral("300"), 1, 3}, {QStringLiteral("big"), 1, 3}, {QStringLiteral("4"), 2, 1}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(300, 200, 1000, 500);
        plot.curve.SetCaption(QStringLiteral("CD3"));
        QString message;
        TDialogScript script({
            [&](TRequest& r) {
                auto& e = dynamic_cast<TDlgKrelCourbe32&>(*r.dialog);
                e.Etitre->setText(QStringLiteral("changed"));
                e.ESize->setText(c.size);
                return c.answer;
            },
            [&](TRequest& r) {
                message = r.text;
                return 1;
            },
            [&](TRequest&) { return 2; },
        });
        plot.curve.ShowSettings();
        EXPECT_EQ(script.asked.size(), c.questions);
        if (c.questions > 1) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Size: "))) << message.toStdString();
        }
        // The title was changed as well and is valid by itself. It must not reach the curve when
        // the size is refused, so the fields have to be checked before the first one is written.
        EXPECT_EQ(plot.curve.Caption(), QStringLiteral("CD3"));
        EXPECT_EQ(plot.curve.Marker.Size, 1); // as the small plot sets it
    }
}

namespace
{
struct TEditorPanel
{
    // The graph gets its axes below but is not given to the panel, so a test can first see how the
    // panel behaves without one.
    TKrelSystemeAxe32 panel;
    TKrelGraph32 graph;
    TKrelAxes32 x, y;
    TEditorPanel()
    {
        panel.resize(300, 200);
        graph.SetAxeX1(&x);
        graph.SetAxeY1(&y);
    }
    // The menu is popped up again on each call, so that the enabled state of its entries fits the
    // graph and legend the panel has at that moment. Entry 0 opens the graph editor and entry 1
    // the legend editor. The index is not checked here.
    QAction* Item(int index)
    {
        panel.MenuPopup();
        return panel.BuiltInMenu()->actions()[index];
    }
};

// Keeps the legend's properties in public members. A test can set them directly and see what the
// editor wrote through the interface's setters.
class TStandInLegend : public IKrelLegende
{
public:
    TColor Color() const override { return colour; }
    void SetColor(TColor value) override { colour = value; }
    TFont Font() const override { return font; }
    void SetFont(const TFont& value) override { font = value; }
    bool Cadre() const override { return framed; }
    void SetCadre(bool value) override { framed = value; }
    bool Visible() const override { return visible; }
    void SetVisible(bool value) override { visible = value; }
    TColor colour = clWhite;
    TFont font;
    bool framed = true;
    bool visible = true;
};
} // namespace

TEST(PlotEditors, GraphEditorOpensOnlyWithAGraphAndTakesBothColours)
{
    TEditorPanel plot;
    {
        // A script without steps fails on the first question. It sits in a block of its own so
        // that its handler is gone before the scripts below install theirs.
        TDialogScript none({});
        plot.Item(0)->trigger();
        ShowKrelGraphEditor(plot.panel);
        EXPECT_TRUE(none.asked.empty());
    }
    plot.panel.SetGraphe(&plot.graph);
    plot.panel.Color = 0xF0F0F0;
    plot.graph.Color = clWhite;
    struct Case
    {
        int answer;
        TColor panel, graph;
    };
    // The cancelled row comes first because it leaves both colours as they were. The OK row
    // expects the same starting colours in its editor, and after it they are changed.
    const Case cases[] = {{2, 0xF0F0F0, clWhite}, {1, 0x00FFFF, clLime}};
    for (const Case& c : cases)
    {
        TDialogScript script({
            [&](TRequest& r) {
                EXPECT_EQ(r.title, QStringLiteral("Graph Properties"));
                auto& e = dynamic_cast<TDlgKrelGraph32&>(*r.dialog);
                // isHidden looks at the button's own state, whereas isVisible would also need the
                // dialog to be on the screen.
                EXPECT_FALSE(e.AB->isHidden());
                EXPECT_EQ(e.AB->FrontColor(), TColor(0xF0F0F0));
                EXPECT_EQ(e.CG->FrontColor(), clWhite);
                // The two clicks ask one after the other, so the second step answers for the
                // panel's colour and the third for the graph's. Swapping the clicks would swap the
                // colours.
                e.AB->Click();
                e.CG->Click();
                return c.answer;
            },
            [&](TRequest& r) {
                r.answer = QStringLiteral("#FFFF00"); // BGR 0x00FFFF
                return 1;
            },
            [&](TRequest& r) {
                r.answer = QStringLiteral("#00FF00");
                return 1;
            },
        });
        plot.Item(0)->trigger();
        EXPECT_EQ(script.asked.size(), 3u);
        EXPECT_EQ(plot.panel.Color, c.panel);
        EXPECT_EQ(plot.graph.Color, c.graph);
    }
}

// The menu entry needs both a graph and a legend, so it is tried with each of them missing before
// it is used. The editor then reads and writes the legend through IKrelLegende.
TEST(PlotEditors, LegendEditorEditsTheAttachedLegend)
{
    TEditorPanel plot;
    TStandInLegend legend;
    plot.panel.SetLegende(&legend);
    EXPECT_FALSE(plot.Item(1)->isEnabled()) << "no graph";
    plot.panel.SetGraphe(&plot.graph);
    plot.panel.SetLegende(nullptr);
    EXPECT_FALSE(plot.Item(1)->isEnabled()) << "no legend";
    plot.panel.SetLegende(&legend);
    ASSERT_TRUE(plot.Item(1)->isEnabled());
    legend.font.Name = QStringLiteral("Arial");
    legend.font.Size = 8;
    QFont chosen(QStringLiteral("Courier New"), 11);
    chosen.setItalic(true);
    QString sample;
    TDialogScript script({
        [&](TRequest& r) {
            EXPECT_EQ(r.title, QStringLiteral("Legend Properties"));
            auto& e = dynamic_cast<TDlgKrelLegende32&>(*r.dialog);
            EXPECT_EQ(e.LegendColor->FrontColor(), clWhite);
            EXPECT_TRUE(e.LegendFrame->isChecked());
            EXPECT_TRUE(e.LegendVisible->isChecked());
            EXPECT_EQ(e.LegendFont.Font.Name, QStringLiteral("Arial"));
            // The font is clicked before the colour, which is the order in which the next two
            // steps answer. The sample label is read in between, while the legend itself has not
            // been written yet.
            e.Fonte->click();
            sample = e.Label3->font().family();
            e.LegendColor->Click();
            e.LegendFrame->setChecked(false);
            e.LegendVisible->setChecked(false);
            return 1;
        },
        [&](TRequest& r) {
            r.answer = chosen.toString();
            return 1;
        },
        [&](TRequest& r) {
            r.answer = QStringLiteral("#FFFF00");
            return 1;
        },
    });
    plot.Item(1)->trigger();
    EXPECT_EQ(script.asked.size(), 3u);
    // The answer #FFFF00 is red FF, green FF, blue 00. TColor has blue in the high byte, so it
    // becomes 0x00FFFF.
    EXPECT_EQ(legend.colour, TColor(0x00FFFF));
    EXPECT_EQ(legend.font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(legend.font.Size, 11);
    EXPECT_TRUE(legend.font.Italic);
    EXPECT_EQ(sample, legend.font.ToQFont().family());
    EXPECT_FALSE(legend.framed);
    EXPECT_FALSE(legend.visible);
}
