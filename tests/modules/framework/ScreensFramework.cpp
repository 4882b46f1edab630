// The framework's forms as the operator sees them.
#include "app/TCommonZarvo.h"
#include "forms/TAZarvoMsg.h"
#include "forms/TAboutBox.h"
#include "kit/TScreenRegistry.h"

#include <QLabel>
#include <QPushButton>

namespace
{
TAZarvoMsg* Message(const QString& text, const QString& first, bool second, const QString& secondCaption)
{
    auto* form = new TAZarvoMsg;
    form->LMsg->setText(text);
    form->BtOK->setText(first);
    form->BtCancel->setText(secondCaption);
    form->BtCancel->setVisible(second);
    return form;
}

const TScreenRegistry::Add message1("framework", "message-one-button", [] {
    return Message(QStringLiteral("The run timed out before enough events were acquired. The concentration may be "
                                  "too low. You should re-run the sample."),
                   QStringLiteral("OK"), false, QStringLiteral("Cancel"));
});
const TScreenRegistry::Add message2("framework", "message-two-buttons", [] {
    return Message(QStringLiteral("The pump has reached its end position. Are you finished with Adjust Settings?"),
                   QStringLiteral("Yes"), true, QStringLiteral("No"));
});
const TScreenRegistry::Add wait("framework", "wait-stop", [] {
    auto* form = new TAZarvoWaitMsg;
    form->setWindowTitle(QStringLiteral("Exporting data sets"));
    form->SetText(QStringLiteral("Exporting data set 3 of 12..."));
    form->BtOK->hide();
    form->BtCancel->setText(QStringLiteral("Stop"));
    return form;
});
const TScreenRegistry::Add about("framework", "about-box", [] {
    TVersionInfo info;
    info.Major = 2;
    info.Minor = 2;
    info.Release = 1;
    info.Build = 4;
    info.ProductName = QStringLiteral("Zarvo SolvanePro");
    info.OriginalFilename = QStringLiteral("ZarvoSolvanePro");
    info.FileDescription = QStringLiteral("Zarvo SolvanePro");
    info.LegalCopyright = QStringLiteral("Copyright (C) Zarvo Instruments. All rights reserved.");
    info.Comments = QStringLiteral("Zarvo SolvanePro assay program");
    static TACommonZarvo* common = nullptr;
    delete common;
    common = new TACommonZarvo(info, TUserName(QStringLiteral("bench\\technician")));
    common->InstrumentText = QStringLiteral("Instrument: plate reader, serial 0123456789");
    return new TAboutBox(*common);
});
} // namespace
