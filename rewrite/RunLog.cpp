#include "rewrite/RunLog.h"

#include "platform/File.h"
#include "platform/Path.h"
#include "rewrite/Backup.h"
#include "rewrite/Copy.h"
#include "rewrite/TempFile.h"

#include <memory>

namespace {

using platform::FileError;

std::string Counted(const char* key, const std::optional<int>& count) {
  return std::string(key) + "=" + (count ? std::to_string(*count) : "-");
}

// The log's last byte is a line end, or the log is empty; false also when it cannot be read,
// which the copy into the new log then reports.
bool EndsWithLineEnd(const std::string& path) {
  FileError error;
  platform::FileHandle log = platform::FileOpen(path, 0, &error);
  if (!log || log->Seek(-1, 2) < 0)
    return true;
  char last = '\n';
  return log->Read(&last, 1) != 1 || last == '\n';
}

} // namespace

std::string RunLogLine::Text() const {
  char time[32] = "";
  if (const std::tm* utc = std::gmtime(&when))
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", utc);
  std::string text = std::string(time) + "\t" + version + "\t" + (restore ? "restore" : "run");
  text += "\tseed=" + (seed ? std::to_string(*seed) : std::string("-"));
  text += "\t" + Counted("leaders", leaders) + "\t" + Counted("personalities", personalities);
  text += "\tfiles=" + std::to_string(files) + "\n";
  return text;
}

std::string AppendToRunLog(const RunLogLine& line) {
  const std::string log = platform::JoinPath({BackupFolderName, "runs.log"});
  const auto failed = [&log](const FileError& error) {
    return "Quilmarch: the run log '" + log + "' could not be written (" + error.Describe() +
           "); the game's files are as the run left them.";
  };
  FileError error;
  std::unique_ptr<TempFile> temp =
      TempFile::Create(TempPathIn(BackupFolderName, "runs.log"), log, &error);
  if (!temp)
    return failed(error);
  std::string added = line.Text();
  if (platform::FileExists(log)) {
    if (!CopyInto(log, temp->Stream(), &error))
      return failed(error);
    if (!EndsWithLineEnd(log))
      added.insert(0, "\n");
  }
  temp->Stream().Write(added);
  // The game folder's owner's, as the backup's other files: root runs there as the owner.
  if (!temp->Finish(&error) || !temp->Keep(&error) ||
      !platform::SyncFolder(BackupFolderName, &error))
    return failed(error);
  return "";
}
