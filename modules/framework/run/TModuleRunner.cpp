#include "run/TModuleRunner.h"

#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "device/TDeviceFormParts.h"
#include "kit/TDialogRunner.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TGeometryCheck.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSystem.h"
#include "platform/ZarvoWords.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "sim/instruments/ZarvoSimInstrumentEnvironment.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QDialog>
#include <QListWidget>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QHash>
#include <QProgressBar>
#include <QPointer>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QMouseEvent>
#include <QAbstractSlider>
#include <QScrollArea>
#include <QTabBar>
#include <QToolBox>
#include <QListWidget>
#include <QRegularExpression>

#include "ZarvoCoreCalls.h"

#include <map>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <unistd.h>

namespace
{
struct TRegisteredCommand
{
    int least;
    int most;
    TRunnerCommand run;
};

std::map<QString, TRegisteredCommand>& RunnerCommands()
{
    static std::map<QString, TRegisteredCommand> commands;
    return commands;
}

const TRunnerCommand* FindRunnerCommand(const QString& name)
{
    auto it = RunnerCommands().find(name);
    return it == RunnerCommands().end() ? nullptr : &it->second.run;
}
} // namespace

bool RegisterRunnerCommand(const QString& name, int least, int most, TRunnerCommand command)
{
    RunnerCommands()[name] = {least, most, std::move(command)};
    return true;
}

namespace
{
struct Line
{
    int number = 0;
    QString command;
    QString rest;
    QStringList words;
};

struct Answer
{
    QString text;
    QString reply;
};

void Print(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

void Fail(const QString& reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    std::fflush(stderr);
    // The program may stand in nested loops of its forms: end at once, giving up its shared segments
    // first, since no exit handler runs.
    ZarvoIpc::DetachAllNow();
    _exit(1);
}

constexpr const char* kUsage = "usage: %s --script FILE [--root DIR] [--time-scale X] [--timeout SECONDS] "
                                "[--prepare] [--screen WxH]\n"
                                "Runs the module program's window headless on the simulated instrument, as the "
                                "script's steps say.\n"
                                "  --script FILE       the steps, one a line (docs/module-programs.md)\n"
                                "  --root DIR          the suite's folder for this run (ZARVO_ROOT)\n"
                                "  --time-scale X      the instrument runs X times faster than the clock\n"
                                "  --timeout SECONDS   the run ends with an error after so long (120)\n"
                                "  --prepare           first write the demo recording and an administrator\n"
                                "  --screen WxH        the screen's work area (1280x800; ZARVO_SCREEN too)\n";

const char* g_programName = "<program>_demo";

// "1024x768" as a size; invalid unless both are numbers of 640 to 8192.
QSize ScreenSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wide = false, high = false;
    const int width = parts.size() == 2 ? parts[0].toInt(&wide) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&high) : 0;
    if (!wide || !high || width < 640 || height < 480 || width > 8192 || height > 8192)
        return {};
    return {width, height};
}

int Usage(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::fprintf(stderr, kUsage, g_programName);
    return 2;
}

QStringList Words(const QString& text)
{
    return ZarvoWords::Split(text);
}

// "COMMAND ARGS" as a step of line NUMBER: a script's line, or the step behind a "::".
Line StepOf(const QString& text, int number)
{
    Line line;
    line.number = number;
    const int space = text.indexOf(QLatin1Char(' '));
    line.command = space < 0 ? text : text.left(space);
    line.rest = space < 0 ? QString() : text.mid(space + 1).trimmed();
    line.words = Words(line.rest);
    return line;
}

// A text as one script line names it: each line break ("\r\n", "\r" or "\n") is one blank. Dialog texts
// are printed so, and a reply names a button caption so ("Adjust Settings" for "Adjust\r\nSettings").
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// The dialog a "within" step runs in: its own controls are found first.
QPointer<QWidget> gScope;

QObject* FindObject(const QString& name)
{
    // "PARENT/NAME": the object of that name inside the named one (two controls of one name on a window).
    const int slash = int(name.indexOf(QLatin1Char('/')));
    if (slash > 0)
    {
        QObject* parent = FindObject(name.left(slash));
        return parent ? parent->findChild<QObject*>(name.mid(slash + 1)) : nullptr;
    }
    if (gScope)
    {
        if (gScope->objectName() == name)
            return gScope;
        if (QObject* child = gScope->findChild<QObject*>(name))
            return child;
    }
    // The modal window first, then the visible windows, then any.
    QList<QWidget*> windows;
    if (QWidget* modal = QApplication::activeModalWidget())
        windows << modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !windows.contains(w))
            windows << w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windows.contains(w))
            windows << w;
    for (QWidget* w : windows)
    {
        if (w->objectName() == name)
            return w;
        if (QObject* child = w->findChild<QObject*>(name))
            return child;
    }
    return nullptr;
}

QString TextOf(QObject* object)
{
    // A window's panel of labels may say what its dump shows, row by row.
    if (const QVariant text = object ? object->property("runnerText") : QVariant(); text.isValid())
        return text.toString();
    if (auto* view = qobject_cast<QAbstractItemView*>(object))
    {
        QStringList rows;
        if (QAbstractItemModel* model = view->model())
            for (int r = 0; r < model->rowCount(); ++r)
            {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                rows << cells.join(QLatin1Char('\t'));
            }
        return rows.join(QLatin1Char('\n'));
    }
    if (auto* bar = qobject_cast<TVclStatusBar*>(object))
    {
        // A status bar's panels as the operator reads them, left to right.
        QStringList panels;
        for (int i = 0; i < bar->PanelCount(); ++i)
            panels << bar->PanelText(i);
        return panels.join(QLatin1Char('\t'));
    }
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return edit->text();
    if (auto* box = qobject_cast<QComboBox*>(object))
        return box->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object))
        return spin->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(object))
        return text->toPlainText();
    if (auto* text = qobject_cast<QTextEdit*>(object))
        return text->toPlainText();
    if (auto* check = qobject_cast<QCheckBox*>(object))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    if (auto* action = qobject_cast<QAction*>(object))
        return action->text();
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->windowTitle();
    return QString();
}

