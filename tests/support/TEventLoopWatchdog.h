// Records how long the GUI thread goes without getting back to its event loop, while a scripted
// interaction runs: what a user feels as a stall. A turn runs from the thread taking up work (waking, or an
// event being delivered, or the script acting on its own between loop calls) to its next wait or its next
// call that processes pending events without waiting, where the user's input would be served; a new step
// of the script closes the running turn's share under the step before, so each turn counts for the step that
// did the work. The clock is injectable so that tests move time without sleeping.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>
#include <functional>

class TEventLoopWatchdog : public QObject
{
public:
    // Monotonic nanoseconds.
    using Clock = std::function<qint64()>;

    struct TStepTurns
    {
        QString step;
        qint64 longestNs = 0;
        int turns = 0;
    };

    // Watches the current thread's event loop from now on: the code creating the watchdog is in a turn.
    explicit TEventLoopWatchdog(Clock clock = {}) : mClock(std::move(clock))
    {
        if (!mClock)
        {
            mElapsed.start();
            mClock = [this] { return mElapsed.nsecsElapsed(); };
        }
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        Q_ASSERT(dispatcher);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { endTurn(); },
                Qt::DirectConnection);
        // Told at the start of each pass over pending events: one running already ends there.
        connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                [this]
                {
                    endTurn();
                    beginTurn();
                },
                Qt::DirectConnection);
        // Some dispatchers deliver timers and sockets after the wait without saying they are awake.
        QCoreApplication::instance()->installEventFilter(this);
        mSteps.append(TStepTurns{});
        beginTurn();
    }

    ~TEventLoopWatchdog() override { stop(); }

    // The script's next step: the running turn's share so far counts for the step before.
    void setStep(const QString& name)
    {
        if (mStopped)
            return;
        const bool busy = mBusy;
        endTurn();
        mSteps.append(TStepTurns{name});
        if (busy)
            beginTurn();
    }

    // Ends the watch; the running turn counts.
    void stop()
    {
        if (mStopped)
            return;
        endTurn();
        mStopped = true;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->disconnect(this);
    }

    // Each step in the order it came, a step named twice once; the turns before the first step under "".
    QList<TStepTurns> steps() const
    {
        QList<TStepTurns> merged;
        for (const TStepTurns& s : mSteps)
        {
            auto it = std::find_if(merged.begin(), merged.end(),
                                   [&s](const TStepTurns& m) { return m.step == s.step; });
            if (it == merged.end())
            {
                if (s.turns > 0 || !s.step.isEmpty())
                    merged.append(s);
                continue;
            }
            it->longestNs = std::max(it->longestNs, s.longestNs);
            it->turns += s.turns;
        }
        return merged;
    }

    // The longest turn of all and the step it fell in.
    TStepTurns longest() const
    {
        TStepTurns worst;
        for (const TStepTurns& s : mSteps)
        {
            if (s.turns > 0 && (worst.turns == 0 || s.longestNs > worst.longestNs))
                worst = s;
        }
        return worst;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!mBusy && !mStopped)
            beginTurn();
        return QObject::eventFilter(watched, event);
    }

private:
    void beginTurn()
    {
        if (mBusy || mStopped)
            return;
        mBusy = true;
        mStart = mClock();
    }

    void endTurn()
    {
        if (!mBusy || mStopped)
            return;
        mBusy = false;
        TStepTurns& current = mSteps.last();
        current.longestNs = std::max(current.longestNs, mClock() - mStart);
        ++current.turns;
    }

    Clock mClock;
    QElapsedTimer mElapsed;
    QList<TStepTurns> mSteps;
    qint64 mStart = 0;
    bool mBusy = false;
    bool mStopped = false;
};
