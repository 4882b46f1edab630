// The framework's policy for the device form: the loader frame, its command component, the worklist
// model read from a file, the tray message's questions and the worklist page with its report.
#include "app/TWorklistCorePort.h"
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "device/TDeviceFormParts.h"
#include "editor/TPanelTrovlane.h"
#include "editor/UTrovlanePrint.h"
#include "kit/TDialogRunner.h"
#include "loader/TAAutoLoaderMsg.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "loader/TAutoManager.h"
#include "vcl/TVclDialogs.h"
#include "worklist/TWorklist.h"
#include "worklist/TWorklistPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <memory>

namespace
{
ILoaderPanel* MakeLoader(QWidget* parent)
{
    return new TAutoLoader(parent);
}

// The manager is a child of the form, so the caller must not delete the returned interface.
IAutoLoaderClicks* MakeAutoManager(TADAQFormDevice& form, ILoaderPanel* loader)
{
    auto* manager = new TAutoManager(form);
    manager->LoaderFrame = loader;
    return manager->Commands();
}

TAutoLoader* Frame(TADAQFormDevice& form)
{
    // The cast is unchecked and holds because MakeLoader builds the panel as a TAutoLoader, whose
    // PanelWidget returns itself.
    return form.AutoLoader ? static_cast<TAutoLoader*>(form.AutoLoader->PanelWidget()) : nullptr;
}

bool ReadWorklistFile(TADAQFormDevice& form, const QString& path)
{
    if (form.WorklistPage)
        return form.WorklistPage->ReadWorklist(path, nullptr);
    // The library's worklist is read here; no page to show it.
    FillWorklistPort(WorklistPort(), TZarvoCore::Instance().Table(), form.EngineHandle);
    // The worklist is freed on return; without a page only the yes or no of the reading is passed
    // on.
    const std::unique_ptr<TWorklist> worklist = TWorklist::CreateFromFile(path);
    return worklist != nullptr;
}

int AskTray(TADAQFormDevice& form, ETrayQuestion question, const QString& text, int& row, int& column)
{
    // The tray message of the form, made per question as a modal form of its own.
    TAAutoLoaderMsg message(&form);
    switch (question)
    {
    case ETrayQuestion::Backflush:
    case ETrayQuestion::QuickClean:
    {
        const int place = question == ETrayQuestion::Backflush ? 11 : 14;
        if (TAutoLoader* frame = Frame(form))
            frame->Tray->SetTubeEnabled(place, true);
        const int result = question == ETrayQuestion::Backflush
                               ? message.AskBackflushPlace(text, row, column)
                               : message.AskQuickCleanPlace(text, row, column);
        message.AutoLoaderBase->SetTubeEnabled(place, false);
        return result;
    }
    // A well question needs no place opened first and goes straight to AskWell below.
    case ETrayQuestion::Well:
        break;
    }
    return message.AskWell(text, row, column);
}

QString ChooseWorklistFile(TADAQFormDevice& form)
{
    TAutoLoader* frame = Frame(form);
    // The cast gives both branches a common type; without a loader frame the dialog belongs to the
    // form itself.
    QWidget* parent = frame ? static_cast<QWidget*>(frame) : &form;
    return TDialogRunner::getOpenFileName(
        parent, QStringLiteral("Select a Worklist"), QString(),
        Vcl::QtFilter(QStringLiteral("Zarvo Worklist files (*.zwl)|*.zwl")));
}

// SetSelection raises no event, so showing a place here does not set off the handling of an
// operator's click.
void ShowTraySelection(TADAQFormDevice& form, int row, int column)
{
    if (TAutoLoader* frame = Frame(form))
        frame->Tray->SetSelection(row, column);
}

// The page on the form, with the report kept from one print to the next.
class TFormWorklistPage : public IWorklistPage
{
public:
    TFormWorklistPage(TADAQFormDevice& form, QWidget* parent)
        : mPage(TrovlaneEditorCreate(form, TrovlaneBuildPolicy(), parent))
    {
        mPage->setObjectName(QStringLiteral("PanelTrovlane"));
        mPage->hide();
    }

    QWidget* Widget() override { return mPage; }
    TPanelTrovlane& Page() { return *mPage; }

