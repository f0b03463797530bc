// The real run against the model of a run over an installation, byte for byte, on the
// fixtures of both data layouts and the mixture and on hundreds of random installations: each
// written to a fresh folder, run in it, read back whole. A completed run closes the window and
// shows nothing, leaves exactly the model's files (no temporary file beside them) and draws as
// many personalities; a refused one shows one error box and changes nothing. After either, and
// after a second run, every way to play that loaded before still loads.

#include "RecordingHost.h"

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Model.h"
#include "RandomInstallation.h"

#include "personality/RandomSource.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using installation::Files;
using installation::Outcome;
using installation::RandomInstallation;
using Shown = RecordingHost::Shown;

// One real run on a fresh folder holding files.
struct Observed {
  RecordingHost host;
  Files files;
  std::uint32_t low = 0, high = 0; // the generator after the run
};

Observed RunOn(const Files& files, std::uint32_t seed) {
  Observed seen;
  installation::ScratchFolder folder;
  installation::Write(files, folder.Path());
  folder.Enter();
  RandomizationRun(seen.host, seed);
  seen.low = RandomSource::LowWord();
  seen.high = RandomSource::HighWord();
  seen.files = installation::Read(folder.Path());
  return seen;
}

std::string Describe(const std::vector<Shown>& shown) {
  std::string text;
  for (const Shown& one : shown) {
    text += one.kind == Shown::Close     ? "[window closed]"
            : one.kind == Shown::Message ? "[message: " + one.text + "]"
                                         : "[error box '" + one.caption + "': " + one.text + "]";
  }
  return text.empty() ? "[nothing]" : text;
}

// What the run did that the model says it must not; empty when they agree.
std::string Disagreement(const installation::Result& model, const Observed& seen) {
  std::string what;
  const std::vector<std::string> temporaries = installation::Temporaries(seen.files);
  if (!temporaries.empty())
    what += "a temporary file was left: " + temporaries.front() + "; ";
  if (model.outcome == Outcome::Completed) {
    if (seen.host.shown != std::vector<Shown>{{Shown::Close, "", ""}})
      what += "the model completes, the run showed " + Describe(seen.host.shown) + "; ";
    const std::string difference = installation::FirstDifference(seen.files, model.files);
    if (!difference.empty())
      what += "the files differ from the model's: " + difference + "; ";
    else if (seen.low != RandomSource::LowWord() || seen.high != RandomSource::HighWord())
      what += "the run drew another number of personalities than the model's " +
              std::to_string(model.generated) + "; ";
    return what;
  }
  // A missing file: the game's own line, as a plain message too for the string table; then
  // the error box, the line first. Any other refusal: one error box.
  const std::string line = "File '" + model.subject + "' not found";
  const bool plain = model.outcome == Outcome::NotFound && model.subject == "gl_str.txt";
  const std::size_t boxes = plain ? 2 : 1;
  bool as_expected = seen.host.shown.size() == boxes &&
                     seen.host.shown.back().kind == Shown::ErrorBox &&
                     seen.host.shown.back().caption == "Error";
  if (as_expected && plain)
    as_expected = seen.host.shown.front() == Shown{Shown::Message, line, ""};
  if (as_expected && model.outcome == Outcome::NotFound)
    as_expected = seen.host.shown.back().text.starts_with(line + "\n\n");
  if (!as_expected)
    what += std::string("the model refuses (") + installation::Describe(model.outcome) +
            "), the run showed " + Describe(seen.host.shown) + "; ";
  const std::string difference = installation::FirstDifference(seen.files, model.files);
  if (!difference.empty())
    what += std::string("the model refuses (") + installation::Describe(model.outcome) +
            "), the run changed the files: " + difference + "; ";
  return what;
}

// The comparison over many installations: every disagreement is counted by its kind, the first
// few are reported in full with what reproduces them.
class Comparison {
public:
  explicit Comparison(std::string name) : name_(std::move(name)) {}

