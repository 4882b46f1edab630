#include "TDemoAudit.h"

#include "TDemoSeries.h"
#include "TDemoStory.h"

#include "acq/TAcqManager.h"
#include "kit/TDialogRunner.h"
#include "kit/TFloatWindow.h"
#include "kit/TTabWidget.h"
#include "plots/TPlotBase.h"
#include "shell/TMainWindow.h"

#include "platform/ZarvoClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{
// What can be seen of the program: its visible windows, panels and docks, the checked actions, the mode.
struct TSight
{
    QSet<QString> visible;
    QSet<const QAction*> checked;
    int mode = -1;
    QSet<QString> files;
    // The plot grid: each shown plot and where it sits.
    QStringList plots;
};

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
            const QRect at(plot->mapTo(&window, QPoint(0, 0)), plot->size());
            sight.plots << QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(plot->plotName())
                               .arg(at.x())
                               .arg(at.y())
                               .arg(at.width())
                               .arg(at.height());
        }
    }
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
        sight.files.insert(files.filePath() + QLatin1Char('@') +
                           QString::number(files.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    return sight;
}

struct TEntry
{
    QString where;
    QAction* action;
    QWidget* button = nullptr; // the tool bar's own widget for the action, when it has one
};

QList<TEntry> actionsOf(TMainWindow& window)
{
    QList<TEntry> entries;
    QSet<QAction*> seen;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& where)
    {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
        {
            if (action->isSeparator())
                continue;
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
                QWidget* widget = bar->widgetForAction(action);
                entries.append({bar == window.editToolBar ? QStringLiteral("tool strip")
                                                          : QStringLiteral("acquisition tool bar"),
                                action, qobject_cast<QAbstractButton*>(widget) ? widget : nullptr});
            }
        }
    }
    return entries;
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}
} // namespace

namespace TDemoAudit
{
int run(const TDemoOptions& options)
{
    ZarvoClock::SetTimeScale(options.timeScale);
    QStringList asked;
    bool accept = false;
    TScopedDialogHandler decline(
        [&asked, &accept](TDialogRunner::Request& request)
        {
            asked.append(request.title.isEmpty() ? plain(request.text).left(60) : request.title);
            request.answer.clear();
            return accept ? request.defaultResult : 0;
        });
    if (const QString problem = TDemoSeries::prepareRoot(
            options.root, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        !problem.isEmpty())
    {
        std::fprintf(stderr, "quorla_demo: %s\n", qPrintable(problem));
        return 1;
    }
    auto window = std::make_unique<TMainWindow>(
        true, nullptr, Qt::WindowFlags(),
        QStringList{QStringLiteral("Quorla"), QStringLiteral("-demo"), QStringLiteral("-classic")});
    window->resize(1400, 900);
    window->show();
    QCoreApplication::processEvents();
    if (!window->dataDock()->isVisible())
        window->actionShowFCSFileList->trigger();

    int dead = 0;
    int problems = 0;
    QAction* quit = window->actionQuit;
    for (const QString& mode : {QStringLiteral("Analyse"), QStringLiteral("Acquire")})
    {
        TTabWidget* tabs = window->modeTabs();
        for (int i = 0; tabs && i < tabs->count(); ++i)
        {
            if (tabs->tabText(i) == mode)
                tabs->setCurrentIndex(i);
        }
        QCoreApplication::processEvents();
        for (const TEntry& entry : actionsOf(*window))
        {
            QAction* action = entry.action;
            if (action == quit)
                continue;
            if (tabs && tabs->tabText(tabs->currentIndex()) != mode)
                tabs->setCurrentIndex(tabs->currentIndex() == 0 ? 1 : 0);
            emit window->menuFile->aboutToShow();
            // A tool bar's button may be a widget of its own, which the user clicks.
            QToolBar* bar = qobject_cast<QToolBar*>(action->parent());
            auto* button = qobject_cast<QAbstractButton*>(entry.button);
            QString name = plain(action->text());
            if (name.isEmpty() && button)
                name = plain(button->toolTip().isEmpty() ? button->text() : button->toolTip());
            if (name.isEmpty())
                name = plain(action->toolTip().isEmpty() ? action->objectName() : action->toolTip());
            Q_UNUSED(bar);
            const bool usable = button ? button->isEnabled() && button->isVisibleTo(window.get())
                                       : action->isEnabled() && action->isVisible();
            if (!usable)
            {
                std::printf("audit: %s | %s | %s | disabled\n", qPrintable(mode), qPrintable(entry.where),
                            qPrintable(name));
                continue;
            }
            const bool chosen = action->isCheckable() && action->isChecked();
            const TSight before = look(*window, options.root);
            const qsizetype dialogs = asked.size();
            if (button)
                button->click();
            else
                action->trigger();
            for (int n = 0; n < 5; ++n)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const TSight after = look(*window, options.root);
            QStringList did;
            if (asked.size() > dialogs)
                did << QStringLiteral("dialog \"%1\"").arg(asked.mid(dialogs).join(QStringLiteral("\", \"")));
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
                did << QStringLiteral("file written");
            // The layout already shown, chosen again, leaves the grid as it is.
            if (did.isEmpty() && chosen && entry.where == QLatin1String("Plot"))
                did << QStringLiteral("the current layout");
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
            std::fflush(stdout);
        }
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
    window.reset();
    ZarvoClock::SetTimeScale(1.0);
    return dead == 0 && problems == 0 ? 0 : 1;
}
} // namespace TDemoAudit
