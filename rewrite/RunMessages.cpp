#include "rewrite/RunMessages.h"

namespace messages {
namespace {

const char* const Unchanged = "Nothing was changed: the game's files are as they were.";

// The system refused for lack of rights: say what the player can do about it.
std::string RightsHint(const platform::FileError& error) {
  if (!error.AccessDenied())
    return "";
  return "\n\nThe game folder may be protected against changes. Move the game folder out of a "
         "protected location such as Program Files, or run Quilmarch with the rights needed "
         "to change it.";
}

std::string Sentence(const platform::FileError& error) {
  return error.Describe() + ".";
}

// "a, b and c". Past five names the rest are only counted ("a, b, c, d, e and 7 more"): a box
// that named thirty files would reach past the bottom of a small screen, OK button and all.
std::string Listed(const std::vector<std::string>& names) {
  constexpr std::size_t Named = 5;
  const std::size_t shown = names.size() > Named ? Named : names.size();
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0)
      text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  if (shown < names.size())
    text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

std::string OnLine(std::int64_t line) {
  return line > 0 ? " (line " + std::to_string(line) + ")" : "";
}

// What stands on the line of the case, set apart, when it is known.
std::string Reads(const Found& found) {
  if (found.line <= 0)
    return " ";
  return " Line " + std::to_string(found.line) + " reads:\n\n    " + found.text + "\n\n";
}

} // namespace

std::string NotFound(const std::string& name) {
  return "File '" + name + "' not found";
}

std::string NothingChanged(const platform::FileError& error) {
  return Sentence(error) + "\n\n" + Unchanged + RightsHint(error);
}

std::string Refused(Refusal why, const Found& found) {
  const std::string line = OnLine(found.line);
  std::string text;
  switch (why) {
  case Refusal::NoHeadAnchor:
    text = "civilisation.txt has no leader entry written as CIV_PERSONALITY_MALE, one blank and "
           "a quoted value, nor as PersonalityMale and a value. Quilmarch keeps the first such "
           "entry (the barbarians') and rewrites every one after it, so it cannot rewrite this "
           "civilisation data: its leaders would be left naming personalities that Quilmarch "
           "removes.";
    break;
  case Refusal::MaleBeforeAnchor:
    text = "In civilisation.txt the first CIV_PERSONALITY_MALE" + line +
           " is not an entry written as CIV_PERSONALITY_MALE, one blank and a quoted value." +
           Reads(found) +
           "Quilmarch would take a later leader for the barbarians and leave the leaders before "
           "it naming personalities that Quilmarch removes.";
    break;
  case Refusal::FemaleMissing:
    text = "In civilisation.txt the male leader entry" + line +
           " has no female leader entry after it before the next male leader entry." +
           Reads(found) +
           "Quilmarch would leave that next leader naming a personality that Quilmarch removes.";
    break;
  case Refusal::UnquotedValue:
    text = "In civilisation.txt the leader entry" + line +
           " has no value in double quotes right after its key." + Reads(found) +
           "Only blanks or tabs may stand between the key and the opening quote, and both "
           "quotes must be on the key's own line, as in CIV_PERSONALITY_MALE "
           "\"PERSONALITY_KAHN\".";
    break;
  case Refusal::MissingValue:
    text = "In civilisation.txt the leader entry" + line + " has no value after its key." +
           Reads(found) +
           "Each PersonalityMale and PersonalityFemale needs a personality's name on its own "
           "line, as in PersonalityMale PERSONALITY_KAHN or PersonalityMale "
           "\"PERSONALITY_KAHN\".";
    break;
  case Refusal::BothSpellings:
    text = "civilisation.txt has leader entries written as CIV_PERSONALITY_MALE and others "
           "written as PersonalityMale" +
           line + "." + Reads(found) +
           "Quilmarch rewrites civilisation data of one kind only and cannot tell which of the "
           "two the game is meant to read.";
    break;
  case Refusal::UnclosedRecord:
    text = "In personalities.txt the record" + line +
           " never ends: its braces do not close before the end of the file." + Reads(found) +
           "Quilmarch cannot tell where the personalities after it begin.";
    break;
  case Refusal::ScenarioWithoutCivilisation:
    text = "The scenario folder '" + found.where +
           "' has a personalities.txt of its own but no civilisation.txt. It plays with the "
           "game's civilisation.txt, whose leaders Quilmarch would give personalities that the "
           "scenario's personalities.txt does not have.";
    break;
  case Refusal::MissingStrategies:
    text = found.missing.empty()
               ? "The personalities in personalities.txt carry strategy blocks, but '" +
                     found.where +
                     "' is missing. Quilmarch writes strategy blocks that name only strategies "
                     "defined there."
               : "'" + found.where + "' does not define " + Listed(found.missing) +
                     ". The personalities Quilmarch writes would name " +
                     (found.missing.size() == 1 ? "it" : "them") +
                     ", and the game stops loading at a strategy it does not know.";
    break;
  case Refusal::ScenarioMissingStrategies:
    text = "The scenario folder '" + found.where +
           "' plays with the game's personalities.txt but has a strategies.txt of its own, "
           "which does not define " +
           Listed(found.missing) +
           ". The personalities Quilmarch writes would name them, and the scenario would stop "
           "loading.";
    break;
  }
  return text + "\n\n" + Unchanged;
}

std::string ReplacedPart(const std::vector<std::string>& replaced,
                         const std::vector<std::string>& not_replaced,
                         const std::vector<std::string>& kept_temps,
                         const platform::FileError& error) {
  std::string text = Sentence(error) + "\n\n" + Listed(replaced) +
                     (replaced.size() == 1 ? " was" : " were") +
                     " replaced with the new version; " + Listed(not_replaced) +
                     (not_replaced.size() == 1 ? " was" : " were") +
                     " not, so the game's files no longer match each other.";
  if (!kept_temps.empty()) {
    text += "\n\nThe new version" + std::string(kept_temps.size() == 1 ? " is" : "s are") +
            " kept beside the old as " + Listed(kept_temps) +
            ". To finish by hand, replace each file with the one of the same name with \"~\" in "
            "front (delete the old file, then remove the \"~\" from the new one's name).";
  }
  text += "\n\nOr run Quilmarch again: it makes every file anew from what it finds, which brings "
          "them back in line.";
  return text + RightsHint(error);
}

std::string NotDurable(const platform::FileError& error) {
  return Sentence(error) +
         "\n\nEvery file was replaced, but the system could not confirm that the new files are "
         "safely on disk. If the computer loses power soon, check the files or run Quilmarch "
         "again.";
}

std::string LeftBehind(const platform::FileError& error) {
  return "\n\nA temporary file could not be removed and may be deleted by hand: " + Sentence(error);
}

} // namespace messages
