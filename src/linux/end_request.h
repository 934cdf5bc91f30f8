// The request to end the program that a signal from outside makes (SIGTERM, SIGHUP, ...). The
// handler only marks it; the program ends by its own way out, which the file layer and the
// shell look at while they wait.
#pragma once

namespace celbox {

// Async-signal-safe: marks `sig` as the end asked for; false when an end was asked for already.
bool RequestEnd(int sig);
// The signal that asked the program to end, once one has; 0 until then.
int PendingEndSignal();
// Forgets the end asked for, once the signal handlers are gone.
void ForgetEndRequest();

}  // namespace celbox