QString Describe(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// Why a person could not reach a shown widget, empty when they could: its middle must lie inside its window
// and inside every widget that holds it (a scroll area's contents scrolled away are out of reach), and no
// other widget may be drawn over that point.
QString Covered(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint middle = widget->rect().center();
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(inWindow.center()))
        return QStringLiteral("lies outside its window");
    for (QWidget* holder = widget->parentWidget(); holder && holder != window; holder = holder->parentWidget())
        if (!holder->rect().contains(widget->mapTo(holder, middle)))
            return QStringLiteral("lies outside %1, which holds it").arg(Describe(holder));
    QWidget* top = window->childAt(widget->mapTo(window, middle));
    if (top && top != widget && !widget->isAncestorOf(top))
        return QStringLiteral("is covered by %1").arg(Describe(top));
    // What the screen shows there: a window the target's window owns (a tool window, a form it opened)
    // stands over it and takes the click.
    const QPoint global = widget->mapToGlobal(middle);
    for (QWidget* other : QApplication::topLevelWidgets())
    {
        if (other == window || !other->isVisible() || !other->geometry().contains(global))
            continue;
        for (QWidget* owner = other->parentWidget(); owner; owner = owner->parentWidget())
            if (owner->window() == window)
                return QStringLiteral("is covered by the window %1").arg(Describe(other));
    }
    return QString();
}

// Why a person could not use the widget, empty when they could: it must be shown and enabled. Inside a
// dialog the seam answers (never shown) only a hidden widget counts as not shown.
QString Unreachable(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("is no widget");
    const bool inSeam = gScope && (widget == gScope || gScope->isAncestorOf(widget));
    if (inSeam ? widget->isHidden() : !widget->isVisible())
        return QStringLiteral("is hidden");
    if (!widget->isEnabled())
        return QStringLiteral("is disabled");
    // A dialog the seam answers is never laid out on a screen: where its controls lie says nothing.
    if (inSeam)
        return QString();
    // An open pop-up (a menu) takes the next click anywhere else: a person's click would only close it.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != widget->window())
        return QStringLiteral("is under the open pop-up %1 (a click would only close it)").arg(Describe(popup));
    // A control scrolled out of view (the client of a small screen) is scrolled to first, as a person does.
    for (QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(holder); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 4, 4);
    return Covered(widget);
}

// Whether the menu is open, or one of its entries' submenus a person can open from an open menu.
QMenu* OpenMenuOf(QMenu* menu, int depth = 0)
{
    if (menu->isVisible())
        return menu;
    if (depth > 8)
        return nullptr;
    for (QObject* object : menu->menuAction()->associatedObjects())
        if (auto* parent = qobject_cast<QMenu*>(object))
            if (QMenu* open = OpenMenuOf(parent, depth + 1))
                return open;
    return nullptr;
}

// Why a person could not trigger the action, empty when they could: it must be enabled, and an entry of a
// menu must be in an open menu (or a submenu of one); an action that no menu or tool bar shows is a command
// of the window's own buttons, reachable while no pop-up is open. The open menu it is taken from is given
// back in menu: a click on its entry closes it.
QString UnreachableAction(QAction* action, QMenu*& menu)
{
    menu = nullptr;
    if (!action->isEnabled())
        return QStringLiteral("is not enabled");
    QWidget* popup = QApplication::activePopupWidget();
    bool inMenu = false;
    bool onShownWidget = false;
    bool onAnyWidget = false;
    for (QObject* object : action->associatedObjects())
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            continue;
        if (auto* entryOf = qobject_cast<QMenu*>(widget))
        {
            inMenu = true;
            if (QMenu* open = OpenMenuOf(entryOf))
            {
                menu = open;
                return QString();
            }
            continue;
        }
        onAnyWidget = true;
        if (widget->isVisible() && (!popup || popup == widget->window()))
            onShownWidget = true;
    }
    if (onShownWidget)
        return QString();
    if (inMenu)
        return popup ? QStringLiteral("is not in the open pop-up %1").arg(Describe(popup))
                     : QStringLiteral("is an entry of a menu that is not open");
    if (popup)
        return QStringLiteral("is under the open pop-up %1 (a click would only close it)").arg(Describe(popup));
    return onAnyWidget && !action->isVisible() ? QStringLiteral("is hidden") : QString();
}

// A container as the operator names it: "A01" to "H12" a well (row from 1), "T01" to "T10" a tube (row 0).
bool ParseContainer(const QString& text, int& row, int& column)
{
    const QString name = text.trimmed().toUpper();
    if (name.size() < 2)
        return false;
    bool ok = false;
    column = name.mid(1).toInt(&ok);
    if (!ok)
        return false;
    const QChar first = name[0];
    if (first == QLatin1Char('T'))
    {
        row = 0;
        return column >= 1 && column <= 10;
    }
    row = first.unicode() - 'A' + 1;
    return row >= 1 && row <= 8 && column >= 1 && column <= 12;
}

class TRunner : public QObject
{
public:
    TRunner(const TModuleProgram& program, std::vector<Line> lines, QString root, QString self)
        : mProgram(program), mLines(std::move(lines)), mRoot(std::move(root)), mSelf(std::move(self))
    {
    }

