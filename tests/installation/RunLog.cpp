#include "RunLog.h"

#include <algorithm>
#include <cctype>

namespace installation {

namespace {

bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "2027-01-02T19:53:07Z"
bool IsTime(std::string_view text) {
  const std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size())
    return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
      return false;
  }
  return true;
}

// "key=N", or "key=-" where dash may stand.
bool IsCount(std::string_view field, std::string_view key, bool dash) {
  if (!field.starts_with(key) || field.size() <= key.size() || field[key.size()] != '=')
    return false;
  const std::string_view value = field.substr(key.size() + 1);
  return Digits(value) || (dash && value == "-");
}

} // namespace

std::vector<LogLine> LogLines(std::string_view log) {
  std::vector<LogLine> lines;
  for (std::size_t end = log.find('\n'); end != std::string_view::npos; end = log.find('\n')) {
    LogLine fields;
    std::string_view line = log.substr(0, end);
    for (std::size_t tab = line.find('\t');; tab = line.find('\t')) {
      fields.emplace_back(line.substr(0, tab));
      if (tab == std::string_view::npos)
        break;
      line.remove_prefix(tab + 1);
    }
    lines.push_back(fields);
    log.remove_prefix(end + 1);
  }
  return lines;
}

std::string NotALogLine(const LogLine& line) {
  std::string text;
  for (const std::string& field : line)
    text += (text.empty() ? "" : "\\t") + field;
  const auto wrong = [&text](const std::string& what) { return what + ": '" + text + "'"; };
  if (line.size() != 7)
    return wrong("not seven fields");
  if (!IsTime(line[0]))
    return wrong("no time in UTC");
  if (line[1].empty())
    return wrong("no version");
  const bool restore = line[2] == "restore";
  if (!restore && line[2] != "run")
    return wrong("neither a run nor a restore");
  if (!IsCount(line[3], "seed", restore) || (restore && line[3] != "seed=-"))
    return wrong("no seed");
  if (!IsCount(line[4], "leaders", restore) || !IsCount(line[5], "personalities", restore) ||
      !IsCount(line[6], "files", false))
    return wrong("no counts");
  return "";
}

LogLine Logged(bool restore, const std::string& seed, const std::string& leaders,
               const std::string& personalities, int files) {
  const auto value = [](const std::string& text) { return text.empty() ? "-" : text; };
  return {restore ? "restore" : "run", "seed=" + value(seed), "leaders=" + value(leaders),
          "personalities=" + value(personalities), "files=" + std::to_string(files)};
}

std::vector<std::string> LogProblems(const Files& before, const Files& after,
                                     const std::optional<LogLine>& added) {
  const auto was = before.find(RunLogPath);
  const auto is = after.find(RunLogPath);
  const std::string old = was == before.end() ? "" : was->second;
  if (!added) {
    if ((was == before.end()) == (is == after.end()) && (is == after.end() || is->second == old))
      return {};
    return {std::string("the run log changed: ") + RunLogPath};
  }
  if (is == after.end())
    return {std::string("no run log: ") + RunLogPath};
  // The old log, its torn last line given a line end, then one line.
  const std::string kept = old.empty() || old.back() == '\n' ? old : old + "\n";
  if (!is->second.starts_with(kept))
    return {std::string("the run log lost what it held: ") + RunLogPath};
  const std::vector<LogLine> lines = LogLines(std::string_view(is->second).substr(kept.size()));
  if (lines.size() != 1 || !is->second.ends_with('\n'))
    return {"not one line added to the run log: '" + is->second.substr(kept.size()) + "'"};
  if (const std::string wrong = NotALogLine(lines[0]); !wrong.empty())
    return {"the run log's new line: " + wrong};
  const auto matches = [](const std::string& wanted, const std::string& field) {
    return wanted == "*" || wanted == field;
  };
  if (!std::equal(added->begin(), added->end(), lines[0].begin() + 2, matches))
    return {"the run log's new line is not " + (*added)[0] + " " + (*added)[1] + " " + (*added)[2] +
            " " + (*added)[3] + " " + (*added)[4]};
  return {};
}

Files WithLogLine(Files files, const LogLine& added) {
  std::string& log = files[RunLogPath];
  if (!log.empty() && log.back() != '\n')
    log += '\n';
  log += "2027-01-02T19:53:07Z\t0.0.0";
  for (const std::string& field : added)
    log += "\t" + field;
  log += '\n';
  return files;
}

Files WithoutRunLog(Files files) {
  files.erase(RunLogPath);
  return files;
}

} // namespace installation
