// Random installations must exercise what the run handles, not only its refusals; and the
// model, on hundreds of them, must keep the promises a run makes: a refusal changes nothing,
// only the files a run writes change, and every way to play that loaded still loads after one
// run and after a second.

#include "RandomInstallation.h"
#include "GameView.h"
#include "Labels.h"
#include "Model.h"
#include "Names.h"
#include "Syntax.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using installation::Files;
using installation::Outcome;
using installation::RandomInstallation;

namespace {

bool NamesAGeneratedPersonality(const std::string& text) {
  for (std::size_t at = text.find("PERSONALITY_"); at != std::string::npos;
       at = text.find("PERSONALITY_", at + 1)) {
    std::size_t end = at + 12;
    while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z')
      ++end;
    if (installation::IsGeneratedName(std::string_view(text).substr(at + 12, end - at - 12)))
      return true;
  }
  return false;
}

TEST(RandomInstallation, TheSameSeedMakesTheSameInstallations) {
  RandomInstallation one(77), two(77), other(78);
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    const Files next = one.Next();
    EXPECT_EQ(next, two.Next());
    differs = differs || next != other.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomInstallation, ThreeFilesHoldOnlyTheMainFilesOfTheOriginalLayout) {
  RandomInstallation installations(5, RandomInstallation::Variety::ThreeFiles);
  std::map<Outcome, int> outcomes;
  const int count = 400;
  for (int i = 0; i < count; ++i) {
    const Files files = installations.Next();
    for (const auto& [path, bytes] : files) {
      EXPECT_TRUE(path == installation::CivilisationPath ||
                  path == installation::PersonalitiesPath || path == installation::EnglishTablePath)
          << path;
      EXPECT_FALSE(NamesAGeneratedPersonality(bytes)) << path;
      EXPECT_EQ(bytes.find("PersonalityMale"), std::string::npos);
    }
    ++outcomes[installation::Model(files, static_cast<std::uint32_t>(i)).outcome];
  }
  EXPECT_GE(outcomes[Outcome::Completed], count / 3);
  for (Outcome outcome : {Outcome::NotFound, Outcome::NoHeadAnchor, Outcome::MaleBeforeAnchor,
                          Outcome::FemaleMissing, Outcome::UnquotedValue, Outcome::UnclosedRecord})
    EXPECT_GT(outcomes[outcome], 0) << installation::Describe(outcome);
}

TEST(RandomInstallation, WholeGamesMixInWhatARunMeets) {
  RandomInstallation installations(6);
  std::map<Outcome, int> outcomes;
  std::map<std::string, int> seen;
  const int count = 400;
  for (int i = 0; i < count; ++i) {
    const Files files = installations.Next();
    ++outcomes[installation::Model(files, static_cast<std::uint32_t>(i)).outcome];
    std::set<std::string> here;
    if (!installation::ScenarioFolders(files).empty())
      here.insert("a scenario");
    if (installation::Languages(files).size() > 1)
      here.insert("several languages");
    if (files.contains(installation::CivilisationPath) &&
        files.contains(installation::PersonalitiesPath)) {
      const std::string& civ = files.at(installation::CivilisationPath);
      const std::string& pers = files.at(installation::PersonalitiesPath);
      const bool nested = installation::syntax::HeadOf(pers).nested;
      if (civ.find("\tPersonalityMale") != std::string::npos)
        here.insert(nested ? "the edition's layout"
                           : "the edition's civilisation.txt, flat records");
      else if (nested)
        here.insert("the 2004 mixture");
      for (const auto& record : installation::syntax::RecordsOf(pers).records) {
        if (installation::IsGeneratedRecordName(record.name_text) &&
            record.end != std::string::npos &&
            pers.substr(record.open, record.end - record.open).find("{  Strategy ") !=
                std::string::npos)
          here.insert("an earlier run's nested record");
      }
    }
    for (const auto& [path, bytes] : files) {
      const std::string language = installation::LanguageOfTable(path);
      if (path.ends_with("gl_str.txt") && language != "english" && language != "german")
        here.insert("a French, Italian or Spanish table");
      if (path.ends_with("gl_str.txt") && path.find("/czech/") != std::string::npos)
        here.insert("a table of another language");
      if (path.ends_with("gl_str.txt") &&
          installation::model::WithoutEarlierLines("\n" + bytes, {}) != "\n" + bytes)
        here.insert("an earlier run's description line");
      if (path.ends_with("personalities.txt") && NamesAGeneratedPersonality(bytes))
        here.insert("an earlier run's record");
      if (path.ends_with("personalities.txt") && path.starts_with("Scenarios/"))
        here.insert("a scenario's own personalities");
      if (path.ends_with("civilisation.txt") && path.starts_with("Scenarios/"))
        here.insert("a scenario's own civilisation.txt");
      if (bytes.find("\r\n") == std::string::npos && bytes.find('\n') != std::string::npos)
        here.insert("an LF file");
      if (bytes.find("// the next { is") != std::string::npos)
        here.insert("a brace in a comment");
    }
    for (const std::string& what : here)
      ++seen[what];
  }
  EXPECT_GE(outcomes[Outcome::Completed], count / 3);
  for (Outcome outcome : {Outcome::NotFound, Outcome::NoHeadAnchor, Outcome::FemaleMissing,
                          Outcome::UnquotedValue, Outcome::MissingValue, Outcome::BothSpellings,
                          Outcome::UnclosedRecord, Outcome::ScenarioWithoutCivilisation,
                          Outcome::MissingStrategies, Outcome::ScenarioMissingStrategies})
    EXPECT_GT(outcomes[outcome], 0) << installation::Describe(outcome);
  for (const char* what :
       {"a scenario", "several languages", "an earlier run's description line",
        "an earlier run's record", "a scenario's own personalities",
        "a scenario's own civilisation.txt", "an LF file", "a brace in a comment",
        "the edition's layout", "the 2004 mixture", "an earlier run's nested record",
        "a French, Italian or Spanish table", "a table of another language"})
    EXPECT_GE(seen[what], count / 20) << what;
}

TEST(RandomInstallation, TheModelKeepsWhatARunPromises) {
  RandomInstallation installations(7);
  int held = 0, completed = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("installation " + std::to_string(i));
    const Files old = installations.Next();
    const std::uint32_t seed = 3000u + static_cast<std::uint32_t>(i);
    const installation::Result first = installation::Model(old, seed);
    Files locked = old;
    if (first.outcome != Outcome::NotFound &&
        first.outcome != Outcome::ScenarioWithoutCivilisation)
      locked.try_emplace(installation::LockPath);
    if (first.outcome != Outcome::Completed) {
      EXPECT_EQ(first.files, locked);
      continue;
    }
    ++completed;
    std::set<std::string> written = {installation::CivilisationPath,
                                     installation::PersonalitiesPath,
                                     installation::EnglishTablePath};
    for (const std::string& table : installation::model::OtherTables(old))
      written.insert(table);
    for (const std::string& path : first.written) {
      if (installation::model::IsOriginal(path, old.at(path)))
        locked[installation::BackupOf(path)] = old.at(path);
    }
    ASSERT_EQ(first.files.size(), locked.size());
    for (const auto& [path, bytes] : locked) {
      if (!written.contains(path)) {
        EXPECT_EQ(first.files.at(path), bytes) << path;
      }
    }
    const installation::Problems before = installation::Check(old);
    for (const auto& [view, problems] : before)
      held += problems.empty();
    EXPECT_EQ(installation::Regressions(before, installation::Check(first.files)),
              std::vector<std::string>{});
    // A second run may refuse what the first made: a first record that never closed now
    // holds the new records, and so is nested.
    const installation::Result second = installation::Model(first.files, seed + 1);
    EXPECT_EQ(installation::Regressions(before, installation::Check(second.files)),
              std::vector<std::string>{});
  }
  EXPECT_GT(completed, 100);
  EXPECT_GT(held, 100) << "the check must hold somewhere to be worth asserting";
}

} // namespace