    int Run()
    {
        TDialogRunner::setHandler([this](TDialogRunner::Request& request) { return Answer(request); });
        // The pictured states are checked, plots' texts included.
        GeometryCheck::WantPaintedTexts(true);
        // Steps before "start" (answers given ahead) run at once.
        while (mNext < mLines.size() && mLines[mNext].command != QLatin1String("start"))
            Execute(mLines[mNext++]);
        if (mNext >= mLines.size())
            return mFailed ? 1 : 0;
        const Line& start = mLines[mNext++];
        Print(QStringLiteral("> ") + start.command + (start.rest.isEmpty() ? QString() : QLatin1Char(' ') + start.rest));
        // A script that waits for the library's call-backs has them all traced from the start.
        if (std::any_of(mLines.begin(), mLines.end(), [](const Line& l) {
                return l.command == QLatin1String("wait") && !l.words.isEmpty() && l.words[0] == QLatin1String("callback");
            }))
            TraceCallbacks();
        QList<QByteArray> args{mSelf.toLocal8Bit()};
        for (const QString& word : start.words)
            args << word.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        QTimer::singleShot(0, this, [this] { Continue(); });
        const int result = StartModule(mProgram, int(args.size()), argv.data());
        Print(QStringLiteral("program ended (%1)").arg(result));
        if (mNext < mLines.size())
            Fail(QStringLiteral("line %1: the program ended before this step").arg(mLines[mNext].number));
        // The script's run ends as the program did.
        return result;
    }

private:
    int Answer(TDialogRunner::Request& request)
    {
        ++mDialogsShown;
        const QString shownText = OneLine(request.text);
        // The steps given for this dialog run on it first, as the operator's clicks before the answer; a
        // step may open a dialog of its own, answered meanwhile.
        std::vector<Line> steps;
        for (auto it = mWithin.begin(); it != mWithin.end();)
        {
            if (request.title.contains(it->first) || shownText.contains(it->first))
            {
                steps.push_back(it->second);
                it = mWithin.erase(it);
            }
            else
                ++it;
        }
        for (const Line& step : steps)
        {
            const QPointer<QWidget> before = gScope;
            gScope = request.dialog;
            Execute(step);
            gScope = before;
        }
        QStringList buttons;
        for (const QString& caption : std::as_const(request.buttons))
            buttons << OneLine(caption);
        for (auto it = mAnswers.begin(); it != mAnswers.end(); ++it)
        {
            if (!request.title.contains(it->text) && !shownText.contains(it->text))
                continue;
            const QString reply = it->reply;
            mAnswers.erase(it);
            Print(QStringLiteral("dialog %1 | %2 -> %3").arg(request.title, shownText, reply));
            const int button = buttons.indexOf(reply);
            // The answer is a click on that button: one that is disabled or hidden cannot be given.
            if (button >= 0 && request.dialog)
                for (QAbstractButton* candidate : request.dialog->findChildren<QAbstractButton*>())
                    if (OneLine(candidate->text()) == reply)
                    {
                        const QPointer<QWidget> before = gScope;
                        gScope = request.dialog;
                        const QString why = Unreachable(candidate);
                        gScope = before;
                        if (!why.isEmpty())
                            Fail(QStringLiteral("dialog %1: the button \"%2\" %3").arg(request.title, reply, why));
                        break;
                    }
            // A tray question answered with a container: it is clicked on the tray's picture, then "&OK".
            int row = 0, column = 0;
            const TDeviceFormParts& parts = DeviceFormParts();
            if (button < 0 && request.dialog && parts.ClickTrayQuestion && ParseContainer(reply, row, column) &&
                parts.ClickTrayQuestion(*request.dialog, row, column))
                return buttons.indexOf(QStringLiteral("&OK")) + 1;
            if (request.kind == TDialogRunner::Kind::Message)
            {
                if (button < 0)
                    Fail(QStringLiteral("dialog %1: no button \"%2\" (%3)")
                             .arg(request.title, reply, buttons.join(QStringLiteral(", "))));
                return button + 1;
            }
            if (button >= 0)
                return button == 0 ? 1 : 0;
            if (reply == QLatin1String("Cancel"))
                return 0;
            // A file named from the root (the prepared "Samples/Demo.RAW") is the root's.
            const QString rooted = mRoot + QLatin1Char('/') + reply;
            request.answer = QFileInfo(reply).isRelative() && QFileInfo::exists(rooted) ? rooted : reply;
            return 1;
        }
        Print(QStringLiteral("dialog %1 | %2 -> (no answer)").arg(request.title, shownText));
        Fail(QStringLiteral("dialog \"%1\" met with no answer given for it").arg(request.title));
        return 0;
    }

    void Continue()
    {
        // The start may turn the event loop before its window is up (the instrument's set-up): the steps
        // wait for the window.
        if (!ModuleMainWindow() || !ModuleMainWindow()->isVisible())
        {
            QTimer::singleShot(10, this, [this] { Continue(); });
            return;
        }
        if (!mWindowShown)
        {
            mWindowShown = true;
            Print(QStringLiteral("window ") + ModuleMainWindow()->windowTitle());
        }
        if (mNext >= mLines.size())
            return;
        Line line = mLines[mNext++];
        // "wide :: STEP" and "narrow :: STEP": a step of the window's wide layout only (a 1280-pixel screen's
        // eight plots), or of its narrow one, skipped on the other.
        if (line.command == QLatin1String("wide") || line.command == QLatin1String("narrow"))
        {
            Print(QStringLiteral("> ") + line.command + QLatin1Char(' ') + line.rest);
            const auto* form = qobject_cast<const TABasicForm*>(ModuleMainWindow());
            const bool wide = form && form->WideScreen();
            if (wide != (line.command == QLatin1String("wide")))
            {
                QTimer::singleShot(0, this, [this] { Continue(); });
                return;
            }
            line = StepOf(line.rest.mid(line.rest.indexOf(QLatin1String("::")) + 2).trimmed(), line.number);
        }
        if (line.command == QLatin1String("wait"))
        {
            Print(QStringLiteral("> ") + line.command + QLatin1Char(' ') + line.rest);
            StartWait(line);
            return;
        }
        // The next step is due before this one runs: a step that opens a form of its own loop (a wait
        // form) goes on inside that loop.
        QTimer::singleShot(0, this, [this] { Continue(); });
        Execute(line);
    }

