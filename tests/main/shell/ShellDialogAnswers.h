// Answers the dialogs of a test in turn (the default when none is queued) and writes every one down.
#pragma once

#include "kit/TDialogRunner.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

class ShellDialogAnswers
{
public:
    ShellDialogAnswers()
        : mScope(std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& request) {
            asked.push_back(request);
            if (mAnswers.empty())
                return request.defaultResult;
            const int result = mAnswers.front().first;
            request.answer = mAnswers.front().second;
            mAnswers.pop_front();
            return result;
        }))
    {
    }

    void answer(int result, const QString& text = QString()) { mAnswers.emplace_back(result, text); }

    std::vector<TDialogRunner::Request> asked;

private:
    std::deque<std::pair<int, QString>> mAnswers;
    std::unique_ptr<TScopedDialogHandler> mScope;
};
