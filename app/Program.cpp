#include "app/Program.h"

#include "app/QuilmarchMain.h"
#include "app/Version.h"
#include "platform/Terminal.h"
#include "platform/Ui.h"
#include "rewrite/Restore.h"
#include "rewrite/RunLog.h"
#include "rewrite/RunMessages.h"

#include <cstdio>
#include <ctime>

namespace {

// Where the program says what it has to say without its window: the terminal it was started
// from, or boxes as the window shows them (asked for, or where there is no terminal: Windows,
// from a shortcut).
class Voice : public RunHost {
public:
  explicit Voice(bool terminal) : terminal_(terminal) {
    if (!terminal_)
      Application->Initialize();
  }
  Voice() : Voice(platform::ReachTerminal()) {}
  // Without a main form Run returns at once, and the program is taken to end: the desktop
  // connection of the boxes closes while the toolkit still stands.
  ~Voice() override {
    if (!terminal_)
      Application->Run();
  }
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // What the player asked for, on stdout.
  void Tell(const std::string& text) {
    if (terminal_) {
      std::fputs((text.ends_with('\n') ? text : text + "\n").c_str(), stdout);
      std::fflush(stdout);
    } else {
      ::ShowMessage(text);
    }
  }
  void ShowMessage(const std::string& text) override { Line(text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    if (terminal_)
      Line(messages::ForTheCommandLine(text));
    else
      Application->MessageBox(text, caption, mbIconError | mbOk);
  }
  void CloseMainWindow() override {}

private:
  void Line(const std::string& text) {
    if (terminal_)
      std::fputs((text + "\n").c_str(), stderr);
    else
      ::ShowMessage(text);
  }

  bool terminal_;
};

void Note(const std::string& trouble) {
  if (!trouble.empty())
    std::fprintf(stderr, "%s\n", trouble.c_str());
}

RunLogLine LogLine() {
  RunLogLine line;
  line.when = std::time(nullptr);
  line.version = ProgramVersion;
  return line;
}

// Puts back the originals, saying so through voice. 0 when every file went back, a warning or
// not.
int Restore(Voice& voice) {
  const RestoreReport report = RestoreOriginals();
  if (report.stop)
    voice.ErrorBox(*report.stop, messages::ErrorCaption);
  if (!report.completed)
    return 1;
  RunLogLine line = LogLine();
  line.restore = true;
  line.files = static_cast<int>(report.put_back.size());
  Note(AppendToRunLog(line));
  voice.Tell(messages::PutBackFromBackup(report.put_back));
  return 0;
}

int WithoutWindow(const CommandLine& line) {
  Voice voice;
  if (line.restore)
    return Restore(voice);
  const std::uint32_t seed = line.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  const RunReport report = RandomizationRun(voice, seed);
  if (!report.completed)
    return 1;
  LogRun(report, seed);
  voice.Tell("Quilmarch: " + std::to_string(report.leaders) + " leaders got new personalities; " +
             std::to_string(report.files) + " files replaced; originals kept in quilmarch-backup");
  return 0;
}

int WithWindow(const CommandLine& line) {
  const std::string no_desktop = WhyNoDesktop();
  if (!no_desktop.empty()) {
    std::fprintf(stderr, "%s\n", no_desktop.c_str());
    return 1;
  }
  Application->Initialize();
  if (line.restore) {
    if (Application->MessageBox(messages::RestoreQuestion, "Quilmarch", mbYesNo | mbIconQuestion) !=
        idYes)
      return 0; // the player said no: nothing changed, as with the window's "No"
    Voice boxes(/*terminal=*/false);
    return Restore(boxes);
  }
  Application->CreateForm(MainForm);
  MainForm->Seed = line.seed;
  Application->Run();
  return 0;
}

} // namespace

void LogRun(const RunReport& report, std::uint32_t seed) {
  RunLogLine line = LogLine();
  line.seed = seed;
  line.leaders = report.leaders;
  line.personalities = report.personalities;
  line.files = report.files;
  Note(AppendToRunLog(line));
}

int RunProgram(const CommandLine& line) {
  if (!line.mistake.empty() || line.help || line.version) {
    Voice voice;
    if (!line.mistake.empty()) {
      voice.ShowMessage("quilmarch: " + line.mistake + "\n\n" + Usage());
      return 2;
    }
    voice.Tell(line.help ? Usage() : VersionLine());
    return 0;
  }
  return line.yes ? WithoutWindow(line) : WithWindow(line);
}
