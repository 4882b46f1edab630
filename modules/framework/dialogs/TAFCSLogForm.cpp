#include "dialogs/TAFCSLogForm.h"

#include "app/TZarvoCore.h"
#include "vcl/TFrameworkLook.h"
#include "app/TModuleStart.h"
#include "forms/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "vcl/TModalChoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAFCSLogForm::TAFCSLogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AFCSLogForm"));
    setWindowTitle(QStringLiteral("Event Log"));
    resize(800, 600);
    ApplyFrameworkLook(this);
    MemoEventLog = new QPlainTextEdit(this);
    MemoEventLog->setObjectName(QStringLiteral("MemoEventLog"));
    MemoEventLog->setReadOnly(true);
    MemoEventLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoEventLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoEventLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"), 13);
    courier.setStyleHint(QFont::Monospace);
    MemoEventLog->setFont(courier);
    CBError = new QCheckBox(QStringLiteral("Errors"), this);
    CBError->setObjectName(QStringLiteral("CBError"));
    CBWarning = new QCheckBox(QStringLiteral("Warnings"), this);
    CBWarning->setObjectName(QStringLiteral("CBWarning"));
    CBStatus = new QCheckBox(QStringLiteral("Status"), this);
    CBStatus->setObjectName(QStringLiteral("CBStatus"));
    CBAction = new QCheckBox(QStringLiteral("Action"), this);
    CBAction->setObjectName(QStringLiteral("CBAction"));
    Button1 = new QPushButton(QStringLiteral("Export"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QCheckBox* box : {CBError, CBWarning, CBStatus, CBAction})
    {
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, &TAFCSLogForm::RefreshLog);
    }
    for (QPushButton* button : {Button1, BtnClose})
    {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    connect(Button1, &QPushButton::clicked, this, &TAFCSLogForm::Button1Click);
    connect(BtnClose, &QPushButton::clicked, this, &TAFCSLogForm::BtnCloseClick);
    auto* bottom = new QHBoxLayout;
    for (QCheckBox* box : {CBError, CBWarning, CBStatus, CBAction})
        bottom->addWidget(box);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoEventLog, 1);
    layout->addLayout(bottom);
}

int TAFCSLogForm::ShowLog(ZarvoHandle engine)
{
    mEngine = engine;
    // Shown or answered, the form is what the operator would see.
    FormShow();
    return AskModalChoice(*this, windowTitle(), {{BtnClose, BtnClose->text(), 2}});
}

void TAFCSLogForm::FormShow()
{
    CBError->setChecked(mChoices[0]);
    CBWarning->setChecked(mChoices[1]);
    CBStatus->setChecked(mChoices[2]);
    CBAction->setChecked(mChoices[3]);
    RefreshLog();
}

void TAFCSLogForm::RefreshLog()
{
    const int filter = (CBAction->isChecked() ? 1 : 0) + (CBStatus->isChecked() ? 2 : 0) +
                       (CBWarning->isChecked() ? 4 : 0) + (CBError->isChecked() ? 8 : 0);
    MemoEventLog->clear();
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    if (!core.ZarvoAssayEngine_GetAllLogEntries)
        return;
    char* text = nullptr;
    core.ZarvoAssayEngine_GetAllLogEntries(mEngine, filter, &text);
    if (!text)
        return;
    MemoEventLog->setPlainText(QString::fromLatin1(text));
    if (core.FreeLogBuffer)
        core.FreeLogBuffer(text);
}

void TAFCSLogForm::BtnCloseClick()
{
    mChoices[0] = CBError->isChecked();
    mChoices[1] = CBWarning->isChecked();
    mChoices[2] = CBStatus->isChecked();
    mChoices[3] = CBAction->isChecked();
    done(2);
}

void TAFCSLogForm::Button1Click()
{
    const QString file = TDialogRunner::getSaveFileName(this, QStringLiteral("Save Log Dialog"), QString(),
                                                        QStringLiteral(" Text files (*.txt)"));
    if (file.isEmpty())
        return;
    QString path = file;
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".txt");
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t status = core.ZarvoAssayEngine_ExportLog
                               ? core.ZarvoAssayEngine_ExportLog(mEngine, QFile::encodeName(path).constData())
                               : -1;
    QApplication::restoreOverrideCursor();
    // The library tells a failure by its status alone: the operator would take a missing file for a
    // written one.
    if (status != 0)
    {
        ModuleMsg().ShowMsg(QStringLiteral("The event log could not be exported to ") + path);
    }
}

void TAFCSLogForm::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TAFCSLogForm::hideEvent(QHideEvent* event)
{
    MemoEventLog->clear();
    QDialog::hideEvent(event);
}
