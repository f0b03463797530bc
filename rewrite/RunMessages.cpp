#include "rewrite/RunMessages.h"

#include "platform/System.h"

#include <algorithm>

namespace messages {
namespace {

using platform::Cause;

const char* const Unchanged = "Nothing was changed: the game's files are as they were.";

bool OnWindows() {
  return platform::ThisSystem == platform::System::Windows;
}

// What the player can do about a failure of the system, by its cause.
std::string Advice(const platform::FileError& error) {
  const std::string file = "'" + (error.held.empty() ? error.path : error.held) + "'";
  switch (error.cause) {
  case Cause::Held:
    return "\n\nAnother program holds " + file +
           " open. Quit the game, or close the program that holds it, then press Yes again.";
  case Cause::ReadOnly:
    return OnWindows() ? "\n\n" + file +
                             " is marked read-only. Clear its read-only attribute (in Explorer: "
                             "Properties, Read-only), then press Yes again."
                       : "\n\n" + file +
                             " is read-only for you. Give it write permission (chmod u+w), then "
                             "press Yes again.";
  case Cause::NoRights:
    if (OnWindows())
      return "\n\nThe game folder may be protected against changes. Move the game folder out of "
             "a protected location such as Program Files, or run Quilmarch with the rights "
             "needed to change it.";
    // Reading a file or listing a folder that another user keeps to himself.
    if (error.operation == platform::FileOp::Open)
      return "\n\n" + file +
             " belongs to another user, who does not let you read it. Run Quilmarch as its "
             "owner, or copy the game folder to a place of your own and run Quilmarch there.";
    return "\n\nThe folder belongs to another user. Run Quilmarch as its owner, or copy the "
           "game folder to a place where you may write and run Quilmarch there.";
  case Cause::ReadOnlyMedium:
    return "\n\nThe game folder is on a disk that cannot be written, such as a CD. Copy the game "
           "folder to a disk that can be written, and run Quilmarch there.";
  case Cause::DiskFull:
    return "\n\nThe disk is full. Free some space, then press Yes again.";
  case Cause::NotAFile:
    return "\n\nQuilmarch reads only files, and never waits on anything else. Put the game's "
           "own file in place of " +
           file + ", then press Yes again.";
  case Cause::LeadsOut:
    return "\n\nA link on the way to " + file +
           " was changed while Quilmarch ran, and leads out of the game folder now. Put the "
           "game's own files back in its place, then press Yes again.";
  case Cause::Other:
  case Cause::NotFound:
  case Cause::Unsupported:
    break;
  }
  return "";
}

std::string Sentence(const platform::FileError& error) {
  return error.Describe() + ".";
}

// Where the player takes a missing or damaged file from: the copy the backup kept, where there
// is one.
std::string RestoreFrom(const std::string& kept_copy) {
  return kept_copy.empty() ? "from the game's CD, or reinstall the game"
                           : "from its copy, '" + kept_copy + "', or from the game's CD";
}

// How the player puts back a damaged file.
std::string Restore(const Found& found) {
  if (found.file.empty())
    return "";
  return "\n\nRestore '" + found.file + "' " + RestoreFrom(found.kept_copy) +
         ", then press Yes again.";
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

std::string WhereToFind(const std::string& folder, bool in_game_folder, const std::string& path,
                        const std::string& kept_copy) {
  if (!in_game_folder)
    return "\n\nQuilmarch was started in '" + folder +
           "', which holds no ctp2_data folder. Start Quilmarch in the Call To Power II "
           "folder, the one that holds ctp2_data.";
  return "\n\n'" + path + "' is missing from the game folder. Restore it " +
         RestoreFrom(kept_copy) + (kept_copy.empty() ? "." : ", then press Yes again.");
}

std::string NothingChanged(const platform::FileError& error) {
  return Sentence(error) + "\n\n" + Unchanged + Advice(error);
}

std::string ForTheCommandLine(std::string box) {
  const std::string yes = "press Yes again", start = "run Quilmarch again";
  for (std::size_t at = box.find(yes); at != std::string::npos; at = box.find(yes, at))
    box.replace(at, yes.size(), start);
  return box;
}

std::string Listed(const std::vector<std::string>& names) {
  // Five at most: a box of many lines would stand beyond the bottom of a small screen.
  constexpr std::size_t Shown = 5;
  const std::size_t shown = names.size() > Shown ? Shown : names.size();
  const std::size_t more = names.size() - shown;
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0)
      text += i + 1 == shown && more == 0 ? " and " : ", ";
    text += names[i];
  }
  if (more > 0)
    text += " and " + std::to_string(more) + " more";
  return text;
}

namespace {

// The names of the files and folders of found with cause, quoted, five at most.
std::string Named(const std::vector<InTheWay>& found, Blocking cause) {
  std::vector<std::string> names;
  for (const InTheWay& entry : found) {
    if (entry.cause == cause)
      names.push_back("'" + entry.path + "'");
  }
  return Listed(names);
}

// "files", "folders" or "files and folders", as found with cause has them; whether there is
// more than one.
std::string Kinds(const std::vector<InTheWay>& found, Blocking cause, bool* several) {
  int files = 0;
  int folders = 0;
  for (const InTheWay& entry : found) {
    if (entry.cause == cause)
      ++(entry.folder ? folders : files);
  }
  *several = files + folders > 1;
  if (files > 0 && folders > 0)
    return "files and folders";
  if (folders > 0)
    return *several ? "folders" : "folder";
  return *several ? "files" : "file";
}

// The users who own the files and folders of found with cause, joined.
std::string Owners(const std::vector<InTheWay>& found, Blocking cause = Blocking::AnotherUsers) {
  std::vector<std::string> owners;
  for (const InTheWay& entry : found) {
    if (entry.cause == cause &&
        std::find(owners.begin(), owners.end(), entry.owner) == owners.end())
      owners.push_back(entry.owner);
  }
  return Listed(owners);
}

bool Any(const std::vector<InTheWay>& found, Blocking cause) {
  return std::any_of(found.begin(), found.end(),
                     [cause](const InTheWay& entry) { return entry.cause == cause; });
}

// What the player reads about the files and folders of found with cause, and the fix.
std::string InTheWayBecause(const std::vector<InTheWay>& found, Blocking cause,
                            const GameFolder& game) {
  bool several = false;
  const std::string kinds = Kinds(found, cause, &several);
  const std::string these = (several ? "These " : "This ") + kinds + " ";
  const std::string named = Named(found, cause);
  const std::string folder = "'" + game.path + "'";
  switch (cause) {
  case Blocking::MarkedReadOnly:
    return these + (several ? "are" : "is") + " marked read-only, as on a copy from a CD: " +
           named +
           ". Clear the read-only attribute of the game folder and everything in it: in "
           "Explorer, open the Properties of the game folder " +
           folder +
           ", uncheck Read-only and apply the change to all folders and files in it; or run "
           "attrib -r /s /d in the game folder. Then press Yes again.";
  case Blocking::NotWritable:
    return these + (several ? "are" : "is") +
           " read-only for you, as on a copy from a CD: " + named +
           ". Give yourself write permission to the game folder and everything in it (chmod -R "
           "u+w " +
           folder + "), then press Yes again.";
  case Blocking::AnotherUsers: {
    const bool one_owner = Owners(found).find(" and ") == std::string::npos &&
                           Owners(found).find(", ") == std::string::npos;
    const std::string whose = one_owner ? "another user, " + Owners(found) + ","
                                        : "other users (" + Owners(found) + "),";
    std::string text = these + (several ? "belong" : "belongs") + " to " + whose +
                       " who " + (one_owner ? "does" : "do") +
                       " not let you change " + (several ? "them: " : "it: ") + named + ". ";
    if (!game.ours)
      return text + "The game folder itself belongs to " + game.owner + ": run Quilmarch as " +
             game.owner +
             ", or copy the game folder to a place of your own and run Quilmarch there.";
    return text + "Give " + (several ? "them" : "it") +
           " to the game folder's owner (sudo chown -R " + game.owner + " " + folder +
           "), then press Yes again.";
  }
  case Blocking::ReadOnlyDisk:
    return these + (several ? "are" : "is") + " on a disk that cannot be written, such as a CD: " +
           named +
           ". Copy the game folder to a disk that can be written, and run Quilmarch there.";
  case Blocking::RootsOnly:
    return these + (several ? "belong" : "belongs") + " to " + Owners(found, cause) +
           ", and the game folder to root: " + named +
           "; as root, Quilmarch only changes files that belong to the owner of the game "
           "folder. Run Quilmarch as " +
           Owners(found, cause) + ", or give " + (several ? "them" : "it") +
           " to root (sudo chown -R root " + folder + "), then press Yes again.";
  case Blocking::LeadsOut: {
    std::vector<std::string> links;
    for (const InTheWay& entry : found) {
      if (entry.cause == cause)
        links.push_back("'" + entry.path + "' to '" + entry.target + "'");
    }
    return std::string(several ? "These links lead" : "This link leads") +
           " out of the game folder: " + Listed(links) +
           "; as root, Quilmarch changes nothing outside the game folder. Copy what " +
           (several ? "they lead" : "it leads") + " to into the game folder in " +
           (several ? "their places" : "its place") +
           ", or run Quilmarch as the user who may change it, then press Yes again.";
  }
  }
  return "";
}

// The first line of the box, about the first of found.
std::string FirstLine(const InTheWay& first) {
  switch (first.cause) {
  case Blocking::RootsOnly:
    return "'" + first.path + "' belongs to " + first.owner + ", and the game folder to root.";
  case Blocking::LeadsOut:
    return "'" + first.path + "' is a link to '" + first.target + "', outside the game folder.";
  default:
    return "Could not " + std::string(first.folder ? "write in '" : "write '") + first.path +
           "': " + first.reason + ".";
  }
}

} // namespace

std::string InTheWayBox(const std::vector<InTheWay>& found, const GameFolder& game_folder) {
  std::string text = FirstLine(found.front()) + "\n\n" + Unchanged;
  for (Blocking cause : {Blocking::MarkedReadOnly, Blocking::NotWritable, Blocking::AnotherUsers,
                         Blocking::ReadOnlyDisk, Blocking::RootsOnly, Blocking::LeadsOut}) {
    if (Any(found, cause))
      text += "\n\n" + InTheWayBecause(found, cause, game_folder);
  }
  return text;
}

std::string Refused(Refusal why, const Found& found) {
  const std::string line = OnLine(found.line);
  std::string text;
  std::string advice = Restore(found);
  switch (why) {
  case Refusal::NoHeadAnchor:
    text = "civilisation.txt has no leader entry that Quilmarch can read: the file is empty or "
           "damaged. Quilmarch keeps the first leader (the barbarians') as it is and gives every "
           "leader after it a new personality, so it needs to find them.";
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
    advice = "\n\nMove the folder '" + found.scenario +
             "' out of Scenarios, or copy the game's original civilisation.txt (from " +
             (found.kept_copy.empty() ? "" : "'" + found.kept_copy + "', or from ") +
             "the game's CD) into '" + found.file + "', then press Yes again.";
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
  case Refusal::NoRecord:
    text = "personalities.txt holds no personality: no name followed by braces that close. The "
           "barbarians' personality must stay first in it, and the leaders name the game's own "
           "personalities, so Quilmarch cannot rewrite it.";
    break;
  case Refusal::ScenarioMissingStrategies:
    text = "The scenario folder '" + found.where +
           "' plays with the game's personalities.txt but has a strategies.txt of its own, "
           "which does not define " +
           Listed(found.missing) +
           ". The personalities Quilmarch writes would name them, and the scenario would stop "
           "loading.";
    advice = "\n\nMove the folder '" + found.scenario +
             "' out of Scenarios, or restore its strategies.txt from where the scenario came "
             "from, then press Yes again.";
    break;
  }
  return text + "\n\n" + Unchanged + advice;
}

std::string PutBack(const platform::FileError& error, bool not_durable) {
  std::string text = Sentence(error) +
                     "\n\nThe files already replaced were put back: the game's files are as they "
                     "were.";
  if (not_durable)
    text += " The system could not confirm that they are safely on disk; if the computer loses "
            "power soon, run Quilmarch again.";
  return text + Advice(error);
}

std::string PutBackFailed(const platform::FileError& error, const platform::FileError& trouble,
                          const std::vector<std::string>& replaced,
                          const std::vector<std::string>& not_replaced,
                          const std::vector<std::string>& kept_old,
                          const std::vector<std::string>& kept_new) {
  std::string text = Sentence(error) +
                     " Putting back the files already replaced failed too: " + Sentence(trouble) +
                     "\n\n" + Listed(replaced) + (replaced.size() == 1 ? " has" : " have") +
                     " the new version; " + Listed(not_replaced) +
                     (not_replaced.size() == 1 ? " has" : " have") +
                     " the old one, so the game's files no longer match each other.";
  text += "\n\nRun Quilmarch again: it makes every file anew from what it finds, which brings "
          "them back in line.";
  if (!kept_old.empty() || !kept_new.empty())
    text += " Until then every version is kept: every file whose name begins with ~ under "
            "ctp2_data and Scenarios. A name beginning with ~old- holds the old version of the "
            "file of the same name, another beginning with ~ the new version.";
  return text + Advice(error);
}

std::string NotDurable(const platform::FileError& error) {
  return Sentence(error) +
         "\n\nEvery file was replaced, but the system could not confirm that the new files are "
         "safely on disk. If the computer loses power soon, check the files or run Quilmarch "
         "again.";
}

std::string Completed() {
  return "Every file was replaced with its new version.";
}

std::string AlreadyRunning() {
  return "Quilmarch is already changing this game's files, in another window. " +
         std::string(Unchanged) + "\n\nWait until it is done, then press Yes again.";
}

std::string InBackupFolder() {
  return "Quilmarch was started in its backup folder, quilmarch-backup, which keeps the game's "
         "original files. Quilmarch never changes them.\n\nStart Quilmarch in the Call To "
         "Power II folder, the one that holds ctp2_data and quilmarch-backup.";
}

std::string BackupInTheWay(const std::string& path, bool wanted_folder) {
  const std::string what =
      wanted_folder
          ? "'" + path +
                "' is not a folder. Quilmarch keeps the original files of the game in a folder "
                "of that name."
          : "'" + path +
                "' is not a file. Quilmarch keeps the original of a game's file there, and "
                "nothing else may stand in its place.";
  return "Could not keep the original files in quilmarch-backup: " + what + "\n\n" + Unchanged +
         "\n\nMove it out of the way (rename it), then press Yes again.";
}

std::string NotTheOwner(const platform::OwnerChangeFailure& failure) {
  return "Quilmarch runs as root, and the game folder belongs to " + failure.owner +
         ". Quilmarch changes the game's files only as " + failure.owner +
         " could, but could not take on that user's rights (" + failure.step + ": " +
         failure.reason + "). " + Unchanged + "\n\nRun Quilmarch as " + failure.owner +
         ", without sudo.";
}

std::string NotRoots(const platform::NotRootsEntry& entry) {
  return "'" + entry.path + "' belongs to " + entry.owner +
         ", and the game folder to root: as root, Quilmarch only changes files that belong to "
         "the owner of the game folder. " +
         Unchanged + "\n\nRun Quilmarch as " + entry.owner + ", or give '" + entry.path +
         "' to root (chown root), then press Yes again.";
}

std::string LeadsOut(const platform::LinkOut& out) {
  return "'" + out.link + "' is a link to '" + out.target +
         "', outside the game folder: as root, Quilmarch changes nothing outside the game "
         "folder. " +
         Unchanged +
         "\n\nCopy what it leads to into the game folder in its place, or run "
         "Quilmarch as the user who may change it, then press Yes again.";
}

std::string NoBackup(const std::string& folder) {
  return "There is no quilmarch-backup folder in '" + folder +
         "': Quilmarch has not changed this game's files, so there is nothing to put back.\n\n"
         "Start Quilmarch in the Call To Power II folder, the one that holds ctp2_data and "
         "quilmarch-backup.";
}

std::string NothingToPutBack(const std::vector<std::string>& missing) {
  if (missing.empty())
    return "Nothing to put back: the game's files are its originals, as quilmarch-backup keeps "
           "them.";
  return "Nothing to put back: quilmarch-backup has no copy of " + Listed(missing) +
         ", which Quilmarch changed. " + Unchanged + "\n\nRestore " +
         (missing.size() == 1 ? "it" : "them") + " from the game's CD, or reinstall the game.";
}

std::string RestoreWouldNotLoad(const std::string& path, const std::string& copy) {
  return "quilmarch-backup has no copy of '" + path + "' ('" + copy +
         "' is missing), which Quilmarch changed. Putting back the other files without it would "
         "leave a game that does not load. " +
         Unchanged + "\n\nRestore '" + path +
         "' from the game's CD, or reinstall the game, then put back the others.";
}

std::string PutBackFromBackup(const std::vector<std::string>& put_back) {
  return "Put back " + Listed(put_back) + " from quilmarch-backup: the game has its original " +
         (put_back.size() == 1 ? "file" : "files") + " again.";
}

std::string LeftBehind(const platform::FileError& error) {
  return "\n\nA temporary file could not be removed and may be deleted by hand: " + Sentence(error);
}

} // namespace messages
