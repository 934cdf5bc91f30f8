#include "terminal/terminal_host.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "linux/child_process.h"
#include "linux/clock.h"
#include "linux/frame_text.h"
#include "linux/trace.h"
#include "terminal/input_decoder.h"
#include "terminal/renderer.h"
#include "terminal/sequences.h"
#include "terminal/terminal.h"
#include "linux/end_request.h"
#include "terminal/terminfo.h"
#include "ports/command_shell.h"

namespace celbox {

namespace {

constexpr int kMinimumRows = 24;
// The column after the two-byte test character of the start, where each byte took a cell.
constexpr int kNotUtf8Column = 3;
constexpr std::size_t kMaxReadPerPoll = 64 * 1024;  // a flood is taken a slice at a time
constexpr std::string_view kTooSmallNotice = "Please enlarge the window to 80 x 24 or more.";
// A terminal of 24 rows shows tmux a row too few.
constexpr std::string_view kTmuxStatusLine =
    " tmux's status line takes a row: 'tmux set -g status off' gives it back.";

bool TrueColourTerminal() {
  const char* value = std::getenv("COLORTERM");
  std::string_view colorterm = value ? value : "";
  return colorterm == "truecolor" || colorterm == "24bit";
}

// The notice in place of the picture while the window is too small, wrapped to its width.
std::string TooSmallNotice(int columns, bool underTmux) {
  using namespace sequences;
  std::string out = std::string(kBeginUpdate) + std::string(kResetColours) +
                    std::string(kCursorHidden) + std::string(kClearScreen);
  std::string text(kTooSmallNotice);
  if (underTmux) text += kTmuxStatusLine;
  std::string_view words = text;
  std::string line;
  int row = 1;
  auto flush = [&] {
    out += std::string(kCsi) + std::to_string(row++) + "H" + line;
    line.clear();
  };
  while (!words.empty()) {
    std::size_t end = words.find(' ');
    std::string_view word = words.substr(0, end);
    words = end == std::string_view::npos ? std::string_view{} : words.substr(end + 1);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) flush();
    if (!line.empty()) line += ' ';
    line += word.substr(0, static_cast<std::size_t>(std::max(columns, 1)));
  }
  flush();
  return out + std::string(kEndUpdate);
}

class TerminalHost final : public Display {
 public:
  TerminalHost(std::unique_ptr<Terminal> terminal, InputDecoder decoder,
               const TerminalTraits& traits)
      : terminal_(std::move(terminal)),
        decoder_(decoder),
        renderer_(TrueColourTerminal(), traits.erasesInBackground),
        mouseButtons_(traits.reportsMouse ? 2 : 0),
        underTmux_(traits.underTmux) {}

  void pollInput(std::vector<InputEvent>& out, int waitMs) override {
    std::size_t before = out.size();
    takeInput(out);
    if (out.size() > before || waitMs == 0) return;
    int64_t deadline = MonotonicNowMs() + waitMs;
    while (true) {
      int64_t now = MonotonicNowMs();
      if (waitMs > 0 && now >= deadline) return;
      int timeout = waitMs > 0 ? static_cast<int>(deadline - now) : -1;  // -1: no time limit
      // A lone ESC must turn into the Esc key on time, also during a long wait.
      if (int expiry = decoder_.msUntilExpiry(now); expiry >= 0) {
        expiry = std::max(expiry, 1);
        timeout = timeout < 0 ? expiry : std::min(timeout, expiry);
      }
      terminal_->wait(timeout);
      lastEmptyReadMs_ = -1;
      takeInput(out);
      if (out.size() > before) return;
    }
  }

  double timeOfDay() override { return LocalTimeOfDay(); }
  int64_t monotonicMs() override { return MonotonicNowMs(); }
  CalendarDate today() override { return LocalDate(); }

  void present(const Frame& frame) override {
    lastFrame_ = frame;
    show();
  }

  void bell() override { terminal_->write("\a"); }

  int mouseButtons() override { return mouseButtons_; }

