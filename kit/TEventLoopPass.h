// How long the GUI thread's current pass over its pending work has run. Work done in slices, a slice per
// queued call, measures its budget from the pass's start: slices of several kinds queued together, behind
// a repaint, then share one budget instead of adding theirs up into a stall the user feels.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <functional>

class TEventLoopPass
{
public:
    // Milliseconds since the GUI thread's event dispatcher last woke; 0 while it has none, or from a thread
    // of its own.
    static qint64 elapsedMs();
};

// One call's share of a pass for work done in slices, after its first step: a further step is begun only
// while the pass's time so far and the call's longest step still fit in the budget, so that the step begun
// last does not carry the pass far past it.
class TSliceBudget
{
public:
    // Milliseconds since the call began; tests move it without waiting.
    using Clock = std::function<qint64()>;

    explicit TSliceBudget(qint64 budgetMs, Clock clock = {}) : mBudgetMs(budgetMs), mClock(std::move(clock))
    {
        if (!mClock)
        {
            mElapsed.start();
            mClock = [this] { return mElapsed.elapsed(); };
        }
    }
    TSliceBudget(const TSliceBudget&) = delete;
    TSliceBudget& operator=(const TSliceBudget&) = delete;

    void stepDone()
    {
        const qint64 now = mClock();
        mLongestStepMs = std::max(mLongestStepMs, now - mStepStart);
        mStepStart = now;
    }
    bool spent() const
    {
        return std::max(mClock(), TEventLoopPass::elapsedMs()) + mLongestStepMs >= mBudgetMs;
    }

private:
    qint64 mBudgetMs;
    QElapsedTimer mElapsed;
    Clock mClock;
    qint64 mStepStart = 0;
    qint64 mLongestStepMs = 0;
};
