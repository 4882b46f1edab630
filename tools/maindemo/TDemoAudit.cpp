/*
 * Sets off the menu, tool bar and run control commands of the main window one after another and
 * reports what visibly changed. The program's visible state is captured before and after each
 * command, and the difference is printed; an enabled command without any difference counts as
 * dead. Dialogs do not wait for a user: a handler notes them and answers, declining unless a
 * shared flag is set while an instrument command or Quit runs. The Analyse page comes first, then
 * Acquire, and Quit last because it closes the window. Dead commands or exports left enabled in
 * Acquire make the result 1.
 */
#include "TDemoAudit.h"

#include "ReportRuns.h"

#include "TDemoSeries.h"
#include "TDemoStory.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "kit/TDialogRunner.h"
#include "kit/TFloatWindow.h"
#include "kit/TTabWidget.h"
#include "kit/TToolPlatform.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroupModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "shell/TAnalysedGroupTreeView.h"
#include "shell/TMainWindow.h"

#include "drivers/CZarvoLoadDriver.h"
#include "platform/ZarvoClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{
// Makes a label fit one line of the report: "&Save\nas" becomes "Save as". The text is taken by
// value because it is changed in place.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

// What can be seen of the program: its visible windows, panels and docks, the checked actions, the mode.
struct TSight
{
    QSet<QString> visible;
    // The pointers serve only to compare identity between two sights; they are not followed.
    QSet<const QAction*> checked;
    int mode = -1;
    // Each entry holds path, modification time and size, so a file written again under its old
    // name counts as new.
    QSet<QString> files;
    // The plot grid: each shown plot and where it sits.
    QStringList plots;
};

// The address keeps two widgets of the same name or class apart. The part before the @ is what the
// report prints, so the separator must stay in step with the code that cuts there.
QString widgetKey(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className())
                             : widget->objectName();
    return name + QLatin1Char('@') + QString::number(quintptr(widget), 16);
}

TSight look(TMainWindow& window, const QString& root)
{
    TSight sight;
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        if (top->isVisible())
            sight.visible.insert(widgetKey(top));
    }
    // Docks and floating panels inside the window are not top-level widgets, so they are searched
    // for separately. A window found both ways has the same key and enters the set once.
    for (QWidget* child : window.findChildren<QWidget*>())
    {
        if ((child->isWindow() || child->inherits("QDockWidget") || child->inherits("TFloatingPanel")) &&
            child->isVisible())
            sight.visible.insert(widgetKey(child));
    }
    for (const QAction* action : window.findChildren<QAction*>())
    {
        if (action->isCheckable() && action->isChecked())
            sight.checked.insert(action);
    }
    sight.mode = window.modeTabs() ? window.modeTabs()->currentIndex() : -1;
    for (const TPlotBase* plot : window.findChildren<TPlotBase*>())
    {
        if (plot->isVisible())
        {
            // The place is measured from the main window, not from the plot's parent, so a plot
            // that moves along with its container is noticed too.
            const QRect at(plot->mapTo(&window, QPoint(0, 0)), plot->size());
            sight.plots << QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(plot->plotName())
                               .arg(at.x())
                               .arg(at.y())
                               .arg(at.width())
                               .arg(at.height());
        }
    }
    // The lists of two sights are compared entry by entry, so sorting keeps a mere change in the
    // order of the child widgets from looking like a new layout.
    sight.plots.sort();
    // The program's own settings are written as panels move; what counts is a file the user gets.
    const QString settings = QDir(root).filePath(QStringLiteral("config"));
    const QString userSettings = QDir(root).filePath(QStringLiteral(".config"));
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        files.next();
        if (files.filePath().startsWith(settings) || files.filePath().startsWith(userSettings))
            continue;
        // A file a.csv of 120 bytes changed at time 5000 gives "a.csv@5000@120". A later write
        // changes the time and so the entry, even if the size stays the same.
        sight.files.insert(QDir(root).relativeFilePath(files.filePath()) + QLatin1Char('@') +
                           QString::number(files.fileInfo().lastModified().toMSecsSinceEpoch()) +
                           QLatin1Char('@') + QString::number(files.fileInfo().size()));
    }
    return sight;
}

struct TEntry
{
    // This text is more than a label: run() compares it with "run controls" and "Plot" to choose
    // how a command is treated, so the wording here and there must agree.
    QString where;
    QAction* action;
    QWidget* button = nullptr; // the tool bar's own widget for the action, when it has one
};

