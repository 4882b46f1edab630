// The parts of the device form that the build's policy makes: the loader frame, the loader command
// component, the worklist read from the command line, the tray questions and the worklist page. The form
// reaches them only through these calls, so a framework built without the loader links none of their
// objects.
#pragma once

#include <QString>

class IAutoLoaderClicks;
class ILoaderPanel;
class QDialog;
class QWidget;
class TADAQFormDevice;

// The worklist page as the form uses it: the library's worklist shown, cleared, saved, printed.
class IWorklistPage
{
public:
    virtual QWidget* Widget() = 0;
    // Reads the file into a new worklist shown on the page (its file name, not modified); false, with the
    // reason in problem, when the library cannot read it or a container to acquire holds a value out of its
    // range (the page keeps what it had).
    virtual bool ReadWorklist(const QString& path, QString* problem) = 0;
    // The page's Clear.
    virtual void Clear() = 0;
    // The worklist's file name; empty before it is saved or read.
    virtual QString FileName() const = 0;
    // Saves the page's worklist under that name, which it takes and shows; false when nothing was written.
    virtual bool SaveAs(const QString& path) = 0;
    // Shows or hides the page (its Close, the frame's Worklist Editor).
    virtual void Toggle() = 0;
    // The form's close query: false keeps the form.
    virtual bool CloseCheck() = 0;
    // The worklist report of the page as it stands, previewed or printed.
    virtual void Print(bool preview) = 0;

    virtual ~IWorklistPage() = default;
};

// What the tray message asks.
enum class ETrayQuestion
{
    Well,       // a well or tube (adjust settings, check tubes)
    Backflush,  // preset to place 11, "w1"
    QuickClean, // preset to place 14, "w4"
};

struct TDeviceFormParts
{
    // The loader frame on parent; null: the form has none.
    ILoaderPanel* (*MakeLoader)(QWidget* parent) = nullptr;
    // The loader command component, owned by the form; its command interface for the frame.
    IAutoLoaderClicks* (*MakeAutoManager)(TADAQFormDevice& form, ILoaderPanel* loader) = nullptr;
    // Reads a worklist file into the library's worklist and the form's; false when it cannot be read.
    bool (*ReadWorklistFile)(TADAQFormDevice& form, const QString& path) = nullptr;
    // The tray message's question: 1 OK with the choice in row and column, 2 Cancel, 0 not shown.
    int (*AskTray)(TADAQFormDevice& form, ETrayQuestion question, const QString& text, int& row,
                   int& column) = nullptr;
    // The loader frame's worklist dialog; empty when cancelled.
    QString (*ChooseWorklistFile)(TADAQFormDevice& form) = nullptr;
    // The container the sequencer is at, as the frame's tray selection.
    void (*ShowTraySelection)(TADAQFormDevice& form, int row, int column) = nullptr;
    // The worklist page on parent, owned by parent.
    IWorklistPage* (*MakeWorklistPage)(TADAQFormDevice& form, QWidget* parent) = nullptr;
    // The runner's: the container (row 0 a tube) clicked on the form's worklist page and marked to acquire,
    // with the events typed in when given, as an operator would; false with the reason.
    bool (*MarkContainer)(TADAQFormDevice& form, int row, int column, const QString& events, QString& why) = nullptr;
    // The runner's: the container clicked on a tray question's picture; false when the dialog has none.
    bool (*ClickTrayQuestion)(QDialog& dialog, int row, int column) = nullptr;
};

// The build's policy: the framework's makes the loader's parts.
const TDeviceFormParts& DeviceFormParts();