  void runShell(CommandShell& shell, const std::string& interpreter,
                const std::vector<std::string>& env, const Frame& shellPage,
                const std::vector<std::string>& written) override {
    present(shellPage);
    // Until raw mode is back, a Ctrl-C, Ctrl-\ or Ctrl-Z typed as the interpreter ends would be a
    // signal to the program: ignored from the hand-over until after the take-back.
    SignalsIgnored interrupts({SIGINT, SIGQUIT, SIGTSTP});
    TerminalLentToShell lent(*this);
    // The terminal's own screen is the interpreter's and keeps what earlier runs left; the
    // shell page's new lines (its notice) go below that.
    terminal_->write(ShellPageText(written));
    shell.run(interpreter, env, CommandShell::kOwnTerminal);
  }

  // Pixel reports are asked for where the terminal knows them (it says so when asked, and tells
  // the window's size in pixels); elsewhere the reports stay in cells and the driver's rule
  // for the half applies.
  void setFinePointer(bool on) override {
    finePointerWanted_ = on;
    if (on && decoder_.pixelMouseReply() < 0 && !pixelsAsked_) {
      pixelsAsked_ = true;
      terminal_->write(sequences::kMousePixelsQuery);  // the answer comes with the input
    }
    updatePixelMouse();
  }

  void restore(bool keepLastFrame) override {
    if (terminal_->restored()) return;
    terminal_->restore(keepLastFrame && lastFrame_ ? FrameText(*lastFrame_, "\r\n")
                                                   : std::string());
    // Once the terminal is back, below the program's own words: what to do about it.
    if (mouseButtons_ == 0) {
      std::string notice = NoMouseNotice();
      [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, notice.data(), notice.size());
    }
  }

 private:
  // Hands the terminal over to the shell for its lifetime and takes it back however the shell
  // ended; the next frame is a full repaint.
  class TerminalLentToShell {
   public:
    explicit TerminalLentToShell(TerminalHost& host) : host_(host) { host_.terminal_->handOver(); }
    ~TerminalLentToShell() {
      host_.terminal_->takeBack();  // allocates nothing and throws nothing: it runs unwinding
      host_.decoder_.reset();
      host_.renderer_.invalidate();
      // The hand-over switched the pixel reports off with the rest.
      if (host_.pixelsOn_) host_.terminal_->write(sequences::kMousePixelsOn);
    }
    TerminalLentToShell(const TerminalLentToShell&) = delete;
    TerminalLentToShell& operator=(const TerminalLentToShell&) = delete;

   private:
    TerminalHost& host_;
  };

  // The program polls without pause while busy: the terminal is asked at most once a
  // millisecond when it had nothing, which keeps a busy loop from being mostly system calls.
  void takeInput(std::vector<InputEvent>& out) {
    endIfAskedOrGone();
    // While the picture cannot be shown, no key and no click may act unseen, nor wait to act
    // once it can: what came before or during a time too small is dropped.
    bool fitted = takeResize();
    std::size_t before = out.size();
    int64_t now = MonotonicNowMs();
    if (now != lastEmptyReadMs_) {
      char buffer[4096];
      std::size_t total = 0;
      while (total < kMaxReadPerPoll) {
        std::size_t n = terminal_->read(buffer, sizeof buffer);
        if (n == 0) break;
        std::string_view bytes(buffer, n);
        // No key sends CSI ?: that is what the answers look like.
        trace::Bytes(!answered_ && bytes.find(sequences::kReplyIntroducer) != bytes.npos ? "reply" : "input", bytes);
        decoder_.feed(bytes, MonotonicNowMs(), out);
        total += n;
      }
      lastEmptyReadMs_ = total == 0 ? now : -1;
      if (total > 0 && !answered_) takeAnswers();
      if (total > 0 && pixelsAsked_ && !pixelsAnswered_ && decoder_.pixelMouseReply() >= 0) {
        pixelsAnswered_ = true;
        updatePixelMouse();
      }
    }
    endIfAskedOrGone();
    decoder_.expire(now, out);
    if ((!takeResize() || !fitted) && out.size() > before) {
      trace::Note("dropped: the window is too small");
      out.resize(before);
    }
  }

