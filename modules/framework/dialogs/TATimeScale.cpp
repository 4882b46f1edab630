/*
 * Lets the operator choose the longest plotted time on a vertical track bar and writes it to the
 * engine on OK. SetAssayEngine has to come before Execute, which loads the engine's present value
 * through FormShow and then asks the modal question. Moving the bar changes only the number label;
 * the engine is written in OnBynOKClicked alone. The engine functions come from a table of
 * pointers, and each is tested before it is called.
 */
#include "dialogs/TATimeScale.h"

#include "app/TZarvoCore.h"
#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"
#include "vcl/TTrackBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TATimeScale::TATimeScale(QWidget* mainForm) : QDialog(mainForm)
{
    setObjectName(QStringLiteral("ATimeScale"));
    setWindowTitle(QStringLiteral("Time Scale"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(150, 370);
    ApplyFrameworkLook(this);
    setStyleSheet(styleSheet() + QStringLiteral("QDialog { border: 1px solid #6f8fb0; }"));
    auto* title = new QLabel(QStringLiteral("Set max Time to \nplot on time scale"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setAlignment(Qt::AlignCenter);
    // The longest time stands at the top.
    TimeScaleTrack = new TTrackBar(Qt::Vertical, this);
    TimeScaleTrack->setObjectName(QStringLiteral("TimeScaleTrack"));
    TimeScaleTrack->setRange(1, 600);
    TimeScaleTrack->setPageStep(10);
    TimeScaleTrack->SetFrequency(60);
    TimeScaleTrack->SetPosition(60);
    connect(TimeScaleTrack, &TTrackBar::Change, this, &TATimeScale::OnTimeScaleChanged);
    connect(TimeScaleTrack, &TTrackBar::Scroll, this, &TATimeScale::OnTimeScaleTrack);
    auto* marks = new QGridLayout;
    // The bar spans nine rows so that the texts can stand beside the matching heights: 600 at row
    // 0, 300 at row 4, 60 at row 7. The seconds go one row below the minutes, which makes row 8
    // the last one used.
    marks->addWidget(TimeScaleTrack, 0, 0, 9, 1);
    const struct
    {
        const char* minutes;
        const char* seconds;
        int row;
    } labels[] = {{"10 min", "600 sec", 0}, {"5 min", "300 sec", 4}, {"1 min", "60 sec", 7}};
    for (const auto& label : labels)
    {
        marks->addWidget(new QLabel(QString::fromLatin1(label.minutes), this), label.row, 1, Qt::AlignTop);
        marks->addWidget(new QLabel(QString::fromLatin1(label.seconds), this), label.row + 1, 1, Qt::AlignTop);
    }
    LbTimeScale = new QLabel(this);
    LbTimeScale->setObjectName(QStringLiteral("LbTimeScale"));
    LbTimeScale->setAlignment(Qt::AlignCenter);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, &TATimeScale::OnBynOKClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(marks, 1);
    layout->addWidget(LbTimeScale);
    layout->addWidget(BtnOK, 0, Qt::AlignHCenter);
}

int TATimeScale::Execute()
{
    // Done before the question, so each Execute starts from the engine's value, when it can be
    // read, and not from where the bar was left.
    FormShow();
    return AskModalChoice(*this, windowTitle(), {{BtnOK, BtnOK->text(), 1}});
}

void TATimeScale::FormShow()
{
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    const bool engine = mEngine != 0;
    // Handle 0 means no engine: there is nothing to set, so the bar and OK are both greyed.
    TimeScaleTrack->setEnabled(engine);
    BtnOK->setEnabled(engine);
    if (engine && core.ZarvoAssayEngine_GetTimeScale)
    {
        TimeScaleTrack->SetPosition(core.ZarvoAssayEngine_GetTimeScale(mEngine));
        // Called directly, so the label is filled whether or not setting the position raised
        // Change. The constructor's SetPosition(60) came before the connects and left the label
        // empty.
        OnTimeScaleChanged();
    }
}

void TATimeScale::OnTimeScaleChanged()
{
    LbTimeScale->setText(QString::number(TimeScaleTrack->Position()));
}

void TATimeScale::OnTimeScaleTrack(int code, int position)
{
    // The jumps to either end and the end of a scroll show the position that came with the event;
    // for other codes the label is left to Change.
    if (code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll)
        LbTimeScale->setText(QString::number(position));
}

void TATimeScale::OnBynOKClicked()
{
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    // The engine is written before done, while the form is still open.
    if (mEngine != 0 && core.ZarvoAssayEngine_SetTimeScale)
        core.ZarvoAssayEngine_SetTimeScale(mEngine, TimeScaleTrack->Position());
    done(1);
}

void TATimeScale::showEvent(QShowEvent* event)
{
    // window() climbs to the top-level form, whose geometry is in screen coordinates as move
    // needs. For this 150 by 370 form the corner lands 74 left of and 184 above the owner's
    // centre.
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
