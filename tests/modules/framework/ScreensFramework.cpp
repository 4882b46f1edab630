// The framework's forms as the operator sees them.
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TALogo.h"
#include "app/TAZarvoMsg.h"
#include "app/TAboutBox.h"
#include "kit/TScreenRegistry.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace
{
// Both buttons get their captions in any case, and second decides only whether the cancel button
// is seen. Setting this before the form is shown works in Qt: a child hidden explicitly stays
// hidden when its parent appears.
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
    // With OK hidden, the cancel button is the one left to press, and it carries the caption for
    // stopping the export.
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
    // The about box takes the common object by reference, so that object must outlive this lambda;
    // hence the static pointer. Each build deletes the object of the build before, which on the
    // first call is a harmless delete of null. An about box from an earlier build must therefore
    // be gone before this runs again.
    static TACommonZarvo* common = nullptr;
    delete common;
    common = new TACommonZarvo(info, TUserName(QStringLiteral("bench\\technician")));
    common->InstrumentText = QStringLiteral("Instrument: plate reader, serial 0123456789");
    return new TAboutBox(*common);
});
// The splash over a checked desktop: what its key colour covers shows the desktop.
class TSplashOnDesktop : public QWidget
{
public:
    TSplashOnDesktop()
    {
        // 40 pixels more than the logo each way, with the logo moved to 20, 20, leaves a border of
        // 20 on all sides where the pattern can be compared with what shows through.
        setFixedSize(TALogo::kWidth + 40, TALogo::kHeight + 40);
        auto* logo = new TALogo;
        // Passing Qt::Widget replaces the logo's window flags, so it is drawn inside this widget
        // and not as a window of its own. The parent also takes over deleting it.
        logo->setParent(this, Qt::Widget);
        logo->move(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Squares of 16 pixels: at 0, 0 the sum gives 0 and the light colour, at 16, 0 it gives 1
        // and the grey, at 16, 16 it gives 2 and light again. Squares that reach past the edge are
        // clipped by the painter.
        for (int y = 0; y < height(); y += 16)
            for (int x = 0; x < width(); x += 16)
                p.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? QColor(200, 200, 200) : QColor(250, 250, 250));
    }
};

const TScreenRegistry::Add splash("framework", "splash", [] { return new TSplashOnDesktop; });
// The wording comes from THard itself, so this screen follows any change made there; the path is
// only an example to fill the text.
const TScreenRegistry::Add rawOldFormat("framework", "raw-old-format", [] {
    return new QMessageBox(QMessageBox::Warning, QStringLiteral("Select a RAW Data File"),
                           THard::OldFormatText(QStringLiteral("/data/Samples/x.raw")), QMessageBox::Ok);
});
} // namespace
