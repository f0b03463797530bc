// The program without its window, as a launcher starts it: what reaches stdout and stderr, and
// the exit code, for a completed run, a completed run with a warning, and a failed one.

#include "app/Program.h"
#include "app/CommandLine.h"

#include "Fixtures.h"
#include "Installation.h"

#include "platform/FileFaults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

namespace faults = platform::faults;
using platform::FileOp;

// What the program writes to one of its standard streams while an object lives.
class Caught {
public:
  explicit Caught(std::FILE* stream) : stream_(stream), file_(std::tmpfile()) {
    std::fflush(stream_);
    saved_ = dup(fileno(stream_));
    dup2(fileno(file_), fileno(stream_));
  }
  ~Caught() {
    Release();
    std::fclose(file_);
  }
  std::string Text() {
    Release();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;)
      text += static_cast<char>(c);
    return text;
  }

private:
  void Release() {
    if (saved_ < 0)
      return;
    std::fflush(stream_);
    dup2(saved_, fileno(stream_));
    close(saved_);
    saved_ = -1;
  }
  std::FILE* stream_;
  std::FILE* file_;
  int saved_ = -1;
};

// The nth operation of kind op in a clean run of the program on files whose path has part in
// it, counted as the fault layer counts; 0 when there is none.
std::uint64_t LastOf(const installation::Files& files, FileOp op, const std::string& part) {
  installation::GameFolder game(files);
  faults::Reset();
  faults::StartJournal();
  CommandLine line;
  line.yes = true;
  line.seed = 5;
  {
    Caught out(stdout), err(stderr);
    RunProgram(line);
  }
  std::uint64_t nth = 0, last = 0;
  for (const faults::Operation& operation : faults::Journal()) {
    if (operation.op != op)
      continue;
    ++nth;
    if (operation.path.find(part) != std::string::npos)
      last = nth;
  }
  faults::Reset();
  return last;
}

TEST(Program, SaysWhatARunWithoutTheWindowDidAndExitsWithItsOutcome) {
  const installation::Files files = installation::CommunityEdition();
  const std::uint64_t last_old_name = LastOf(files, FileOp::Delete, "~old-");
  ASSERT_GT(last_old_name, 0u);
  struct Case {
    const char* what;
    FileOp op;
    std::uint64_t nth; // 0: no fault
    int exit_code;
    bool line;       // the completed run's line on stdout
    std::string err; // what stderr begins with; empty: nothing
    std::string advice = ""; // what stderr ends with, where it is told what to do
  };
  const Case cases[] = {
      {"completed", FileOp::Open, 0, 0, true, ""},
      {"completed, a second name left", FileOp::Delete, last_old_name, 0, true,
       "Every file was replaced with its new version.\n\nA temporary file could not be removed"},
      {"failed before anything was replaced", FileOp::Rename, 1, 1, false, "Could not rename"},
      // The terminal asks for another start where a box asks for another Yes.
      {"failed on a full disk", FileOp::Write, 1, 1, false, "Could not write",
       "The disk is full. Free some space, then run Quilmarch again.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    installation::GameFolder game(files);
    faults::Reset();
    if (c.nth > 0)
      faults::FailNth(c.op, c.nth);
    CommandLine line;
    line.yes = true;
    line.seed = 5;
    Caught out(stdout), err(stderr);
    const int code = RunProgram(line);
    const std::string said = out.Text(), complained = err.Text();
    faults::Reset();
    EXPECT_EQ(code, c.exit_code);
    if (c.line) {
      EXPECT_TRUE(said.starts_with("Quilmarch: ") &&
                  said.ends_with(" leaders got new personalities; 5 files replaced; originals "
                                 "kept in quilmarch-backup\n"))
          << said;
    } else {
      EXPECT_EQ(said, "");
    }
    if (c.err.empty())
      EXPECT_EQ(complained, "");
    else
      EXPECT_TRUE(complained.starts_with(c.err)) << complained;
    if (!c.advice.empty()) {
      EXPECT_TRUE(complained.ends_with(c.advice)) << complained;
    }
    EXPECT_EQ(complained.find("press Yes"), std::string::npos) << complained;
  }
}

} // namespace
