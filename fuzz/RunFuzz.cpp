// The whole run on random installations, against the tests' model of a run.
//
// An input is four bytes of seed, then the installation's files separated by "@@@@": first
// civilisation.txt, personalities.txt and the English gl_str.txt (missing parts are empty
// files), then any number of further files, each a byte that picks its path from Extra below
// and then its contents. The run must never crash or trip a sanitizer. When the model
// completes, the run must close the window without a word and leave exactly the model's
// files; when the model refuses, the run must show one error box and change nothing. Either
// way nothing else may be left in the game folder, and no file open. The game folder is in the
// file system in memory (platform/memory/), so that a run costs no system call.

#include "Installation.h"
#include "Model.h"
#include "platform/memory/MemoryFiles.h"
#include "rewrite/Run.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using installation::Files;

// The places further files may take: other languages, the strategies, and scenarios with and
// without personalities of their own. New places go at the end, so that the committed seeds
// keep theirs.
const char* const Extra[] = {
    "ctp2_data/german/gamedata/gl_str.txt",
    "ctp2_data/default/aidata/strategies.txt",
    "ctp2_data/default/gamedata/gl_str.txt",
    "Scenarios/SAMPLE/scen0000/german/gamedata/gl_str.txt",
    "Scenarios/SAMPLE/scen0000/english/gamedata/gl_str.txt",
    "Scenarios/SAMPLE/scen0000/default/aidata/strategies.txt",
    "Scenarios/SAMPLE/scen0001/default/aidata/personalities.txt",
    "Scenarios/SAMPLE/scen0001/default/gamedata/civilisation.txt",
    "Scenarios/SAMPLE/scen0001/english/gamedata/gl_str.txt",
    "Scenarios/OTHER/scen0000/default/gamedata/gl_str.txt",
    // Described in their own words, however their folders are spelt; Czech in English.
    "ctp2_data/French/gamedata/gl_str.txt",
    "ctp2_data/italian/gamedata/gl_str.txt",
    "Scenarios/SAMPLE/scen0000/spanish/gamedata/gl_str.txt",
    "ctp2_data/czech/gamedata/gl_str.txt",
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "run_fuzz: %s\n", what.c_str());
  std::abort();
}

Files Decode(std::string_view rest) {
  Files files;
  const char* const main[] = {installation::CivilisationPath, installation::PersonalitiesPath,
                              installation::EnglishTablePath};
  std::size_t from = 0;
  for (int part = 0; from <= rest.size(); ++part) {
    const std::size_t end = rest.find("@@@@", from);
    std::string_view bytes = rest.substr(from, end == std::string_view::npos ? end : end - from);
    if (part < 3) {
      files[main[part]] = std::string(bytes);
    } else if (!bytes.empty()) {
      const char* path = Extra[static_cast<unsigned char>(bytes[0]) % std::size(Extra)];
      files[path] = std::string(bytes.substr(1));
    }
    from = end == std::string_view::npos ? rest.size() + 1 : end + 4;
  }
  for (int part = 0; part < 3; ++part)
    files.try_emplace(main[part]);
  return files;
}

class RecordingHost : public RunHost {
public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    errors.push_back(caption + ": " + text);
  }
  void CloseMainWindow() override { closed = true; }

  std::vector<std::string> messages;
  std::vector<std::string> errors;
  bool closed = false;
};

std::string Describe(const RecordingHost& host) {
  std::string text = host.closed ? "closed" : "not closed";
  for (const std::string& error : host.errors)
    text += "; error box " + error;
  for (const std::string& message : host.messages)
    text += "; message " + message;
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t seed = 0;
  std::size_t at = 0;
  for (; at < 4 && at < size; ++at)
    seed = seed << 8 | data[at];
  const Files old = Decode({reinterpret_cast<const char*>(data) + at, size - at});

  const installation::GameFolder game(old);

  const installation::Result expected = installation::Model(old, seed);
  RecordingHost host;
  RandomizationRun(host, seed);

  if (platform::memory::OpenFiles() != 0)
    Fail("the run left " + std::to_string(platform::memory::OpenFiles()) + " files open");
  const Files now = game.Now();
  if (const auto left = installation::Unexpected(now, game.Root()); !left.empty())
    Fail("left behind: " + left.front());
  if (expected.outcome == installation::Outcome::Completed) {
    if (!host.closed || !host.errors.empty() || !host.messages.empty())
      Fail("the model completes, the run showed: " + Describe(host));
    if (now != expected.files)
      Fail("the files differ from the model's: " +
           installation::FirstDifference(now, expected.files));
  } else {
    if (host.closed || host.errors.size() != 1 || host.errors[0].rfind("Error: ", 0) != 0)
      Fail(std::string("the model refuses (") + installation::Describe(expected.outcome) +
           "), the run showed: " + Describe(host));
    // The model's files: the old ones, and the lock once the run got as far as taking it.
    if (now != expected.files)
      Fail("a refused run changed a file: " + installation::FirstDifference(now, expected.files));
  }
  return 0;
}
