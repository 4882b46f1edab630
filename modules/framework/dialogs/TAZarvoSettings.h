// The settings choice: Adjust (9), Save (10) or Retrieve (8) the settings, or Cancel (2); or, reshaped for
// good, the worklist question: Select (9), Run Loaded (10) or Cancel (2). Made by its caller per question.
#pragma once

#include "app/TAZarvoMsg.h"

class IAcquisitionOwner;

class TAZarvoSettings : public TAZarvoMsg
{
    Q_OBJECT
public:
    explicit TAZarvoSettings(IAcquisitionOwner& owner, QWidget* parent = nullptr);

    int AskSettingsChoice();
    int AskWorklistChoice();

    QPushButton* btAdjustSettings = nullptr;
    QPushButton* btSaveSettings = nullptr;

protected:
    void BtOKClick() override;
    void BtCancelClick() override;

private:
    int Ask();

    IAcquisitionOwner& mOwner;
    bool mWorklist = false;
};
