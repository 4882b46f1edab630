// A protocol run described in a text file: the protocols with their steps, how the stand-in
// instrument behaves, and what the operator does when.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <QMap>
#include <QString>

#include <vector>

struct CZarvoProtocolScript
{
    struct Protocol
    {
        QString name;
        long interval = 100;
        std::vector<CZarvoProtocol::ProtocolStep> steps;
        QString builtIn; // a built-in step table in place of the steps, on the core's step service
    };
    struct Action
    {
        qint64 atMs = 0; // since the start of the run
        QString what;    // suspend, resume, abort, next
        int run = 0;     // the run it belongs to, from 1; 0: every run
    };

    static constexpr qint64 kMaxLimitMs = 36000000;
    static constexpr int kMaxRuns = 1000;

    std::vector<Protocol> protocols; // the first is the one run; the others serve as children
    std::vector<Action> actions;     // in time order
    QMap<QString, int> failures;     // driver call -> result
    qint64 pumpRunMs = 0;
    qint64 acquisitionMs = 0;
    qint64 limitMs = 600000;
    int channels = 4;
    int runs = 1;
    bool automation = false;
    bool dialogs = true;
    bool adjusted = false; // the legacy tracer: baselines set before the run, as an adjustment leaves them

    // False, with the line and the reason in error, when the text cannot be used.
    bool Parse(const QString& text, QString* error = nullptr);
};
