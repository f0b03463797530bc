// The end-to-end judge must catch a wrong result, or the end-to-end tests would pass whatever
// the program did: each case spoils one aspect of a model run's result and expects a complaint.

#include "Judge.h"
#include "Fixtures.h"
#include "Model.h"
#include "RunLog.h"

#include <gtest/gtest.h>

#include <functional>

using installation::Files;

namespace {

const std::uint32_t Seed = 1700000000; // a time of day, as the program seeds

// What the program leaves: the model's files and the run's line in the log.
Files After(const Files& before, std::uint32_t seed = Seed) {
  const installation::Result result = installation::Model(before, seed);
  return installation::WithLogLine(
      result.files, installation::Logged(
                        false, std::to_string(seed), std::to_string(result.generated),
                        std::to_string(result.distinct), static_cast<int>(result.written.size())));
}

void Spoil(Files& files, const std::string& path, const std::string& what,
           const std::string& with) {
  std::string& bytes = files.at(path);
  const std::size_t at = bytes.find(what);
  ASSERT_NE(at, std::string::npos) << what;
  bytes.replace(at, what.size(), with);
}

TEST(Judge, FindsTheSeedThatMakesTheResult) {
  for (const Files& before : {installation::OriginalRelease(), installation::CommunityEdition(),
                              installation::Community2004()}) {
    const Files after = After(before);
    std::uint32_t seed = 0;
    EXPECT_EQ(installation::NotRewrittenWithSeed(before, after, Seed - 5, Seed + 5, &seed),
              std::vector<std::string>{});
    EXPECT_EQ(seed, Seed);
    EXPECT_TRUE(installation::NotRewrittenWithSeed(before, after, Seed, Seed).empty());
    EXPECT_FALSE(installation::NotRewrittenWithSeed(before, after, Seed + 1, Seed + 9).empty());
    EXPECT_FALSE(installation::NotRewrittenWithSeed(before, after, Seed - 9, Seed - 1).empty());
    EXPECT_FALSE(installation::NotRewrittenWithSeed(before, after, Seed + 1, Seed).empty());
    EXPECT_TRUE(installation::NotRewritten(before, after).empty());
  }
}

TEST(Judge, CatchesAWrongResult) {
  const Files before = installation::OriginalRelease();
  struct Case {
    const char* what;
    std::function<void(Files&)> spoil;
    bool structural; // the judge without a seed catches it too
  };
  const std::string german = "ctp2_data/german/gamedata/gl_str.txt";
  const Case cases[] = {
      {"nothing rewritten", [&](Files& f) { f = before; }, true},
      {"a temporary file left",
       [](Files& f) { f.emplace("ctp2_data/default/aidata/~personalities.txt", "x"); }, true},
      {"a file gone", [](Files& f) { f.erase("ctp2_data/default/gamedata/DiffDB.txt"); }, true},
      {"the game's own record dropped",
       [](Files& f) { Spoil(f, installation::PersonalitiesPath, "PERSONALITY_WARLORD {", "X {"); },
       true},
      {"a table without the new descriptions", [&](Files& f) { f[german] = before.at(german); },
       true},
      {"one byte of a new record",
       [](Files& f) {
         Spoil(f, installation::PersonalitiesPath, "ThreatFollowThrough 0.",
               "ThreatFollowThrough 1.");
       },
       false},
      // Caught without a seed too, as a file replaced without a copy of its original.
      {"a scenario table written that plays with its own personalities",
       [](Files& f) { f["Scenarios/NILE/scen0000/english/gamedata/gl_str.txt"] += "\r\n"; }, true},
      {"a replaced file without its copy",
       [](Files& f) { f.erase(installation::BackupOf(installation::CivilisationPath)); }, true},
      {"a copy that is not the original",
       [](Files& f) { f[installation::BackupOf(installation::CivilisationPath)] += "x"; }, true},
      {"a copy of a file that was not replaced",
       [&](Files& f) {
         const std::string unchanged = "ctp2_data/default/gamedata/DiffDB.txt";
         f.emplace(installation::BackupOf(unchanged), before.at(unchanged));
       },
       true},
  };
  for (const Case& c : cases) {
    Files after = After(before);
    c.spoil(after);
    if (HasFatalFailure())
      return;
    EXPECT_FALSE(installation::NotRewrittenWithSeed(before, after, Seed - 3, Seed + 3).empty())
        << c.what;
    EXPECT_EQ(installation::NotRewritten(before, after).empty(), !c.structural) << c.what;
  }
}

// The run log: one line for the run, after whatever the log held, its counts the run's.
TEST(Judge, WantsTheRunsLineInTheLog) {
  const std::string log = installation::RunLogPath;
  const std::string line = "2027-01-01T10:00:00Z\t1.0.0\trun\tseed=1\tleaders=8\t"
                           "personalities=8\tfiles=6\n";
  struct Case {
    const char* what;
    std::string before_log; // none when empty
    std::function<void(Files&)> spoil;
    bool structural;
  };
  const Case cases[] = {
      {"no log", "", [&](Files& f) { f.erase(log); }, true},
      {"two lines", "", [&](Files& f) { f[log] += f[log]; }, true},
      {"a line without its line end", "", [&](Files& f) { f[log].pop_back(); }, true},
      {"another seed", "",
       [&](Files& f) { Spoil(f, log, "seed=" + std::to_string(Seed), "seed=1"); }, false},
      {"another count of leaders", "",
       [&](Files& f) { Spoil(f, log, "\tleaders=", "\tleaders=1"); }, false},
      {"a time not in UTC", "", [&](Files& f) { Spoil(f, log, "07Z", "07+01:00"); }, true},
      {"a restore's line", "", [&](Files& f) { Spoil(f, log, "\trun\t", "\trestore\t"); }, true},
      {"the old lines lost", line, [&](Files& f) { f[log].erase(0, line.size()); }, true},
      {"a torn last line dropped", line + "2027-01",
       [&](Files& f) { f[log].erase(line.size(), 8); }, true},
  };
  for (const Case& c : cases) {
    Files before = installation::CommunityEdition();
    if (!c.before_log.empty())
      before[log] = c.before_log;
    Files after = After(before);
    ASSERT_TRUE(installation::NotRewrittenWithSeed(before, after, Seed, Seed).empty()) << c.what;
    ASSERT_TRUE(installation::NotRewritten(before, after).empty()) << c.what;
    c.spoil(after);
    if (HasFatalFailure())
      return;
    EXPECT_FALSE(installation::NotRewrittenWithSeed(before, after, Seed - 3, Seed + 3).empty())
        << c.what;
    EXPECT_EQ(installation::NotRewritten(before, after).empty(), !c.structural) << c.what;
  }
}

TEST(Judge, SaysWhyNoSeedFits) {
  const Files before = installation::CommunityEdition();
  Files after = After(before);
  after[installation::EnglishTablePath] += "x";
  const std::vector<std::string> problems =
      installation::NotRewrittenWithSeed(before, after, Seed, Seed + 2);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("with seed " + std::to_string(Seed)), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[0].find(installation::EnglishTablePath), std::string::npos) << problems[0];

