#pragma once

// Everything the run tells the player, in one place so that the window, the tests and the
// texts agree. Every failure after the existence tests ends in one error box under
// ErrorCaption; its text says what failed and what became of the game's files.

#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/Rights.h"
#include "rewrite/InTheWay.h"

#include <cstdint>
#include <string>
#include <vector>

namespace messages {

inline constexpr const char* ErrorCaption = "Error";

// "File 'civilisation.txt' not found": the game's own wording, kept to the byte.
std::string NotFound(const std::string& name);

// What the error box of a missing main file adds below that line. Started outside a game
// folder (no ctp2_data in folder, the working folder): where it was started, and where to
// start it. Inside one: the missing file's path, and where to restore it from: the copy kept
// in the backup (kept_copy, its path) where there is one, else the game's CD.
std::string WhereToFind(const std::string& folder, bool in_game_folder, const std::string& path,
                        const std::string& kept_copy);

// A file operation failed before anything was replaced.
std::string NothingChanged(const platform::FileError& error);

// A box's text as the command line says it (quilmarch --yes): what the window's boxes ask of
// another Yes, the command line asks of another start.
std::string ForTheCommandLine(std::string box);

// Data the run refuses to rewrite, since the result would leave a leader, a scenario or a
// language of the game naming something that is not there, or lose what the game holds.
enum class Refusal {
  NoHeadAnchor,     // civilisation.txt: no leader entry to take for the barbarians'
  MaleBeforeAnchor, // civilisation.txt: the first male entry is not CIV_PERSONALITY_MALE "..."
  FemaleMissing,    // civilisation.txt: a male entry, then the next male entry, no female between
  UnquotedValue,    // civilisation.txt: a value not in double quotes on its key's line
  MissingValue,     // civilisation.txt, the edition's keys: no value on the key's line
  BothSpellings,    // civilisation.txt: CIV_PERSONALITY_MALE and PersonalityMale entries both
  UnclosedRecord,   // personalities.txt: a record whose braces never close
  ScenarioWithoutCivilisation, // a scenario with personalities.txt but no civilisation.txt
  MissingStrategies,           // strategies.txt lacks strategies the new records would name
  ScenarioMissingStrategies,   // a scenario's own strategies.txt lacks them
  NoRecord,                    // personalities.txt: empty, or no record that closes
};

// What was found where the run refuses: as much as the case has.
struct Found {
  std::int64_t line = 0;            // in its file, 1 for the first; 0 when not known
  std::string text;                 // what stands on that line
  std::string where;                // the scenario folder or file concerned
  std::vector<std::string> missing; // the strategies lacking
  std::string file;      // the damaged file, to be restored (a scenario: where its civilisation
                         // data belongs)
  std::string kept_copy; // the copy in the backup, where there is one (of a folder: that folder)
  std::string scenario;  // the refused scenario's folder in Scenarios
};
std::string Refused(Refusal why, const Found& found = {});

// A replace failed after others had succeeded, and the files already replaced were put back.
// not_durable: the system could not confirm that the renames that put them back are on disk.
std::string PutBack(const platform::FileError& error, bool not_durable);

// A replace failed, and so did putting back the files already replaced (trouble): new files
// (replaced) and old ones (not_replaced) stand side by side. Of each file that is new, the old
// version is kept under its "~old-" name (kept_old); of each that is old, the new version
// under its "~" name (kept_new).
std::string PutBackFailed(const platform::FileError& error, const platform::FileError& trouble,
                          const std::vector<std::string>& replaced,
                          const std::vector<std::string>& not_replaced,
                          const std::vector<std::string>& kept_old,
                          const std::vector<std::string>& kept_new);

// Everything was replaced, but the system could not confirm that the renames are on disk.
std::string NotDurable(const platform::FileError& error);

// Every file was replaced; the box exists for what LeftBehind appends.
std::string Completed();

// Appended when a temporary file that should have gone could not be removed.
std::string LeftBehind(const platform::FileError& error);

// Another copy of the program is changing this game's files.
std::string AlreadyRunning();

// The program was started in its backup folder.
std::string InBackupFolder();

// Something other than a folder (wanted_folder) or a copy stands at path in the backup.
std::string BackupInTheWay(const std::string& path, bool wanted_folder);

// Started by root on another user's game folder, the program could not become that user.
std::string NotTheOwner(const platform::OwnerChangeFailure& failure);

// A run with root's rights met what another user owns, on the way to or in the game's files.
std::string NotRoots(const platform::NotRootsEntry& entry);

// A run with root's rights met a link that leads out of the game folder.
std::string LeadsOut(const platform::LinkOut& out);

// Files and folders that a run would write but may not (at least one), found before anything
// changed: the first one's failure, then by cause which they are (five, and how many more) and
// the one fix for all of them, which names the game folder.
struct GameFolder {
  std::string path;
  std::string owner;
  bool ours = true;
};
std::string InTheWayBox(const std::vector<InTheWay>& found, const GameFolder& game_folder);

// What putting back the originals from the backup tells the player. The question the window
// asks first.
inline constexpr const char* RestoreQuestion =
    "Put back the game's original files from quilmarch-backup?";
// There is no backup in folder, the game folder.
std::string NoBackup(const std::string& folder);
// No file of the game was changed by a run, or none of those that were has a copy (missing,
// their paths).
std::string NothingToPutBack(const std::vector<std::string>& missing);
// Putting back the others would leave the game unloadable: the backup has no copy of path,
// which a run changed, and the other files depend on it.
std::string RestoreWouldNotLoad(const std::string& path, const std::string& copy);
// Every file of put_back holds its original again.
std::string PutBackFromBackup(const std::vector<std::string>& put_back);

// Names, joined with commas and "and"; of more than five, five and "and N more".
std::string Listed(const std::vector<std::string>& names);

} // namespace messages