// The Acquire page's commands; the tray's last: Eject, then Load, which only the tray out shows, so that the
// page ends as it began.
QList<QAction*> runCommands(TAcqRunControls* c)
{
    // Entries may be null; the callers test each one before using it.
    return {c->mBackflushAction,        c->mQuickCleanAction,       c->mCleanAndRinseAction,
            c->mSaveSettingsAction,     c->mRetrieveSettingsAction, c->mCleaningToolsAction,
            c->mEditWorklistAction,     c->mStartWorklistAction,    c->mPauseWorklistAction,
            c->mResumeWorklistAction,   c->mNextStepAction,         c->mStopWorklistAction,
            c->mAbortAction,            c->mSaveCurrentSampleAction, c->mCloseSessionAction,
            c->mAdjustSettingsAction,   c->mEjectTrayAction,        c->mLoadTrayAction};
}

// The tray has answered: it no longer moves, and neither tray command is shown disabled, as they are until
// the tray reports where it is.
bool traySettled(TAcqManager* manager, TAcqRunControls* c)
{
    // Without a tray driver only the two commands are judged. A hidden command does not hold
    // things up, since only one that is visible and disabled counts as waiting.
    if (CZarvoLoadDriver* tray = manager->loadDriver(); tray && tray->IsTrayMoving())
        return false;
    for (const QAction* action : {c->mEjectTrayAction, c->mLoadTrayAction})
    {
        if (action && action->isVisible() && !action->isEnabled())
            return false;
    }
    return true;
}

// The menu a command's tool button opens instead of acting, as its entries; empty for a plain command.
QString buttonMenu(QWidget* page, QAction* action)
{
    for (QToolButton* button : page ? page->findChildren<QToolButton*>() : QList<QToolButton*>())
    {
        // A button counts only if the action is its default and it has a menu. A menu without
        // entries gives an empty text, so the command is then treated as a plain one.
        if (button->defaultAction() == action && button->menu())
        {
            QStringList entries;
            for (QAction* entry : button->menu()->actions())
                entries << plain(entry->text());
            return entries.join(QStringLiteral(", "));
        }
    }
    return QString();
}

// The commands of the Acquire page shown, those disabled marked.
QStringList runCommandStates(TAcqRunControls* controls)
{
    QStringList states;
    for (const QAction* action : runCommands(controls))
    {
        // The state is part of the text, so comparing two such lists shows a command that became
        // enabled or disabled as well as one that appeared or went.
        if (action && action->isVisible())
            states << plain(action->toolTip()) + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    }
    return states;
}

QList<TEntry> actionsOf(TMainWindow& window, bool acquire)
{
    QList<TEntry> entries;
    // An action may sit in a menu and on a tool bar; it is listed once, at the place found first.
    // As the menus are walked first, the tool bars add only what the menus lack.
    QSet<QAction*> seen;
    // A std::function rather than a plain lambda, because the walk calls itself for submenus.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& where)
    {
        // Menus may fill or update themselves when about to show. The signal is sent by hand,
        // before the actions are read, so that this happens without opening the menu.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
        {
            if (action->isSeparator())
                continue;
            // An action that opens a submenu is not a command itself; its entries are listed with
            // the path extended, as in "File > Export".
            if (action->menu())
            {
                walk(action->menu(),
                     where + QStringLiteral(" > ") + action->menu()->title().remove(QLatin1Char('&')));
                continue;
            }
            if (!seen.contains(action))
            {
                seen.insert(action);
                entries.append({where, action});
            }
        }
    };
    for (QMenu* menu :
         {window.menuFile, window.menuEdit, window.menuTools, window.menuPlot, window.menuApplication})
    {
        if (!menu)
            continue;
        // Marks where this menu's entries start, so that the reversal below leaves those of the
        // earlier menus in place.
        const qsizetype first = entries.size();
        walk(menu, menu->title().remove(QLatin1Char('&')));
        // The layouts from the last: the window starts on the first, which chosen first would change nothing.
        if (menu == window.menuPlot)
            std::reverse(entries.begin() + first, entries.end());
    }
    for (QToolBar* bar : {window.editToolBar, window.acqToolBar()})
    {
        if (!bar)
            continue;
        for (QAction* action : bar->actions())
        {
            if (!action->isSeparator() && !action->menu() && !seen.contains(action))
            {
                seen.insert(action);
                // The widget is kept only if it is a button that can be clicked. For other widgets
                // the entry has none, and the action is triggered directly.
                QWidget* widget = bar->widgetForAction(action);
                entries.append({bar == window.editToolBar ? QStringLiteral("tool strip")
                                                          : QStringLiteral("acquisition tool bar"),
                                action, qobject_cast<QAbstractButton*>(widget) ? widget : nullptr});
            }
        }
    }
    TAcqRunControls* controls = window.acqManager() ? window.acqManager()->runControls() : nullptr;
    // The run controls belong to the Acquire page, so they are listed only for that mode, and
    // after the menus and tool bars.
    for (QAction* action : acquire && controls ? runCommands(controls) : QList<QAction*>())
    {
        if (action && !seen.contains(action))
        {
            seen.insert(action);
            entries.append({QStringLiteral("run controls"), action});
        }
    }
    return entries;
}


} // namespace

