// The one signal policy of both programs. A signal whose default action ends the process asks the
// program to end by its own way out (which keeps the drawing) and wakes its wait; should that way
// out not be done within two seconds, the handler ends the process itself, after the display has
// given back what it took. A signal that came ignored (nohup) stays ignored. A crash gives the
// display back and goes on to its default action; a crash signal sent by someone else is an end
// from outside like SIGTERM.
#pragma once

#include <memory>
#include <string>

#include "linux/unique_fd.h"

namespace celbox {

// Async-signal-safe: gives back what the display took (the terminal's modes), when the process
// ends without its way out.
using GiveBackHook = void (*)();

class SignalPolicy {
 public:
  // Installs the handlers, or returns null with the reason in `error`. One policy at a time.
  static std::unique_ptr<SignalPolicy> Install(GiveBackHook giveBack, std::string& error);
  // Puts back the handlers found, cancels the fallback and forgets an end asked for.
  ~SignalPolicy();
  SignalPolicy(const SignalPolicy&) = delete;
  SignalPolicy& operator=(const SignalPolicy&) = delete;

  // Becomes readable when an end is asked for or a handler calls WakeFromHandler().
  int wakeDescriptor() const { return wakeRead_.get(); }
  // Reads what made it readable.
  void drainWakes() const;

 private:
  SignalPolicy(UniqueFd wakeRead, UniqueFd wakeWrite);
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
};

// Async-signal-safe: makes the wake descriptor readable.
void WakeFromHandler();
// Async-signal-safe: lets `sig` through the mask of the handler that runs.
void UnblockSignal(int sig);

// Installs `handler` for `sig`, never interrupted by a signal that ends or stops the process.
void InstallSignalHandler(int sig, void (*handler)(int), int flags);

// Async-signal-safe: `sig` with its default action, unblocked and raised in this thread, also for
// the signals the C library keeps for itself (32 and 33), which its own calls refuse.
void RaiseWithDefault(int sig);

// True for the signals of a crash (SIGSEGV, SIGABRT, ...): one that ended the program from
// outside ends it with status 128 + sig, not by the signal, which would leave a core.
bool IsCrashSignal(int sig);

}  // namespace celbox
