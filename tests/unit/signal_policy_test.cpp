// The signal policy in this process: what an ending signal asks for, what stays ignored, what the
// policy puts back when it goes, and a printer's broken pipe, which asks for nothing.
#include "linux/signal_policy.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/failure.h"
#include "linux/dos_files.h"
#include "linux/end_request.h"

namespace celbox {
namespace {

bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) == 1;
}

void (*HandlerOf(int sig))(int) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler;
}

TEST(SignalPolicy, AnEndingSignalAsksForTheEndAndWakesTheWait) {
  struct Case {
    int sig;
    bool ignoredAtStart;
  };
  for (const Case& c : {Case{SIGUSR1, false}, Case{SIGPWR, false}, Case{SIGRTMIN + 3, false},
                        Case{SIGHUP, true}}) {
    SCOPED_TRACE(c.sig);
    signal(c.sig, c.ignoredAtStart ? SIG_IGN : SIG_DFL);
    std::string error;
    {
      std::unique_ptr<SignalPolicy> policy = SignalPolicy::Install(nullptr, error);
      ASSERT_TRUE(policy) << error;
      raise(c.sig);
      EXPECT_EQ(PendingEndSignal(), c.ignoredAtStart ? 0 : c.sig);
      EXPECT_EQ(Readable(policy->wakeDescriptor()), !c.ignoredAtStart);
    }
    // Gone: the request forgotten, the fallback alarm cancelled, the handler found put back.
    EXPECT_EQ(PendingEndSignal(), 0);
    EXPECT_EQ(alarm(0), 0u);
    EXPECT_EQ(HandlerOf(c.sig), c.ignoredAtStart ? SIG_IGN : SIG_DFL);
    signal(c.sig, SIG_DFL);
  }
}

// A command that closed its input: the write is a fault of the print, not an end of the program.
TEST(SignalPolicy, APrintersBrokenPipeIsAFailureNotAnEnd) {
  std::string error;
  std::unique_ptr<SignalPolicy> policy = SignalPolicy::Install(nullptr, error);
  ASSERT_TRUE(policy) << error;
  DosFileSystem files("/", "/", "|exec 0<&-");
  int failure = 0;
  try {
    auto stream = files.openForOutput("LPT1");
    for (int i = 0; i < 100; ++i) stream->write(std::string(65536, 'x'));
  } catch (const Failure& f) {
    failure = f.number();
  }
  EXPECT_EQ(failure, 25);
  EXPECT_EQ(PendingEndSignal(), 0);
}

// Signal 33, which the C library sends its own threads to change their ids together, still does
// its work with the policy in place: only one sent from outside asks for the end. And 32 and 33
// from outside ask for it as any other.
TEST(SignalPolicy, TheCLibrarysOwnSignalsStayItsOwnAndFromOutsideAskForTheEnd) {
  std::string error;
  std::atomic<bool> done{false};
  std::thread other([&done] {
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  {
    std::unique_ptr<SignalPolicy> policy = SignalPolicy::Install(nullptr, error);
    ASSERT_TRUE(policy) << error;
    EXPECT_EQ(setgid(getgid()), 0);  // every thread is told, and must answer
    EXPECT_EQ(PendingEndSignal(), 0);
  }
  for (int sig : {32, 33}) {
    SCOPED_TRACE(sig);
    std::unique_ptr<SignalPolicy> policy = SignalPolicy::Install(nullptr, error);
    ASSERT_TRUE(policy) << error;
    sigval nothing{};
    ASSERT_EQ(sigqueue(getpid(), sig, nothing), 0);  // as another process sends it: SI_QUEUE
    EXPECT_EQ(PendingEndSignal(), sig);
    EXPECT_TRUE(Readable(policy->wakeDescriptor()));
  }
  done = true;
  other.join();
}

}  // namespace
}  // namespace celbox
