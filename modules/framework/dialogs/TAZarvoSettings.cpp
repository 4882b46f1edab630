/*
 * Widens the message form to four buttons: two new ones, the inherited OK used as Retrieve, and
 * Cancel. Each of the two public questions enables the buttons from the owner's run state and
 * access rights, then both share Ask, which returns the number of the chosen button. The numbers
 * stand both in the click handlers and in Ask's table and have to agree.
 */
#include "dialogs/TAZarvoSettings.h"

#include "app/TZarvoCore.h"
#include "dialogs/IAcquisitionOwner.h"
#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{
const QString AdjustCaption = QStringLiteral("Adjust\r\nSettings");
const QString SaveCaption = QStringLiteral("Save\r\nSettings");
const QString RetrieveCaption = QStringLiteral("Retrieve\r\nSettings");
const QString SelectCaption = QStringLiteral("Select\rWorklist");
const QString RunLoadedCaption = QStringLiteral("Run Loaded\rWorklist");
} // namespace

TAZarvoSettings::TAZarvoSettings(IAcquisitionOwner& owner, QWidget* parent) : TAZarvoMsg(parent), mOwner(owner)
{
    setObjectName(QStringLiteral("AZarvoSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    ApplyFrameworkLook(this);
    LMsg->setText(QStringLiteral("Select one of the following choices:"));
    btAdjustSettings = new QPushButton(this);
    btAdjustSettings->setObjectName(QStringLiteral("btAdjustSettings"));
    btSaveSettings = new QPushButton(this);
    btSaveSettings->setObjectName(QStringLiteral("btSaveSettings"));
    SetModalCaption(btAdjustSettings, AdjustCaption);
    SetModalCaption(btSaveSettings, SaveCaption);
    SetModalCaption(BtOK, RetrieveCaption);
    for (QPushButton* button : {btAdjustSettings, btSaveSettings, BtOK, BtCancel})
    {
        button->setAutoDefault(false);
        button->setMinimumSize(90, 44);
    }
    connect(btAdjustSettings, &QPushButton::clicked, this, [this] { done(9); });
    connect(btSaveSettings, &QPushButton::clicked, this, [this] { done(10); });
    // The message form's row of buttons: a stretch, its two buttons, a stretch; these two go first.
    if (auto* row = qobject_cast<QBoxLayout*>(layout()->itemAt(1)->layout()))
    {
        // Index 0 is the stretch, so the new buttons take places 1 and 2 and the two inherited
        // ones move behind them.
        row->insertWidget(1, btAdjustSettings);
        row->insertWidget(2, btSaveSettings);
    }
}

void TAZarvoSettings::BtOKClick()
{
    // Return reaches here too: a hidden or disabled Retrieve retrieves nothing.
    if (BtOK->isHidden() || !BtOK->isEnabled())
        return;
    TAZarvoMsg::BtOKClick();
    // Called after the base handler, so 8 is the result that stands.
    done(8);
}

void TAZarvoSettings::BtCancelClick()
{
    TAZarvoMsg::BtCancelClick();
    // The same order as in BtOKClick: 2 has to be the last result set.
    done(2);
}

int TAZarvoSettings::AskSettingsChoice()
{
    // A running protocol greys all choices but Cancel.
    const bool idle = !mOwner.IsProtocolRunning();
    btAdjustSettings->setEnabled(idle);
    BtOK->setEnabled(idle);
    // Save needs three things at once: no run, adjusted settings and full access. Adjust and
    // Retrieve need only the first.
    btSaveSettings->setEnabled(idle && mOwner.SettingsAdjusted() && mOwner.HasFullAccess());
    BtCancel->setVisible(true);
    return Ask();
}

int TAZarvoSettings::AskWorklistChoice()
{
    // The captions, widths and hidden button are changed on the first call only. The flag is not
    // reset, and Ask uses it to pick the captions.
    if (!mWorklist)
    {
        mWorklist = true;
        SetModalCaption(btAdjustSettings, SelectCaption);
        SetModalCaption(btSaveSettings, RunLoadedCaption);
        for (QPushButton* button : {btAdjustSettings, btSaveSettings, BtCancel})
            button->setFixedWidth(110);
        // Once hidden, Retrieve also fails the test in BtOKClick, so Return cannot end the
        // worklist question with 8.
        BtOK->hide();
    }
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    const bool idle = !mOwner.IsProtocolRunning();
    // A table without this function counts as no worklist loaded, which leaves Run Loaded grey.
    const bool loaded = core.IsWorklistLoaded && core.IsWorklistLoaded(mOwner.AssayEngine());
    btAdjustSettings->setEnabled(idle);
    btSaveSettings->setEnabled(idle && loaded && mOwner.HasFullAccess());
    BtCancel->setVisible(true);
    return Ask();
}

int TAZarvoSettings::Ask()
{
    // The captions come from the same constants the buttons were given, so the table and the form
    // show the same question.
    const int result = AskModalChoice(*this, LMsg->text(),
                                      {{btAdjustSettings, mWorklist ? SelectCaption : AdjustCaption, 9},
                                       {btSaveSettings, mWorklist ? RunLoadedCaption : SaveCaption, 10},
                                       {BtOK, RetrieveCaption, 8},
                                       {BtCancel, BtCancel->text(), 2}},
                                      0);
    return result;
}