  // The answers to the start-up questions, which come with the input once the first frame is
  // out: they change how keys are read and how the terminal is given back.
  void takeAnswers() {
    // Only a whole answer, the kitty flags and then the device attributes, is a terminal that
    // speaks the protocol.
    if (decoder_.kittyReplied() && decoder_.deviceAttributesReplied() &&
        !terminal_->kittyKeyboard()) {
      terminal_->startKittyKeyboard();
      decoder_.setKittyKeyboard(true);
    }
    if (int reply = decoder_.altSendsEscapeReply(); reply >= 0) {
      terminal_->altModeReported(reply);
    }
    if (decoder_.cursorReportColumn() == kNotUtf8Column && !narrow_) {
      trace::Note("the terminal is not in UTF-8: drawn in Latin-1 and its line-drawing set, "
                  "typed characters read as Latin-1");
      narrow_ = true;
      renderer_.drawNarrow(true);
      decoder_.setLatin1(true);
      show();
    }
    // Every terminal answers the device attributes, and last.
    answered_ = decoder_.deviceAttributesReplied();
  }

  // Takes a resize that happened; true when the picture fits the terminal as it is now.
  bool takeResize() {
    if (terminal_->takeResize()) {
      updatePixelMouse();  // the cells' size in pixels may have changed
      renderer_.invalidate();
      noticeShown_ = false;
      show();  // the program may be idle and present nothing new: redraw now
    }
    return fits();
  }

  bool fits() const {
    return terminal_->rows() >= kMinimumRows && terminal_->columns() >= kColumns;
  }

  // A signal from outside or a terminal that went away ends the program by its own way out.
  void endIfAskedOrGone() {
    if (int sig = PendingEndSignal(); sig != 0) throw EndFromOutside{sig};
    if (terminal_->gone()) throw EndFromOutside{0};
  }

  // Pixel reports on while they are wanted and the terminal has them (a reply of 1 or 2: set or
  // reset, a mode it knows) and its cells' size is known; off otherwise.
  void updatePixelMouse() {
    const int reply = decoder_.pixelMouseReply();
    const int width = terminal_->cellPixelWidth(), height = terminal_->cellPixelHeight();
    const bool on = finePointerWanted_ && (reply == 1 || reply == 2) && width > 0 && height > 0;
    if (on != pixelsOn_) {
      terminal_->write(on ? sequences::kMousePixelsOn : sequences::kMousePixelsOff);
      trace::Note(on ? "mouse reports in pixels" : "mouse reports in cells");
    }
    pixelsOn_ = on;
    decoder_.setPixelMouse(on ? width : 0, on ? height : 0);
  }

  void show() {
    if (!lastFrame_ || terminal_->restored()) return;
    if (!fits()) {
      if (!noticeShown_) terminal_->write(TooSmallNotice(terminal_->columns(), underTmux_));
      noticeShown_ = true;
      renderer_.invalidate();
      return;
    }
    noticeShown_ = false;
    output_.clear();
    bool whole = terminal_->rows() <= kRows && terminal_->columns() == kColumns;
    renderer_.render(*lastFrame_, std::min(terminal_->rows(), kRows), output_, whole);
    if (!output_.empty()) terminal_->write(output_);
  }

  std::unique_ptr<Terminal> terminal_;
  InputDecoder decoder_;
  bool answered_ = false;  // the terminal answered the last start-up question
  Renderer renderer_;
  int mouseButtons_;
  bool underTmux_;
  bool narrow_ = false;  // the terminal is not in UTF-8
  std::optional<Frame> lastFrame_;
  std::string output_;  // reused from frame to frame
  bool noticeShown_ = false;
  bool finePointerWanted_ = false;  // half-block painting runs
  bool pixelsAsked_ = false;        // the terminal was asked whether it reports pixels
  bool pixelsAnswered_ = false;
  bool pixelsOn_ = false;  // the terminal was asked for pixel reports
  int64_t lastEmptyReadMs_ = -1;
};

}  // namespace

bool TerminalThere(std::string& error) {
  return Terminal::There(error);
}

std::unique_ptr<Display> MakeTerminalHost(std::string& error, std::span<const uint8_t> altKeys) {
  TerminalTraits traits = ReadTerminalTraits();
  InputDecoder decoder;
  decoder.setEscapeTimeout(InputDecoder::EscapeTimeoutFrom(std::getenv("ESCDELAY")));
  decoder.setAltKeys(altKeys);
  // The multiplexer does not pass on the request that turns the outside terminal's Alt keys
  // into ESC and the key.
  decoder.setEightBitMeta(traits.multiplexer);
  std::unique_ptr<Terminal> terminal = Terminal::Open(error);
  if (!terminal) return nullptr;
  return std::make_unique<TerminalHost>(std::move(terminal), decoder, traits);
}

}  // namespace celbox
