/*
 * Builds the about box from the texts a TACommonZarvo gives and runs it modally. The texts are
 * copied into labels by the constructor, so the common object is needed only while the box is
 * built, and a later change there does not show. Run then hands the finished dialog to the dialog
 * seam.
 */
#include "app/TAboutBox.h"

#include "app/TCommonZarvo.h"
#include "kit/TDialogRunner.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const TACommonZarvo& common, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About ..."));
    // The labels are children of the box, which deletes them. Wrapping lets a long text break into
    // lines instead of stretching the box.
    auto label = [this](const QString& name, const QString& text, int pointSize, bool bold) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setWordWrap(true);
        QFont font = l->font();
        font.setPointSize(pointSize);
        font.setBold(bold);
        l->setFont(font);
        return l;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(QStringLiteral("LAppName"), common.AboutApplicationName(), 14, true));
    layout->addWidget(label(QStringLiteral("LDescription"), common.AboutDescription(), 10, false));
    layout->addWidget(label(QStringLiteral("LVersion"), common.AboutVersion(), 10, true));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(label(QStringLiteral("LLegal"), common.AboutLegalText(), 9, false));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    // OK has the accept role, so the button box emits accepted and the dialog ends with
    // QDialog::Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

int TAboutBox::Run()
{
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = windowTitle();
    request.buttons = QStringList{QStringLiteral("OK")};
    return TDialogRunner::exec(*this, request);
}
