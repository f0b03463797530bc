#pragma once

// The leader entries of civilisation.txt, which name each leader's personality. The game's
// original data writes them CIV_PERSONALITY_MALE "NAME"; the community edition's
// PersonalityMale NAME (or "NAME"). The first male entry and the female entry after it are
// the barbarians' and stay; every later one gets a new personality's name.

#include "personality/PersonalityName.h"
#include "platform/File.h"
#include "rewrite/RunMessages.h"
#include "rewrite/Scan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Where the first leader entry of each spelling stands: a key at a line start (after blanks
// and tabs), followed by a blank or a tab. -1 where there is none.
struct LeaderKeys {
  std::int64_t original = -1;     // CIV_PERSONALITY_MALE or CIV_PERSONALITY_FEMALE
  std::int64_t edition = -1;      // PersonalityMale or PersonalityFemale
  std::int64_t edition_male = -1; // PersonalityMale
};
// Reads civ from its start to its end. Adds to named every name a run gives that a leader
// entry of either spelling names ("PERSONALITY_" + the name, quoted or not): the personalities
// the game cannot load these leaders without.
LeaderKeys ReadLeaderKeys(platform::File& civ, PersonalityNames* named);

// What the rewrite refuses, and the position in civilisation.txt of the entry concerned (-1:
// none in particular).
struct LeaderRefusal {
  messages::Refusal why;
  std::int64_t position = -1;
};

// Draws the next personality and returns its name (without "PERSONALITY_").
using NewPersonality = std::function<std::string()>;

class LeaderRewrite {
public:
  // civ stands at its start; out receives the rewritten file.
  LeaderRewrite(platform::File& civ, platform::File& out, const LeaderKeys& keys)
      : civ_(civ), out_(out), keys_(keys) {}

  // Copies everything through the barbarians' male entry's key.
  std::optional<LeaderRefusal> CopyHead();
  // Rewrites every later entry, calling next for each, and copies the rest of the file.
  std::optional<LeaderRefusal> RewriteEntries(const NewPersonality& next);

private:
  bool Edition() const { return keys_.original < 0 && keys_.edition >= 0; }
  std::optional<LeaderRefusal> RewriteOriginal(const NewPersonality& next);
  std::optional<LeaderRefusal> RewriteOriginalEntry(const NewPersonality& next);
  std::optional<LeaderRefusal> RewriteEdition(const NewPersonality& next);
  bool RewriteEditionValue(Cursor& at, const std::string& name);

  platform::File& civ_;
  platform::File& out_;
  LeaderKeys keys_;
};
