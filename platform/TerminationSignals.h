#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so that a session logout or a
// kill closes the main window normally and its settings are saved. atOnce, when given, runs inside
// the signal handler itself, for what must happen even while the GUI thread is blocked (it must
// be async-signal-safe): releasing a wait so that the GUI thread gets to the handler at all.
void onTerminationSignal(std::function<void()> handler, void (*atOnce)() = nullptr);