namespace TDemoAudit
{
int run(const TDemoOptions& options)
{
    ZarvoClock::SetTimeScale(options.timeScale);
    // Dialog titles gather here for the whole run. A command's own dialogs are those added after
    // the size noted just before it.
    QStringList asked;
    // The handler below holds this by reference, so setting it changes the answers from then on.
    // It must be put back to false after an instrument command, or later dialogs would be
    // accepted.
    bool accept = false;
    int saved = 0;
    const QString exports = QDir(options.root).filePath(QStringLiteral("audit"));
    TScopedDialogHandler decline(
        [&](TDialogRunner::Request& request)
        {
            // A dialog without a title is named by the first 60 characters of its text, so the
            // report still shows which one it was.
            asked.append(request.title.isEmpty() ? plain(request.text).left(60) : request.title);
            request.answer.clear();
            // A file to save to is given, in the audit's folder, so that what the command writes can be seen.
            if (request.kind == TDialogRunner::Kind::SaveFile)
            {
                // The file type is guessed from the title or the filter. The number rises with
                // each request whatever the type, so export-1.csv may be followed by export-2.fcs
                // and no name is used twice in a run.
                const bool csv = request.title.contains(QLatin1String("CSV")) ||
                                 request.filter.contains(QLatin1String("csv"), Qt::CaseInsensitive);
                request.answer = QDir(exports).filePath(
                    QStringLiteral("export-%1.%2").arg(++saved).arg(csv ? QStringLiteral("csv") : QStringLiteral("fcs")));
                return 1;
            }
            return accept ? request.defaultResult : 0;
        });
    // The root is prepared under the name of this program's own executable. An empty text means
    // success.
    if (const QString problem = TDemoSeries::prepareRoot(
            options.root, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        !problem.isEmpty())
    {
        std::fprintf(stderr, "quorla_demo: %s\n", qPrintable(problem));
        return 1;
    }
    // Must exist before the plate is written and before a command saves into it.
    QDir().mkpath(exports);
    // Designer mode, as the demo's story: its menus are the fullest (File > Edit Print Layout).
    auto window = std::make_unique<TMainWindow>(
        true, nullptr, Qt::WindowFlags(),
        QStringList{QStringLiteral("Quorla"), QStringLiteral("-demo"), QStringLiteral("-designer")});
    window->resize(1400, 900);
    window->show();
    QCoreApplication::processEvents();
    if (!window->dataDock()->isVisible())
        window->actionShowFCSFileList->trigger();
    // Runs analysed with a method, so that the commands on analysed data (exports, printing, print layouts)
    // have something to act on.
    const QString plate = QDir(exports).filePath(QStringLiteral("audit-plate.fcs"));
    QString error;
    TAnalysedGroup* analysed = nullptr;
    // The analysis starts only if the plate was written. Both must succeed: without analysed runs
    // many commands would be disabled and so go untested.
    if (!reportruns::writePlate(plate, 3, 500) ||
        !(analysed = reportruns::analyseRuns(*window, plate, QString(), {QStringLiteral("P01"), QStringLiteral("P02")},
                                             error)))
    {
        std::fprintf(stderr, "quorla_demo: the audit's runs could not be analysed: %s\n", qPrintable(error));
        return 1;
    }
    // The analysed group clicked in its list, as the exports want it.
    if (auto* list = window->findChild<TAnalysedGroupTreeView*>())
    {
        const QModelIndex row = window->assayManager()->groupModel()->indexForItem(analysed);
        // The row has to be scrolled into view first, because its rectangle is measured in the
        // visible area and the click goes to the middle of it.
        list->scrollTo(row);
        const QPoint at = list->visualRect(row).center();
        // A click is a press and a release. The release reports no button as held, and both go to
        // the viewport, which is where an item view receives its mouse events.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QMouseEvent click(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &click);
        }
    }

    // Two separate counts: enabled commands without a visible effect, and exports found enabled in
    // Acquire. Either one makes the result 1.
    int dead = 0;
    int problems = 0;
    QAction* quit = window->actionQuit;
    for (const QString& mode : {QStringLiteral("Analyse"), QStringLiteral("Acquire")})
    {
        TTabWidget* tabs = window->modeTabs();
        // The tab is found by its text, so the mode names in the loop must match the tab titles.
        for (int i = 0; tabs && i < tabs->count(); ++i)
        {
            if (tabs->tabText(i) == mode)
                tabs->setCurrentIndex(i);
        }
        QCoreApplication::processEvents();
        for (const TEntry& entry : actionsOf(*window, mode == QLatin1String("Acquire")))
        {
            QAction* action = entry.action;
            if (action == quit)
                continue;
            // An earlier command may have switched the mode. Going from tab 0 to 1 or from another
            // tab to 0 returns to the wanted one, which relies on the two modes being the first
            // two tabs.
            if (tabs && tabs->tabText(tabs->currentIndex()) != mode)
                tabs->setCurrentIndex(tabs->currentIndex() == 0 ? 1 : 0);
            // Lets the File menu refresh what is enabled, since the command before may have
            // changed it.
            emit window->menuFile->aboutToShow();
            // A tool bar's button may be a widget of its own, which the user clicks.
            QToolBar* bar = qobject_cast<QToolBar*>(action->parent());
            auto* button = qobject_cast<QAbstractButton*>(entry.button);
            // The name comes from the action's text, then from the button's tool tip or text, and
            // last from the action's tool tip or object name, so icon-only commands can still be
            // recognised in the report.
            QString name = plain(action->text());
            if (name.isEmpty() && button)
                name = plain(button->toolTip().isEmpty() ? button->text() : button->toolTip());
            if (name.isEmpty())
                name = plain(action->toolTip().isEmpty() ? action->objectName() : action->toolTip());
            Q_UNUSED(bar);
            // isVisibleTo asks whether the button would show if the window does, so the result
            // does not depend on the window being on a screen.
            const bool usable = button ? button->isEnabled() && button->isVisibleTo(window.get())
                                       : action->isEnabled() && action->isVisible();
            // A disabled command is reported but not counted as dead, since doing nothing is what
            // it promises.
            if (!usable)
            {
                std::printf("audit: %s | %s | %s | disabled\n", qPrintable(mode), qPrintable(entry.where),
                            qPrintable(name));
                continue;
            }
            // Read before the trigger, which may itself change the check mark.
            const bool chosen = action->isCheckable() && action->isChecked();
            // The instrument's commands are let run: their position questions take what they propose.
            const bool instrument = entry.where == QLatin1String("run controls");
            TAcqRunControls* controls = window->acqManager() ? window->acqManager()->runControls() : nullptr;
            const QStringList commandsBefore = instrument ? runCommandStates(controls) : QStringList();
            // A button that opens a menu: the menu's entries are the commands, audited on their own.
            if (const QString menu = instrument ? buttonMenu(controls, action) : QString(); !menu.isEmpty())
            {
                std::printf("audit: %s | %s | %s | menu %s\n", qPrintable(mode), qPrintable(entry.where),
                            qPrintable(name), qPrintable(menu));
                continue;
            }
            accept = instrument;
            // Taken right before the command, so that the difference belongs to this command and
            // not to the preparations above.
            const TSight before = look(*window, options.root);
            const qsizetype dialogs = asked.size();
            // A real click also runs what is connected to the button itself, which triggering the
            // action would miss.
            if (button)
                button->click();
            else
                action->trigger();
            // Gives events the command has queued, and those that these queue in turn, a chance to
            // take effect before the second look. A round ends early when nothing is pending.
            for (int n = 0; n < 5; ++n)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // A protocol the command starts runs to its end, and the page is usable again, before the next.
            TAcqManager* manager = window->acqManager();
            bool ran = false;
            const qint64 started = ZarvoClock::MonotonicMs();
            // At most 60000 ms on the program's clock, so a protocol that does not end cannot hold
            // the audit for ever. For commands that are not the instrument's the loop does not run
            // at all.
            while (instrument && manager && ZarvoClock::MonotonicMs() < started + 60000)
            {
                // Once seen running, it stays noted, because the protocol has ended by the time
                // the result is put together.
                ran = ran || manager->isProtocolRunning();
                // Without a protocol the page settles within a few seconds of the program's time, once the
                // tray has answered.
                if (!manager->isProtocolRunning() && traySettled(manager, controls) &&
                    (controls->mStartWorklistAction->isEnabled() || ZarvoClock::MonotonicMs() > started + 3000))
                    break;
                waitForEvents();
            }
            accept = false;
            const TSight after = look(*window, options.root);
            QStringList did;
            if (ran)
                did << QStringLiteral("protocol run");
            if (instrument && runCommandStates(controls) != commandsBefore)
            {
                QStringList changed;
                // Lists only states that are new: a command going from "X (disabled)" to "X" shows
                // as "X".
                for (const QString& state : runCommandStates(controls))
                {
                    if (!commandsBefore.contains(state))
                        changed << state;
                }
                did << QStringLiteral("page shows %1").arg(changed.join(QStringLiteral(", ")));
            }
            if (asked.size() > dialogs)
                did << QStringLiteral("dialog \"%1\"").arg(asked.mid(dialogs).join(QStringLiteral("\", \"")));
            // The two differences separate what appeared from what went, so a command that swaps
            // one panel for another reports both.
            const QSet<QString> shown = after.visible - before.visible;
            const QSet<QString> hidden = before.visible - after.visible;
            if (!shown.isEmpty())
                did << QStringLiteral("shown %1")
                           .arg(QStringList(shown.begin(), shown.end())
                                    .join(QLatin1Char(' '))
                                    .section(QLatin1Char('@'), 0, 0));
            if (!hidden.isEmpty())
                did << QStringLiteral("hidden %1")
                           .arg(QStringList(hidden.begin(), hidden.end())
                                    .join(QLatin1Char(' '))
                                    .section(QLatin1Char('@'), 0, 0));
            if (after.checked != before.checked)
                did << QStringLiteral("checked");
            if (after.mode != before.mode)
                did << QStringLiteral("mode");
            if (after.plots != before.plots)
                did << QStringLiteral("plots laid out (%1)").arg(after.plots.size());
            if (after.files != before.files)
            {
                QStringList written;
                // Keeps only the path of each new entry. The set has no fixed order, so the names
                // are sorted to make reports comparable.
                for (const QString& file : after.files - before.files)
                    written << file.section(QLatin1Char('@'), 0, 0);
                written.sort();
                did << QStringLiteral("file written %1").arg(written.join(QLatin1Char(' ')));
            }
            // The layout already shown, chosen again, leaves the grid as it is.
            if (did.isEmpty() && chosen && entry.where == QLatin1String("Plot"))
                did << QStringLiteral("the current layout");
            // Reached with an empty list only if none of the checks above found a trace. An effect
            // outside them, such as a changed value inside a panel, would count as nothing too.
            if (did.isEmpty())
                ++dead;
            std::printf("audit: %s | %s | %s | %s\n", qPrintable(mode), qPrintable(entry.where),
                        qPrintable(name),
                        did.isEmpty() ? "NOTHING" : qPrintable(did.join(QStringLiteral("; "))));
            // What the action opened is closed again, so that the next one starts from the same sight.
            for (QWidget* top : QApplication::topLevelWidgets())
            {
                if (top != window.get() && top->isVisible() && !before.visible.contains(widgetKey(top)))
                    top->hide();
            }
            // Written out after each command, so that the report up to this point survives if the
            // next one hangs or crashes.
            std::fflush(stdout);
        }
        // Checks a rule that the difference of two sights cannot show: the FCS and list mode
        // exports must be disabled while the Acquire page is shown. The menu is refreshed first,
        // so that their current state is read.
        if (mode == QLatin1String("Acquire"))
        {
            emit window->menuFile->aboutToShow();
            for (QAction* export_ :
                 {window->actionExportFCS20, window->actionExportFCS30, window->actionExportListMode})
            {
                if (export_ && export_->isEnabled())
                {
                    std::printf("audit: Acquire | File > Export | %s | ENABLED in Acquire\n",
                                qPrintable(plain(export_->text())));
                    ++problems;
                }
            }
        }
    }
    // Quit last, its questions answered as the user who means it: the window closes.
    const qsizetype beforeQuit = asked.size();
    // With the flag set, the questions Quit raises get their default answer. Declining them could
    // keep the window open.
    accept = true;
    quit->trigger();
    QCoreApplication::processEvents();
    std::printf(
        "audit: Analyse | File | %s | %s%s\n", qPrintable(plain(quit->text())),
        window->isVisible() ? "window still open" : "window closed",
        asked.size() > beforeQuit
            ? qPrintable(
                  QStringLiteral("; dialog \"%1\"").arg(asked.mid(beforeQuit).join(QStringLiteral("\", \""))))
            : "");
    std::printf("audit: %d enabled action(s) did nothing, %d rule(s) broken\n", dead, problems);
    // The window is destroyed while the dialog handler is still in place, so a question raised
    // during closing is answered too, and before control returns to the caller, which then shuts
    // the core library down.
    window.reset();
    ZarvoClock::SetTimeScale(1.0);
    return dead == 0 && problems == 0 ? 0 : 1;
}
} // namespace TDemoAudit