    void StartWait(const Line& line)
    {
        if (!line.words.isEmpty() && line.words[0] == QLatin1String("callback"))
        {
            WaitForCallback(line);
            return;
        }
        if (line.words.size() < 3 || line.words.size() > 4)
            Fail(QStringLiteral("line %1: wait OBJECTNAME PROPERTY VALUE [SECONDS]").arg(line.number));
        const QStringList words = line.words;
        // "!VALUE" waits until the property reads anything else: a state left for good, however short the
        // next one is. "LOW..HIGH" waits for a number between the two (both included); a progress bar's
        // "percent" is the share of its range it shows, as the operator reads the bar.
        const bool other = words[2].startsWith(QLatin1Char('!'));
        const QStringList range = words[2].split(QStringLiteral(".."));
        bool low = false, high = false;
        const bool ranged = !other && range.size() == 2 && (range[0].toDouble(&low), low) && (range[1].toDouble(&high), high);
        auto value = std::make_shared<QString>();
        auto found = std::make_shared<bool>(false);
        PollUntil(line, words.size() == 4 ? words[3].toDouble() : 10.0,
                  [words, other, ranged, range, value, found] {
                      QObject* object = FindObject(words[0]);
                      const QByteArray property = words[1].toLatin1();
                      *found = object != nullptr;
                      auto* bar = qobject_cast<QProgressBar*>(object);
                      if (property == "percent" && bar)
                          *value = QString::number(bar->maximum() > bar->minimum()
                                                       ? 100.0 * (bar->value() - bar->minimum()) /
                                                             (bar->maximum() - bar->minimum())
                                                       : 0.0);
                      else
                          *value = object ? (property == "text" ? TextOf(object) : object->property(property).toString())
                                          : QString();
                      if (ranged)
                      {
                          bool number = false;
                          const double at = value->toDouble(&number);
                          return *found && number && at >= range[0].toDouble() && at <= range[1].toDouble();
                      }
                      return *found && (other ? *value != words[2].mid(1) : *value == words[2]);
                  },
                  [words, other, ranged, value, found] {
                      return QStringLiteral("%1.%2 is \"%3\", not \"%4\"")
                          .arg(words[0], words[1], *found ? *value : QStringLiteral("(no such object)"),
                               other    ? QStringLiteral("anything but ") + words[2].mid(1)
                               : ranged ? QStringLiteral("between ") + QString(words[2]).replace(QStringLiteral(".."), QStringLiteral(" and "))
                                        : words[2]);
                  });
    }

    // "wait callback TEXT [SECONDS]": until a call-back that holds TEXT arrives after the one the last such
    // wait met (however short the state it starts or ends).
    void WaitForCallback(const Line& line)
    {
        if (line.words.size() < 2 || line.words.size() > 3)
            Fail(QStringLiteral("line %1: wait callback TEXT [SECONDS]").arg(line.number));
        const QString wanted = line.words[1];
        PollUntil(line, line.words.size() == 3 ? line.words[2].toDouble() : 10.0,
                  [this, wanted] {
                      for (; mCallbackSeen < mCallbacks.size(); ++mCallbackSeen)
                          if (mCallbacks[mCallbackSeen].contains(wanted))
                          {
                              ++mCallbackSeen;
                              return true;
                          }
                      return false;
                  },
                  [wanted] { return QStringLiteral("no call-back \"%1\" came").arg(wanted); });
    }

    // Every 10 ms until met, then the script goes on; after SECONDS the run ends with the line's failure.
    void PollUntil(const Line& line, double seconds, std::function<bool()> met, std::function<QString()> failure)
    {
        auto deadline = std::make_shared<QDeadlineTimer>(qint64(seconds * 1000));
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        const int number = line.number;
        connect(poll, &QTimer::timeout, this, [this, poll, number, deadline, met, failure] {
            if (met())
            {
                poll->deleteLater();
                poll->stop();
                // The next step runs in this same turn of the event loop, on the state the wait met: a
                // button seen enabled is clicked before a timer of the program's can disable it again.
                Continue();
                return;
            }
            if (deadline->hasExpired())
                Fail(QStringLiteral("line %1: %2").arg(number).arg(failure()));
        });
        poll->start();
    }

    QObject* Need(const Line& line, const QString& name)
    {
        QObject* object = FindObject(name);
        if (!object)
            Fail(QStringLiteral("line %1: no object named %2").arg(line.number).arg(name));
        return object;
    }

    // One function a command, found through the table below; a command a program registers
    // (RegisterRunnerCommand) is found after them.
    using Command = void (TRunner::*)(const Line& line);
    static const QHash<QString, Command>& Commands()
    {
        static const QHash<QString, Command> commands{
            {QStringLiteral("answer"), &TRunner::CommandAnswer},
            {QStringLiteral("within"), &TRunner::CommandWithin},
            {QStringLiteral("property"), &TRunner::CommandProperty},
            {QStringLiteral("click"), &TRunner::CommandClick},
            {QStringLiteral("set"), &TRunner::CommandSet},
            {QStringLiteral("drag"), &TRunner::CommandDrag},
            {QStringLiteral("type"), &TRunner::CommandType},
            {QStringLiteral("key"), &TRunner::CommandKey},
            {QStringLiteral("tab"), &TRunner::CommandTab},
            {QStringLiteral("check"), &TRunner::CommandCheck},
            {QStringLiteral("dump"), &TRunner::CommandDump},
            {QStringLiteral("geometry"), &TRunner::CommandGeometry},
            {QStringLiteral("screenshot"), &TRunner::CommandScreenshot},
            {QStringLiteral("worklist"), &TRunner::CommandWorklist},
            {QStringLiteral("loader"), &TRunner::CommandLoader},
            {QStringLiteral("call"), &TRunner::CommandCall},
            {QStringLiteral("timescale"), &TRunner::CommandTimescale},
            {QStringLiteral("close"), &TRunner::CommandClose},
        };
        return commands;
    }

    void Execute(const Line& line)
    {
        Print(QStringLiteral("> ") + line.command + (line.rest.isEmpty() ? QString() : QLatin1Char(' ') + line.rest));
        if (const auto found = Commands().constFind(line.command); found != Commands().constEnd())
            (this->*found.value())(line);
        else if (const TRunnerCommand* extra = FindRunnerCommand(line.command))
        {
            const QString failure = (*extra)(line.words, mRoot);
            if (!failure.isEmpty())
                Fail(QStringLiteral("line %1: %2").arg(line.number).arg(failure));
        }
    }

    void CommandAnswer(const Line& line)
    {
        const int arrow = line.rest.indexOf(QLatin1String("->"));
        QString reply = line.rest.mid(arrow + 2).trimmed();
        reply.replace(QLatin1String("@ROOT@"), mRoot);
        mAnswers.push_back({line.rest.left(arrow).trimmed(), reply});
    }

    void CommandWithin(const Line& line)
    {
        // within TEXT :: COMMAND ARGS, kept for the next dialog whose title or text holds TEXT.
        const int mark = line.rest.indexOf(QLatin1String("::"));
        mWithin.push_back({line.rest.left(mark).trimmed(), StepOf(line.rest.mid(mark + 2).trimmed(), line.number)});
    }

