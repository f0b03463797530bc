// The real run against the whole-file model, byte for byte, on many random games: once on the
// game as made, once more on what the first run left (as a player running it twice would).

#include "RunModel.h"
#include "GameFolder.h"
#include "RandomGame.h"
#include "RecordingHost.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using run_model::Game;
using run_model::Outcome;

// What one run did, seen from outside: the outcome it reported and the files it left.
struct Seen {
  bool completed = false;
  bool refused = false;
  Game files;
};

Seen RunIn(GameFolder& folder, std::uint32_t seed) {
  RecordingHost host;
  RandomizationRun(host, seed);
  EXPECT_TRUE(folder.Temporaries().empty());
  Seen seen;
  seen.completed = host.shown.size() == 1 && host.Closed();
  seen.refused = host.OnlyError().find("Nothing was changed") != std::string::npos;
  seen.files = folder.Get();
  return seen;
}

void ExpectAgrees(const Seen& seen, const run_model::Result& model, const Game& before) {
  if (model.outcome == Outcome::Completed) {
    ASSERT_TRUE(seen.completed);
  } else {
    ASSERT_TRUE(seen.refused);
    ASSERT_EQ(model.files, before);
  }
  EXPECT_EQ(seen.files.civilisation, model.files.civilisation);
  EXPECT_EQ(seen.files.personalities, model.files.personalities);
  EXPECT_EQ(seen.files.descriptions, model.files.descriptions);
}

TEST(RunModel, AgreesWithTheRunOnManyRandomGames) {
  run_model::RandomGame games(0x5eed);
  std::map<Outcome, int> outcomes;
  const int kGames = 300;
  for (int i = 0; i < kGames; ++i) {
    SCOPED_TRACE("game " + std::to_string(i));
    const Game game = games.Next();
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(i);
    GameFolder folder;
    folder.Put(game);
    const Seen first = RunIn(folder, seed);
    const run_model::Result model = run_model::Model(game, seed);
    ++outcomes[model.outcome];
    ExpectAgrees(first, model, game);
    if (HasFatalFailure() || model.outcome != Outcome::Completed)
      continue;
    const Seen second = RunIn(folder, seed * 7);
    ExpectAgrees(second, run_model::Model(first.files, seed * 7), first.files);
    if (HasFatalFailure())
      return;
  }
  // The games must exercise the run, not only its refusals.
  EXPECT_GE(outcomes[Outcome::Completed], kGames / 3);
  for (Outcome outcome : {Outcome::NoHeadAnchor, Outcome::MaleBeforeAnchor, Outcome::FemaleMissing,
                          Outcome::UnquotedValue, Outcome::NestedFirstRecord})
    EXPECT_GT(outcomes[outcome], 0) << static_cast<int>(outcome);
}

TEST(RunModel, AgreesWithTheRunOnTheSampleGame) {
  for (std::uint32_t seed : {0u, 1u, 12345u, 0xffffffffu}) {
    GameFolder folder;
    folder.Put(SampleGame());
    const Seen seen = RunIn(folder, seed);
    ExpectAgrees(seen, run_model::Model(SampleGame(), seed), SampleGame());
  }
}

} // namespace