    // The file is read completely before the page is touched, so after a failure the page keeps
    // its worklist and file name.
    bool ReadWorklist(const QString& path, QString* problem) override
    {
        std::unique_ptr<TWorklist> worklist = TWorklist::CreateFromFile(path, problem);
        if (!worklist)
            return false;
        mPage->TakeWorklist(std::move(worklist));
        // Must follow TakeWorklist: the flag describes the worklist just taken, which still equals
        // its file.
        mPage->SetWorklistModified(false);
        mPage->WorklistFileName = path;
        mPage->LFileName->setText(path);
        return true;
    }
    void Clear() override { mPage->BtClearClick(); }
    QString FileName() const override { return mPage->WorklistFileName; }
    // The page's file name and label change only once the write has succeeded, so after a failure
    // they still name the earlier file.
    bool SaveAs(const QString& path) override
    {
        mPage->Worklist().Name = path;
        if (!mPage->Worklist().SaveToFile(path))
            return false;
        mPage->WorklistFileName = path;
        mPage->LFileName->setText(path);
        return true;
    }
    void Toggle() override { mPage->BtTrovlaneClick(); }
    bool CloseCheck() override { return mPage->TrovlaneClose(); }
    void Print(bool preview) override
    {
        // Built at the first print, so a page that is never printed has no report.
        if (!mReport)
            mReport = std::make_unique<TFormTrovlanePrint>(*mPage);
        mReport->Print(preview);
    }

private:
    TPanelTrovlane* mPage;
    std::unique_ptr<TFormTrovlanePrint> mReport;
};

// A left click as the operator's, at a point of the widget.
void ClickAt(QWidget* widget, QPoint at)
{
    // The press lists the left button as held, the release lists none, as Qt reports a real click.
    // sendEvent returns only after the widget has handled the event, so the caller can check the
    // effect at once and the events may live on the stack.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Marks a tube or well through the page's own controls, so the page's handlers run as for an
// operator. why is written only when the result is false.
bool MarkContainer(TADAQFormDevice& form, int row, int column, const QString& events, QString& why)
{
    auto* page = form.WorklistPage ? qobject_cast<TPanelTrovlane*>(form.WorklistPage->Widget()) : nullptr;
    if (!page)
    {
        why = QStringLiteral("the window has no worklist page");
        return false;
    }
    // The page is created hidden, and the click handler is what opens it; on a visible page the
    // call is skipped.
    if (!page->isVisible())
        page->BtTrovlaneClick();
    TPlateEditor& editor = page->Editor();
    // Row 0 addresses a tube, and column then indexes TubeItems without a range check. Otherwise
    // it is a plate cell, which CellRect takes with the column first.
    if (row == 0)
    {
        const TItemRect& r = editor.TubeItems[size_t(column)].FrameRect;
        ClickAt(editor.TubeView, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    else
        ClickAt(editor.fPlateGrid, editor.fPlateGrid->CellRect(column, row).center());
    // The click above selected the container; the box's state now tells whether that container can
    // be marked.
    if (!page->AcquireSample->isEnabled())
    {
        why = QStringLiteral("cannot be marked");
        return false;
    }
    // Clicked only while unchecked, because a second click would take the mark away again.
    if (!page->AcquireSample->isChecked())
        page->AcquireSample->click();
    if (!events.isEmpty())
    {
        page->EventsToAcquire->setText(events);
        // QLineEdit does not emit editingFinished for setText, so it is raised by hand to let the
        // page take over the text. An empty events string leaves the field as it is.
        emit page->EventsToAcquire->editingFinished();
    }
    return true;
}

// Sets the place directly and then raises the event itself, since SetSelection is silent. This way
// neither the select mode nor a tube's Selectable flag is consulted. The result is false for a
// dialog without a tray picture.
bool ClickTrayQuestion(QDialog& dialog, int row, int column)
{
    auto* tray = dialog.findChild<TAutoLoaderBase*>();
    if (!tray)
        return false;
    tray->SetSelection(row, column);
    if (tray->OnSelectionChanged)
        tray->OnSelectionChanged();
    return true;
}

IWorklistPage* MakeWorklistPage(TADAQFormDevice& form, QWidget* parent)
{
    // The worklist model reaches the form's engine through its port.
    FillWorklistPort(WorklistPort(), TZarvoCore::Instance().Table(), form.EngineHandle);
    // Owned by the page's widget: deleted with it.
    auto* page = new TFormWorklistPage(form, parent);
    // The caller must not delete the returned page, nor use it once its widget is gone.
    QObject::connect(page->Widget(), &QObject::destroyed, [page] { delete page; });
    return page;
}
} // namespace

const TDeviceFormParts& DeviceFormParts()
{
    // The entries are matched by position, so their order must follow the fields of
    // TDeviceFormParts. The table is built once, at the first call, and the reference stays valid
    // afterwards.
    static const TDeviceFormParts parts{&MakeLoader,         &MakeAutoManager,   &ReadWorklistFile, &AskTray,
                                        &ChooseWorklistFile, &ShowTraySelection, &MakeWorklistPage, &MarkContainer,
                                        &ClickTrayQuestion};
    return parts;
}
