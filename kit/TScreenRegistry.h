// The windows, panels, dialogs and plots the screens tool renders: each area's file registers its own.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

struct TScreen
{
    QString area;
    QString name;
    // Makes the widget as the user would see it (not shown); the tool renders and deletes it.
    std::function<QWidget*()> make;
};

class TScreenRegistry
{
public:
    static std::vector<TScreen>& screens();

    // Registers at start-up: `static TScreenRegistry::Add add("kit", "tree-view", [] { ... });`
    struct Add
    {
        Add(const char* area, const char* name, std::function<QWidget*()> make);
    };
};