  // One installation, run twice when the first run completes. made_by says how to make it again.
  void Compare(const Files& old, std::uint32_t seed, const std::string& made_by) {
    ++installations_;
    const installation::Problems before = installation::Check(old);
    Files now = old;
    for (std::uint32_t run_seed : {seed, seed * 7 + 1}) {
      const installation::Result model = installation::Model(now, run_seed);
      const Observed seen = RunOn(now, run_seed);
      ++outcomes_[model.outcome];
      std::string what = Disagreement(model, seen);
      const std::vector<std::string> regressions =
          installation::Regressions(before, installation::Check(seen.files));
      for (std::size_t i = 0; i < regressions.size() && i < 3; ++i)
        what += "no longer loads: " + regressions[i] + "; ";
      if (regressions.size() > 3)
        what += "and " + std::to_string(regressions.size() - 3) + " more that no longer load; ";
      if (!what.empty()) {
        Report(made_by + ", run " + (run_seed == seed ? "1" : "2") + " with seed " +
                   std::to_string(run_seed) + ": " + what,
               what);
        return;
      }
      if (model.outcome != Outcome::Completed)
        return;
      now = seen.files;
    }
  }

  void Finish() {
    std::string summary;
    for (const auto& [kind, count] : kinds_)
      summary += "\n  " + std::to_string(count) + " x " + kind;
    EXPECT_EQ(disagreements_, 0) << name_ << ": the run disagrees with the model on "
                                 << disagreements_ << " of " << installations_
                                 << " installations:" << summary;
  }

  int Completed() { return outcomes_[Outcome::Completed]; }

private:
  void Report(const std::string& full, const std::string& what) {
    if (++disagreements_ <= 5)
      ADD_FAILURE() << name_ << ": " << full;
    // The first thing wrong, without byte offsets and the rest of a box's text, so that like
    // counts with like.
    std::string kind = what.substr(0, what.find("; "));
    kind = kind.substr(0, kind.find(" at byte"));
    kind = kind.substr(0, kind.find('\n'));
    ++kinds_[kind];
  }

  std::string name_;
  int installations_ = 0;
  int disagreements_ = 0;
  std::map<std::string, int> kinds_;
  std::map<Outcome, int> outcomes_;
};

TEST(InstallationRun, AgreesWithTheModelOnTheFixtures) {
  const std::pair<const char*, Files> fixtures[] = {
      {"OriginalRelease()", installation::OriginalRelease()},
      {"CommunityEdition()", installation::CommunityEdition()},
      {"Community2004()", installation::Community2004()},
      {"MainFilesOf(OriginalRelease())",
       installation::MainFilesOf(installation::OriginalRelease())},
  };
  Comparison comparison("fixtures");
  for (const auto& [name, files] : fixtures) {
    for (std::uint32_t seed : {0u, 1u, 20240601u, 0xffffffffu})
      comparison.Compare(files, seed, std::string("the fixture ") + name);
  }
  comparison.Finish();
  EXPECT_GT(comparison.Completed(), 0);
}

// installation(s) below: RandomInstallation(s, variety).Next() makes the installation again.
void CompareRandom(const char* name, RandomInstallation::Variety variety, std::uint64_t first,
                   int count) {
  Comparison comparison(name);
  for (int i = 0; i < count; ++i) {
    const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
    const Files old = RandomInstallation(seed, variety).Next();
    comparison.Compare(old, static_cast<std::uint32_t>(seed * 2654435761u),
                       std::string(name) + " installation " + std::to_string(seed));
  }
  comparison.Finish();
  EXPECT_GE(comparison.Completed(), count / 3);
}

TEST(InstallationRun, AgreesWithTheModelOnTheThreeFilesOfTheOriginalLayout) {
  CompareRandom("ThreeFiles", RandomInstallation::Variety::ThreeFiles, 1, 200);
}

TEST(InstallationRun, AgreesWithTheModelOnRandomWholeGames) {
  CompareRandom("WholeGame", RandomInstallation::Variety::WholeGame, 100000, 300);
}

} // namespace
