// What the run data and its gating have to tell the operator: a file that would not open, a group or a method
// refused. The model shows nothing itself; the layer that owns the windows installs the teller that shows a
// notice (the main program's shell puts it in a message box). Without a teller, as in the tools, a notice goes
// to the trace only.
#pragma once

#include <QString>

#include <functional>

namespace TModelNotices
{
enum class Kind
{
    Information,
    Warning,
    Critical,
};

struct Notice
{
    Kind kind = Kind::Information;
    QString title;
    QString text;
};

using Teller = std::function<void(const Notice&)>;

// Shown by the installed teller; traced when there is none.
void tell(Kind kind, const QString& title, const QString& text);
// Installs a teller (an empty one: none) and gives back the one it replaces.
Teller setTeller(Teller teller);

// A teller for a scope (a test, a batch run); the one before comes back at its end.
class Scoped
{
public:
    explicit Scoped(Teller teller) : mBefore(setTeller(std::move(teller))) {}
    ~Scoped() { setTeller(std::move(mBefore)); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    Teller mBefore;
};
} // namespace TModelNotices
