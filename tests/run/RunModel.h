#pragma once

// A whole-file model of the randomization run: what the three data files hold after a run,
// worked out with plain string searches on their whole contents instead of streaming. It draws
// its personalities from RandomSource seeded the same way, so for the same game and seed it
// must agree with the real run byte for byte. Kept free of the file layer and of the run's own
// code so that it can be wrong only in its own ways.

#include "personality/RandomSource.h"
#include "personality/TPerson.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace run_model {

// The contents of the three data files.
struct Game {
  std::string civilisation;
  std::string personalities;
  std::string descriptions; // gl_str.txt

  bool operator==(const Game&) const = default;
};

enum class Outcome {
  Completed,
  NoHeadAnchor,      // civilisation.txt has no CIV_PERSONALITY_MALE "
  MaleBeforeAnchor,  // a male key stands before that anchor
  FemaleMissing,     // a female search would pass over a male key
  UnquotedValue,     // a processed value is not quoted on its key's line
  NestedFirstRecord, // two "{" before the first "}" of personalities.txt
};

struct Result {
  Outcome outcome = Outcome::Completed;
  Game files;        // after the run: unchanged unless Completed
  int generated = 0; // personalities drawn, duplicates included
  int distinct = 0;  // blocks and description lines written
};

namespace detail {

constexpr std::string_view HeadAnchor = "CIV_PERSONALITY_MALE \"";
constexpr std::string_view Male = "CIV_PERSONALITY_MALE";
constexpr std::string_view Female = "CIV_PERSONALITY_FEMALE";
constexpr std::size_t None = std::string::npos;

// What the run makes of one civilisation.txt, as far as the leader entries go.
class Leaders {
public:
  Leaders(const std::string& civ, Result& result) : civ_(civ), result_(result) {}

  // From pos, just behind the head anchor. False with result_.outcome set when the run refuses.
  bool Rewrite(std::size_t pos, std::string& pers_blocks, std::string& gl_lines) {
    out_ = civ_.substr(0, pos);
    for (;;) {
      const std::size_t male = civ_.find(Male, pos);
      if (male == None)
        break;
      out_ += civ_.substr(pos, male + Male.size() - pos);
      pos = male + Male.size();
      if (!Entry(pos, pers_blocks, gl_lines))
        return false;
      const std::size_t female = civ_.find(Female, pos);
      const std::size_t next_male = civ_.find(Male, pos);
      if (next_male != None && (female == None || next_male < female))
        return Refuse(Outcome::FemaleMissing);
      if (female == None)
        break; // the last record has no female entry
      out_ += civ_.substr(pos, female + Female.size() - pos);
      pos = female + Female.size();
      if (!Entry(pos, pers_blocks, gl_lines))
        return false;
    }
    out_ += civ_.substr(pos);
    return true;
  }

  const std::string& Output() const { return out_; }

private:
  // pos: just behind a key; afterwards on the closing quote of its value.
  bool Entry(std::size_t& pos, std::string& pers_blocks, std::string& gl_lines) {
    auto person = std::make_unique<TPerson>();
    std::size_t open = pos;
    while (open < civ_.size() && (civ_[open] == ' ' || civ_[open] == '\t'))
      ++open;
    if (open == civ_.size() || civ_[open] != '"')
      return Refuse(Outcome::UnquotedValue);
    const std::size_t close = civ_.find_first_of("\"\r\n", open + 1);
    if (close == None || civ_[close] != '"')
      return Refuse(Outcome::UnquotedValue);
    const std::string name = person->GetName();
    out_ += " \"PERSONALITY_" + name;
    pos = close;
    bool seen = false;
    for (const auto& earlier : people_)
      seen = seen || TPerson::SameTraits(*earlier, *person);
    if (!seen) {
      pers_blocks += person->GetPersonalityText();
      gl_lines += "\r\nPERSONALITY_" + name + "_DESCRIPTION \"" + person->GetDescription() + "\"";
      ++result_.distinct;
    }
    people_.push_back(std::move(person));
    ++result_.generated;
    return true;
  }

  bool Refuse(Outcome why) {
    result_.outcome = why;
    return false;
  }

  const std::string& civ_;
  Result& result_;
  std::string out_;
  std::vector<std::unique_ptr<TPerson>> people_;
};

// gl_str.txt behind the anchor: every stretch from "PERSONALITY_" through the next LF goes.
inline std::string WithoutOldDescriptions(std::string_view tail) {
  std::string kept;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t old = tail.find("PERSONALITY_", pos);
    if (old == None) {
      kept += tail.substr(pos);
      return kept;
    }
    kept += tail.substr(pos, old - pos);
    const std::size_t line_end = tail.find('\n', old);
    if (line_end == None)
      return kept;
    pos = line_end + 1;
  }
}

} // namespace detail

inline Result Model(const Game& old, std::uint32_t seed) {
  RandomSource::Seed(seed);
  Result result;
  result.files = old;
  auto refuse = [&result](Outcome why) {
    result.outcome = why;
    return result;
  };

  // The order in which the run meets the cases it refuses: the head of civilisation.txt, the
  // head of personalities.txt, then the leader entries one after another.
  const std::size_t anchor = old.civilisation.find(detail::HeadAnchor);
  if (anchor == detail::None)
    return refuse(Outcome::NoHeadAnchor);
  if (old.civilisation.find(detail::Male) < anchor)
    return refuse(Outcome::MaleBeforeAnchor);
  const std::size_t head_end = old.personalities.find('}');
  if (head_end != detail::None) {
    const std::string_view head = std::string_view(old.personalities).substr(0, head_end);
    if (std::count(head.begin(), head.end(), '{') > 1)
      return refuse(Outcome::NestedFirstRecord);
  }
  std::string blocks, lines;
  detail::Leaders leaders(old.civilisation, result);
  if (!leaders.Rewrite(anchor + detail::HeadAnchor.size(), blocks, lines)) {
    result.files = old;
    return result;
  }

  Game& now = result.files;
  now.civilisation = leaders.Output();
  now.personalities =
      (head_end == detail::None ? old.personalities : old.personalities.substr(0, head_end + 1)) +
      blocks;
  const std::size_t gl_anchor = old.descriptions.find("Murderer\"");
  if (gl_anchor == detail::None) {
    now.descriptions = old.descriptions + lines;
  } else {
    const std::size_t tail = gl_anchor + 9;
    now.descriptions =
        old.descriptions.substr(0, tail) + lines +
        detail::WithoutOldDescriptions(std::string_view(old.descriptions).substr(tail));
  }
  return result;
}

} // namespace run_model
