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

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0)
      text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

std::string OnLine(std::int64_t line) {
  return line > 0 ? " (line " + std::to_string(line) + ")" : "";
}

} // namespace

std::string NotFound(const std::string& name) {
  return "File '" + name + "' not found";
}

std::string NothingChanged(const platform::FileError& error) {
  return Sentence(error) + "\n\n" + Unchanged + RightsHint(error);
}

std::string Refused(Refusal why, std::int64_t line) {
  std::string text;
  switch (why) {
  case Refusal::NoHeadAnchor:
    text = "civilisation.txt has no leader entry written as CIV_PERSONALITY_MALE, one blank and "
           "a quoted value. Quilmarch keeps the first such entry (the barbarians') and rewrites "
           "every one after it, so it cannot rewrite this civilisation data: its leaders would "
           "be left naming personalities that Quilmarch removes.";
    break;
  case Refusal::MaleBeforeAnchor:
    text = "In civilisation.txt the first CIV_PERSONALITY_MALE entry" + OnLine(line) +
           " does not have exactly one blank before its quoted value. Quilmarch would take a "
           "later leader for the barbarians and leave the leaders before it naming "
           "personalities that Quilmarch removes.";
    break;
  case Refusal::FemaleMissing:
    text = "In civilisation.txt the CIV_PERSONALITY_MALE entry" + OnLine(line) +
           " has no CIV_PERSONALITY_FEMALE entry after it before the next CIV_PERSONALITY_MALE "
           "entry. Quilmarch would leave that next leader naming a personality that Quilmarch "
           "removes.";
    break;
  case Refusal::UnquotedValue:
    text = "In civilisation.txt the leader entry" + OnLine(line) +
           " has no value in double quotes on its own line, as in CIV_PERSONALITY_MALE "
           "\"PERSONALITY_KAHN\".";
    break;
  case Refusal::NestedFirstRecord:
    text = "In personalities.txt the first personality holds blocks of its own (a \"{\" ... "
           "\"}\" inside it). Quilmarch keeps the first personality up to its first \"}\" and "
           "would cut it in half.";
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
  text += "\n\nOr run Quilmarch again: it makes all three files anew from what it finds, which "
          "brings them back in line.";
  return text + RightsHint(error);
}

std::string NotDurable(const std::string& name, const platform::FileError& error) {
  return Sentence(error) +
         "\n\nAll three files were replaced, but the system could not confirm that the new " +
         name +
         " is safely on disk. If the computer loses power soon, check the files or run "
         "Quilmarch again.";
}

std::string LeftBehind(const platform::FileError& error) {
  return "\n\nA temporary file could not be removed and may be deleted by hand: " + Sentence(error);
}

} // namespace messages
