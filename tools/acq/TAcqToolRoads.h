// The roads a headless run of the Acquire mode can take. Each is one entry: its name, the program
// switches it starts the mode with, what it needs before the mode is built, and the operator's steps.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TAcqToolStation;
struct TAcqToolOptions;

struct TAcqToolRoad
{
    QString name;
    QString help;
    QStringList programArguments;
    // Before the mode is built (a recording to play, say); an error text, empty when ready.
    std::function<QString(TAcqToolOptions&)> prepare;
    std::function<void(TAcqToolStation&)> run;
    // The run acquires into the session file the options name; a companion's run names its own.
    bool needsSessionFile = true;
};

namespace TAcqToolRoads
{
QList<TAcqToolRoad> roads();
const TAcqToolRoad* find(const QList<TAcqToolRoad>& roads, const QString& name);
QStringList names(const QList<TAcqToolRoad>& roads);
} // namespace TAcqToolRoads
