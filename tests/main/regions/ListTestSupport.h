// What the list tests share: the questions a dialog handler was asked, answered by a fixed result.
#pragma once

#include "kit/TDialogRunner.h"

#include <QStringList>

#include <functional>
#include <vector>

struct TAskedQuestions
{
    std::vector<TDialogRunner::Request> asked;
    int answer = 0;
    std::function<void(TDialogRunner::Request&)> act;
    TScopedDialogHandler handler {[this](TDialogRunner::Request& request)
                                  {
                                      asked.push_back(request);
                                      if (act)
                                          act(request);
                                      return answer;
                                  }};
};