    void CommandProperty(const Line& line)
    {
        const QStringList& w = line.words;
        QObject* object = Need(line, w[0]);
        const QString value = object->property(w[1].toLatin1()).toString();
        if (value != w[2])
            Fail(QStringLiteral("line %1: %2.%3 is \"%4\", not \"%5\"").arg(line.number).arg(w[0], w[1], value, w[2]));
    }

    void ClickAt(const Line& line)
    {
        const QStringList& w = line.words;
        // A press and release without moving, at a point of the control; "right" with the right button
        // (the context menu a person opens there).
        auto* widget = qobject_cast<QWidget*>(Need(line, w[0]));
        if (const QString why = Unreachable(widget); !why.isEmpty())
            Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
        if (w.size() == 4 && w[3] != QLatin1String("right"))
            Fail(QStringLiteral("line %1: %2 is no mouse button (right)").arg(line.number).arg(w[3]));
        const Qt::MouseButton button = w.size() == 4 ? Qt::RightButton : Qt::LeftButton;
        const QPoint at(w[1].toInt(), w[2].toInt());
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }

    void ClickObject(const Line& line)
    {
        const QStringList& w = line.words;
        QObject* object = Need(line, w[0]);
        if (auto* button = qobject_cast<QAbstractButton*>(object))
        {
            if (const QString why = Unreachable(button); !why.isEmpty())
                Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
            button->click();
        }
        else if (auto* action = qobject_cast<QAction*>(object))
        {
            QMenu* menu = nullptr;
            if (const QString why = UnreachableAction(action, menu); !why.isEmpty())
                Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
            // A click on a menu's entry closes the menu (and the menus it was opened from) first.
            if (menu)
                for (QWidget* open = QApplication::activePopupWidget(); open;
                     open = QApplication::activePopupWidget())
                    open->close();
            action->trigger();
        }
        else if (auto* widget = qobject_cast<QWidget*>(object); widget && gScope)
        {
            // A picture's place: pressed and released at its middle.
            const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
            const QPointF global = widget->mapToGlobal(middle);
            QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &press);
            QCoreApplication::sendEvent(widget, &release);
        }
        else
            Fail(QStringLiteral("line %1: %2 is no button or action").arg(line.number).arg(w[0]));
    }

    void CommandSet(const Line& line)
    {
        const QStringList& w = line.words;
        QObject* object = Need(line, w[0]);
        if (auto* widget = qobject_cast<QWidget*>(object))
            if (const QString why = Unreachable(widget); !why.isEmpty())
                Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
        const QString value = w.mid(1).join(QLatin1Char(' '));
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            edit->setText(value);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(object))
            // A memo's lines, one a word, as typed (its change handling runs).
            memo->setPlainText(w.mid(1).join(QLatin1Char('\n')));
        else if (auto* spin = qobject_cast<QSpinBox*>(object))
            spin->setValue(value.toInt());
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(object))
            spin->setValue(value.toDouble());
        else if (auto* box = qobject_cast<QComboBox*>(object))
        {
            const int index = box->findText(value);
            if (index < 0 && !box->isEditable())
                Fail(QStringLiteral("line %1: %2 has no item \"%3\"").arg(line.number).arg(w[0], value));
            if (index >= 0)
            {
                // As the operator's pick: the box's handler runs.
                box->setCurrentIndex(index);
                emit box->activated(index);
            }
            else
                box->setCurrentText(value);
        }
        else if (auto* list = qobject_cast<QListWidget*>(object))
        {
            // Lines from 1 ("2", "1 2", "1,3" or "all"), selected as the operator's clicks select them; the
            // last is the one clicked.
            list->clearSelection();
            QStringList words;
            if (value == QLatin1String("all"))
                for (int r = 1; r <= list->count(); ++r)
                    words << QString::number(r);
            else
                for (const QString& part : value.split(QRegularExpression(QStringLiteral("[ ,]+")),
                                                       Qt::SkipEmptyParts))
                    words << part;
            QListWidgetItem* clicked = nullptr;
            for (const QString& word : words)
            {
                bool whole = false;
                QListWidgetItem* item = list->item(word.toInt(&whole) - 1);
                if (!whole || !item)
                    Fail(QStringLiteral("line %1: %2 has no line %3").arg(line.number).arg(w[0], word));
                item->setSelected(true);
                clicked = item;
            }
            if (clicked)
            {
                list->setCurrentItem(clicked, QItemSelectionModel::NoUpdate);
                emit list->itemClicked(clicked);
            }
        }
        else if (auto* button = qobject_cast<QAbstractButton*>(object); button && button->isCheckable())
            button->setChecked(value == QLatin1String("1") || value == QLatin1String("true"));
        else if (auto* slider = qobject_cast<QAbstractSlider*>(object))
        {
            // As the operator's drag of the handle: pressed, moved to the position, let go.
            slider->setSliderDown(true);
            slider->setSliderPosition(value.toInt());
            slider->setSliderDown(false);
        }
        else if (auto* tabs = qobject_cast<QTabBar*>(object))
            tabs->setCurrentIndex(value.toInt());
        else if (auto* toolBox = qobject_cast<QToolBox*>(object))
        {
            // The page whose header the operator clicks, named by its caption.
            int index = -1;
            for (int i = 0; i < toolBox->count() && index < 0; ++i)
                if (toolBox->itemText(i) == value)
                    index = i;
            if (index < 0 || !toolBox->isItemEnabled(index))
                Fail(QStringLiteral("line %1: %2 has no page \"%3\" to open").arg(line.number).arg(w[0], value));
            toolBox->setCurrentIndex(index);
        }
        else
            Fail(QStringLiteral("line %1: %2 takes no value").arg(line.number).arg(w[0]));
    }

    void CommandDrag(const Line& line)
    {
        const QStringList& w = line.words;
        // Press at the first point, move to the second and release there (a click when they are one).
        auto* widget = qobject_cast<QWidget*>(Need(line, w[0]));
        if (const QString why = Unreachable(widget); !why.isEmpty())
            Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
        Qt::KeyboardModifiers modifiers;
        if (w.size() == 6)
            modifiers = w[5] == QLatin1String("ctrl") ? Qt::ControlModifier : Qt::ShiftModifier;
        const QPointF from(w[1].toInt(), w[2].toInt()), to(w[3].toInt(), w[4].toInt());
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void CommandType(const Line& line)
    {
        const QStringList& w = line.words;
        // Typed into the edit key by key, then the edit is left.
        auto* edit = qobject_cast<QLineEdit*>(Need(line, w[0]));
        if (!edit)
            Fail(QStringLiteral("line %1: %2 is no edit").arg(line.number).arg(w[0]));
        if (const QString why = Unreachable(edit); !why.isEmpty())
            Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
        edit->setFocus();
        edit->selectAll();
        // The text as the line has it after the name, quotes included.
        const QString text = line.rest.mid(line.rest.indexOf(QLatin1Char(' ')) + 1).trimmed();
        for (const QChar c : text)
        {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        edit->clearFocus();
    }

    void CommandKey(const Line& line)
    {
        const QStringList& w = line.words;
        auto* widget = qobject_cast<QWidget*>(Need(line, w[0]));
        const QKeySequence sequence = QKeySequence::fromString(w[1]);
        if (!widget || sequence.isEmpty())
            Fail(QStringLiteral("line %1: no key %2 for %3").arg(line.number).arg(w[1], w[0]));
        if (const QString why = Unreachable(widget); !why.isEmpty())
            Fail(QStringLiteral("line %1: %2 %3").arg(line.number).arg(w[0], why));
        widget->setFocus();
        QKeyEvent press(QEvent::KeyPress, sequence[0].key(), sequence[0].keyboardModifiers());
        QApplication::sendEvent(widget, &press);
    }

    void CommandTab(const Line& line)
    {
        const QStringList& w = line.words;
        // Tab (or Shift+Tab with "back") pressed COUNT times on whatever holds the focus, as a person walks
        // the window: each stop must be a control the person can see and reach.
        bool counted = false;
        const int count = w[0].toInt(&counted);
        if (!counted || count < 1 || (w.size() > 1 && w[1] != QLatin1String("back")))
            Fail(QStringLiteral("line %1: tab COUNT [back]").arg(line.number));
        const bool back = w.size() > 1;
        for (int i = 0; i < count; ++i)
        {
            // The window's focus child: an inactive window (a display without a window manager) has no
            // application focus, yet its keys go where its focus is.
            QWidget* window = ModuleMainWindow();
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget()
                                                         : window ? window->focusWidget() : nullptr;
            if (!focus)
                Fail(QStringLiteral("line %1: nothing holds the focus").arg(line.number));
            QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget()
                                                       : window ? window->focusWidget() : nullptr;
            if (const QString why = now ? Unreachable(now) : QString(); !why.isEmpty())
                Fail(QStringLiteral("line %1: tab %2 reached %3, which %4").arg(line.number).arg(i + 1).arg(Describe(now), why));
        }
    }

    void CommandCheck(const Line& line)
    {
        const QStringList& w = line.words;
        QObject* object = Need(line, w[0]);
        if (w.size() > 1)
        {
            const QString want = w.mid(1).join(QLatin1Char(' '));
            const QString text = TextOf(object);
            if (text != want)
                Fail(QStringLiteral("line %1: %2 reads \"%3\", not \"%4\"").arg(line.number).arg(w[0], text, want));
        }
    }

    void CommandDump(const Line& line)
    {
        const QStringList& w = line.words;
        const QString text = TextOf(Need(line, w[0]));
        for (const QString& row : text.split(QLatin1Char('\n')))
            Print(QStringLiteral("  ") + row);
    }

    void CommandGeometry(const Line& line)
    {
        const QStringList& w = line.words;
        CheckGeometry(line, w.value(0));
    }

    void CommandScreenshot(const Line& line)
    {
        const QStringList& w = line.words;
        // The window as the operator sees it once its layouts have followed the last step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A picture is a state the operator sees: the window, or inside a "within" step the dialog, is
        // checked as it stands.
        CheckGeometry(line, w[0], gScope ? gScope.data() : nullptr);
        // Inside a "within" step: the dialog itself, as the operator would see it.
        QWidget* window = gScope ? gScope.data() : QApplication::activeModalWidget();
        if (!window)
            window = ModuleMainWindow();
        if (!window)
            Fail(QStringLiteral("line %1: no window to picture").arg(line.number));
        const QString folder = mRoot + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        const QString file = folder + QLatin1Char('/') + w[0] + QStringLiteral(".png");
        if (!window->grab().save(file))
            Fail(QStringLiteral("line %1: cannot write %2").arg(line.number).arg(file));
        Print(QStringLiteral("  ") + file);
    }

    void CommandWorklist(const Line& line)
    {
        MarkWorklist(line);
    }

    void CommandLoader(const Line& line)
    {
        const QStringList& w = line.words;
        // The operator pushes the simulated instrument's sample loader up or pulls it down.
        ZarvoSimInstrumentEnvironment::TPlugged* plugged = ZarvoSimInstrumentEnvironment::Current();
        if (!plugged || (w[0] != QLatin1String("up") && w[0] != QLatin1String("down")))
            Fail(QStringLiteral("line %1: loader up or down needs a simulated instrument").arg(line.number));
        plugged->Sim().SetLoaderSwitch(w[0] == QLatin1String("up"));
    }

    void CommandCall(const Line& line)
    {
        CallExport(line);
    }

    void CommandTimescale(const Line& line)
    {
        const QStringList& w = line.words;
        // The instrument's pace from here on: a state a fast run passes between two refreshes (the
        // events bar mid-sample) is met at a slower one.
        bool number = false;
        const double scale = w[0].toDouble(&number);
        if (!number || scale <= 0)
            Fail(QStringLiteral("line %1: timescale needs a factor above 0").arg(line.number));
        ZarvoClock::SetTimeScale(scale);
    }

    void CommandClose(const Line& line)
    {
        QWidget* window = ModuleMainWindow();
        if (!window)
            Fail(QStringLiteral("line %1: the program has no window").arg(line.number));
        // A modal window over it (a wait with its Stop button) takes a person's close as it takes clicks.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
            Fail(QStringLiteral("line %1: close: the window is under the modal %2").arg(line.number).arg(Describe(modal)));
        CloseWindow(window, line.number);
    }

    // "click NAME X Y [right]" presses at a point of the control; "click NAME" the button, action or picture.
    void CommandClick(const Line& line)
    {
        if (line.words.size() == 3 || line.words.size() == 4)
            ClickAt(line);
        else
            ClickObject(line);
    }


    // As the operator closes the window: one that stays open without asking anything is busy with what the
    // last step started, and is closed again until it goes (a question answered to keep it open is left so).
    void CloseWindow(QWidget* window, int number)
    {
        const int shown = mDialogsShown;
        if (window->close() || mDialogsShown != shown)
            return;
        auto deadline = std::make_shared<QDeadlineTimer>(qint64(60000));
        auto* again = new QTimer(this);
        again->setInterval(10);
        QPointer<QWidget> target(window);
        connect(again, &QTimer::timeout, this, [this, again, target, number, deadline] {
            const int before = mDialogsShown;
            if (!target || target->close() || mDialogsShown != before)
            {
                again->stop();
                again->deleteLater();
                return;
            }
            if (deadline->hasExpired())
                Fail(QStringLiteral("line %1: the window would not close").arg(number));
        });
        again->start();
    }

    // The window's faults an operator would see (covered, cut or clipped widgets and texts), as the state named;
    // any ends the run. ZARVO_GEOMETRY=report prints them and goes on.
    void CheckGeometry(const Line& line, const QString& state, QWidget* dialog = nullptr)
    {
        QWidget* window = dialog ? dialog : ModuleMainWindow();
        if (!window)
            Fail(QStringLiteral("line %1: the program has no window").arg(line.number));
        // A dialog the seam answers is laid out as the operator would meet it, for the check only.
        const bool shownHere = dialog && !dialog->isVisible();
        if (shownHere)
        {
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            dialog->show();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Painted once as the operator would see it now: a plot reports the texts it painted at its last
        // paint, which on a real display may still be pending for a plot just moved or uncovered.
        window->grab();
        QStringList faults = GeometryCheck::Check(window);
        // A window shown on the screen stays on it, frame and all (the runner's screen: --screen).
        const QRect screen = Vcl::WorkArea();
        if (!shownHere && !screen.contains(window->frameGeometry()))
            faults.prepend(QStringLiteral("the window (%1,%2 %3 x %4) lies partly outside the screen's %5 x %6")
                               .arg(window->frameGeometry().x())
                               .arg(window->frameGeometry().y())
                               .arg(window->frameGeometry().width())
                               .arg(window->frameGeometry().height())
                               .arg(screen.width())
                               .arg(screen.height()));
        if (shownHere)
            dialog->hide();
        if (faults.isEmpty())
            return;
        const bool report = qEnvironmentVariable("ZARVO_GEOMETRY") == QLatin1String("report");
        for (const QString& fault : faults)
            Print(QStringLiteral("geometry %1: %2").arg(state, fault));
        if (!report)
            Fail(QStringLiteral("line %1: the window at %2 has %3 geometry fault(s), the first: %4")
                     .arg(line.number).arg(state).arg(faults.size()).arg(faults.first()));
    }

    // Calls an export of the program's build by name through the core seam, its words typed from the export
    // table as the harness's scripts are, with the window's own handles; prints "call NAME ARGS => = result;
    // out=value; ...".
    void CallExport(const Line& line)
    {
        ZarvoCoreTable::CallHandles handles;
        handles.driver = InstrumentDriver();
        if (const auto* form = qobject_cast<const TADAQFormBase*>(ModuleMainWindow()))
        {
            handles.engine = form->EngineHandle;
            handles.session = form->SessionHandle;
            handles.csvFile = form->CSVHandle;
            handles.protocol = form->CurrentProtocol;
        }
        QString printed, error;
        if (!ZarvoCoreTable::Call(TZarvoCore::Instance().Table(), handles, line.words, printed, error))
            Fail(QStringLiteral("line %1: %2").arg(line.number).arg(error));
        Print(QStringLiteral("call ") + printed);
    }

    // Marks the containers on the worklist page as an operator would (the page opened first): a click on
    // each, "Acquire this sample" checked, and the events typed in; from then on the device form's callbacks
    // are printed as they arrive.
    void MarkWorklist(const Line& line)
    {
        QStringList names = line.words;
        QString events;
        const int at = int(names.indexOf(QStringLiteral("events")));
        if (at >= 0)
        {
            if (at + 2 != names.size())
                Fail(QStringLiteral("line %1: worklist CONTAINERS [events N]").arg(line.number));
            events = names[at + 1];
            names = names.mid(0, at);
        }
        auto* form = qobject_cast<TADAQFormDevice*>(ModuleMainWindow());
        const TDeviceFormParts& parts = DeviceFormParts();
        if (!form || !parts.MarkContainer)
            Fail(QStringLiteral("line %1: the window is no device form with a worklist page").arg(line.number));
        for (const QString& name : std::as_const(names))
        {
            int row = 0, column = 0;
            if (!ParseContainer(name, row, column))
                Fail(QStringLiteral("line %1: %2 is no well or tube").arg(line.number).arg(name));
            QString why;
            if (!parts.MarkContainer(*form, row, column, events, why))
                Fail(QStringLiteral("line %1: %2: %3").arg(line.number).arg(name, why));
        }
        TraceCallbacks();
    }

    // The device form's call-backs from the library, printed as they arrive and kept for "wait callback".
    void TraceCallbacks()
    {
        TADAQFormDevice::CallbackTrace = [this](const QString& text) {
            Print(QStringLiteral("callback ") + text);
            mCallbacks.push_back(text);
        };
    }

    const TModuleProgram& mProgram;
    std::vector<Line> mLines;
    size_t mNext = 0;
    int mDialogsShown = 0; // dialogs the script answered
    QString mRoot;
    QString mSelf;
    std::deque<::Answer> mAnswers;
    std::deque<std::pair<QString, Line>> mWithin;
    bool mFailed = false;
    bool mWindowShown = false;
    std::vector<QString> mCallbacks;
    size_t mCallbackSeen = 0;
};

// The script's lines, checked before anything runs; empty with the reason in error.
std::vector<Line> ReadScript(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        error = QStringLiteral("cannot read the script %1").arg(path);
        return {};
    }
    struct Shape
    {
        const char* name;
        int least;
        int most;
    };
    static const Shape shapes[] = {{"start", 0, 1000}, {"answer", 0, 1000}, {"click", 1, 4}, {"set", 2, 1000},
                                   {"check", 1, 1000}, {"wait", 2, 4},      {"dump", 1, 1},  {"screenshot", 1, 1},
                                   {"close", 0, 0},    {"drag", 5, 6},      {"type", 2, 1000}, {"key", 2, 2},
                                   {"worklist", 1, 1000}, {"within", 3, 1000}, {"property", 3, 3},
                                   {"call", 1, 1000}, {"loader", 1, 1}, {"geometry", 1, 1}, {"timescale", 1, 1}, {"tab", 1, 2},
                                   {"wide", 2, 1000}, {"narrow", 2, 1000}};
    std::vector<Line> lines;
    int number = 0;
    while (!file.atEnd())
    {
        ++number;
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const Line line = StepOf(text, number);
        const Shape* shape = nullptr;
        for (const Shape& s : shapes)
            if (line.command == QLatin1String(s.name))
                shape = &s;
        Shape extra{};
        if (!shape)
            for (const auto& [name, command] : RunnerCommands())
                if (line.command == name)
                {
                    extra = {nullptr, command.least, command.most};
                    shape = &extra;
                }
        if (!shape)
        {
            error = QStringLiteral("line %1: unknown command %2").arg(number).arg(line.command);
            return {};
        }
        if (line.words.size() < shape->least || line.words.size() > shape->most ||
            (line.command == QLatin1String("answer") && !line.rest.contains(QLatin1String("->"))) ||
            ((line.command == QLatin1String("within") || line.command == QLatin1String("wide") ||
              line.command == QLatin1String("narrow")) &&
             !line.rest.contains(QLatin1String("::"))))
        {
            error = QStringLiteral("line %1: wrong arguments for %2").arg(number).arg(line.command);
            return {};
        }
        lines.push_back(line);
    }
    return lines;
}

bool Prepare(const TModuleProgram& program, QString& error)
{
    QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
    machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"), QStringLiteral("Allowed"));
    machine.sync();
    if (machine.status() != QSettings::NoError)
    {
        error = QStringLiteral("cannot write the machine settings %1").arg(ZarvoSystem::MachineSettingsPath());
        return false;
    }
    const QString samples = ZarvoSystem::SamplesFolder();
    QDir().mkpath(samples);
    ZarvoRawGenerator::Options options;
    options.channels = program.channels;
    options.pulses = program.recordingPulses;
    if (program.sampleRate > 0)
        options.rate = program.sampleRate;
    if (program.eventRate > 0)
        options.eventRate = program.eventRate;
    if (!program.populations.isEmpty())
        options.populations = ZarvoRawGenerator::PopulationsNamed(program.populations);
    const QString raw = samples + QStringLiteral("/Demo.RAW");
    if (!ZarvoRawGenerator::WriteFiles(options, raw, samples + QStringLiteral("/Demo-truth.csv"), nullptr, &error))
        return false;
    Print(QStringLiteral("prepared %1").arg(raw));
    const QString rights = ZarvoSystem::AccessRightsFolder();
    QDir().mkpath(rights);
    QFile administrator(rights + QStringLiteral("/Administrator.txt"));
    if (!administrator.open(QIODevice::WriteOnly))
    {
        error = QStringLiteral("cannot write %1").arg(administrator.fileName());
        return false;
    }
    return true;
}
} // namespace