  Files refused = before;
  refused.erase(installation::StrategiesPath);
  const auto why = installation::NotRewrittenWithSeed(refused, refused, Seed, Seed);
  ASSERT_EQ(why.size(), 1u);
  EXPECT_NE(why[0].find("MissingStrategies"), std::string::npos) << why[0];
}

TEST(Judge, UnchangedMeansEveryFileToTheByte) {
  const Files before = installation::OriginalRelease();
  EXPECT_TRUE(installation::NotUnchanged(before, before).empty());
  const std::function<void(Files&)> spoils[] = {
      [](Files& f) { f = installation::WithLogLine(f, installation::Logged(true, "", "", "", 3)); },
      [](Files& f) { f["Scenarios/MARCHES/scen0000/german/gamedata/gl_str.txt"] += " "; },
      [](Files& f) { f.erase(installation::EnglishTablePath); },
      [](Files& f) { f["ctp2_data/english/gamedata/~gl_str.txt"] = ""; },
      [](Files& f) { f["ctp2_data/other.txt"] = ""; },
  };
  for (const auto& spoil : spoils) {
    Files after = before;
    spoil(after);
    EXPECT_EQ(installation::NotUnchanged(before, after).size(), 1u);
  }
}

// Each file on its own old or new, as a fault or a crash between two replaces leaves them; a
// file that holds anything else, or is gone, is named.
TEST(Judge, OldOrNewIsJudgedFileByFile) {
  const Files old = installation::OriginalRelease();
  const Files now_new = After(old);
  const std::string german = "ctp2_data/german/gamedata/gl_str.txt";
  ASSERT_NE(old.at(german), now_new.at(german));
  struct Case {
    const char* what;
    std::function<void(Files&)> change; // applied to the old files
    std::vector<std::string> named;     // the files reported, in path order
  };
  const Case cases[] = {
      {"all old", [](Files&) {}, {}},
      {"all new", [&](Files& f) { f = now_new; }, {}},
      {"the first two replaced",
       [&](Files& f) {
         for (const char* path : {installation::CivilisationPath, installation::PersonalitiesPath})
           f[path] = now_new.at(path);
       },
       {}},
      {"a temporary file beside", [&](Files& f) { f[installation::TempOf(german)] = "part"; }, {}},
      {"a new table cut short",
       [&](Files& f) { f[german] = now_new.at(german).substr(0, now_new.at(german).size() - 1); },
       {german}},
      {"a table grown by a byte", [&](Files& f) { f[german] += "x"; }, {german}},
      {"an old file emptied and a table gone",
       [](Files& f) {
         f["ctp2_data/default/gamedata/DiffDB.txt"].clear();
         f.erase(installation::EnglishTablePath);
       },
       {"ctp2_data/default/gamedata/DiffDB.txt", installation::EnglishTablePath}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files now = old;
    c.change(now);
    const std::vector<std::string> problems = installation::NeitherOldNorNew(now, old, now_new);
    ASSERT_EQ(problems.size(), c.named.size()) << (problems.empty() ? "" : problems[0]);
    for (std::size_t i = 0; i < problems.size(); ++i)
      EXPECT_EQ(problems[i].rfind(c.named[i] + ": ", 0), 0u) << problems[i];
  }

  // A file that only one version has may be missing, and nothing else.
  const Files without = {{"a.txt", "A"}};
  const Files with = {{"a.txt", "A"}, {"b.txt", "B"}};
  EXPECT_TRUE(installation::NeitherOldNorNew(without, without, with).empty());
  EXPECT_TRUE(installation::NeitherOldNorNew(without, with, without).empty());
  EXPECT_EQ(installation::NeitherOldNorNew({{"a.txt", "A"}, {"b.txt", "C"}}, without, with),
            std::vector<std::string>{
                "b.txt: 1 bytes, neither old (missing) nor new (1 bytes, differs at byte 0)"});
}

} // namespace
