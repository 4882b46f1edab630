// SIGTERM and SIGINT as an event of the event loop: a handler may only write a byte to a pipe, which a
// notifier reads, so that a program ends as its own close or quit would, not where the signal found it.
#pragma once

#include <QSocketNotifier>

#include <memory>

namespace TTerminateSignal
{
// A notifier that fires when SIGTERM or SIGINT came; the pipe and the handlers are made at the first call.
// Null when the pipe cannot be made (the signals then keep their default).
std::unique_ptr<QSocketNotifier> notifier(QObject* parent = nullptr);
// Reads what the signals wrote, so that the notifier fires again only for the next one.
void drain();
} // namespace TTerminateSignal