int RunModuleDemo(const TModuleProgram& program, int argc, char** argv)
{
    QString script;
    QString root;
    double timeScale = 1.0;
    double timeout = 120.0;
    bool prepare = false;
    // The work area the windows are laid out in: a screen of 1280 x 800 unless told.
    QString screenText = qEnvironmentVariable("ZARVO_SCREEN");
    QSize screen = screenText.isEmpty() ? QSize(1280, 800) : ScreenSize(screenText);
    if (!screen.isValid())
        return Usage(QStringLiteral("ZARVO_SCREEN %1 is no WxH").arg(screenText));
    if (argc > 0)
        g_programName = argv[0];
    for (int i = 1; i < argc; ++i)
    {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
        {
            std::printf(kUsage, g_programName);
            return 0;
        }
        auto value = [&](QString& into) {
            if (i + 1 >= argc)
                return false;
            into = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        QString text;
        bool ok = true;
        if (arg == QLatin1String("--script"))
            ok = value(script);
        else if (arg == QLatin1String("--root"))
            ok = value(root);
        else if (arg == QLatin1String("--time-scale"))
        {
            ok = value(text);
            timeScale = text.toDouble(&ok);
            ok = ok && timeScale > 0;
        }
        else if (arg == QLatin1String("--timeout"))
        {
            ok = value(text);
            timeout = text.toDouble(&ok);
            ok = ok && timeout > 0;
        }
        else if (arg == QLatin1String("--prepare"))
            prepare = true;
        else if (arg == QLatin1String("--screen"))
        {
            ok = value(screenText);
            screen = ScreenSize(screenText);
            ok = ok && screen.isValid();
        }
        else
            return Usage(QStringLiteral("unknown option %1").arg(arg));
        if (!ok)
            return Usage(QStringLiteral("%1 needs a value").arg(arg));
    }
    if (script.isEmpty())
        return Usage(QStringLiteral("--script is needed"));
    if (!root.isEmpty())
        qputenv("ZARVO_ROOT", QDir(root).absolutePath().toLocal8Bit());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QApplication app(argc, argv);
    installFontSubstitutes();
    Vcl::SetWorkArea(QRect(QPoint(0, 0), screen));
    ZarvoClock::SetTimeScale(timeScale);

    QString error;
    const std::vector<Line> lines = ReadScript(script, error);
    if (!error.isEmpty())
    {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (prepare && !Prepare(program, error))
    {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [timeout] {
        Fail(QStringLiteral("the script did not end within %1 s").arg(timeout));
    });
    deadline.start(int(timeout * 1000));
    // Without --root the programs' own: the folder their Samples are in, where --prepare lays its files.
    const QString rootFolder = qEnvironmentVariableIsSet("ZARVO_ROOT")
                                   ? qEnvironmentVariable("ZARVO_ROOT")
                                   : QFileInfo(ZarvoSystem::SamplesFolder()).absolutePath();
    TRunner runner(program, lines, rootFolder, QString::fromLocal8Bit(argv[0]));
    return runner.Run();
}
