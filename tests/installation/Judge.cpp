#include "Judge.h"

#include "GameView.h"
#include "Model.h"
#include "RunLog.h"

#include <algorithm>
#include <set>
#include <utility>

namespace installation {

// The run log is judged on its own: its lines hold times no model knows.
std::vector<std::string> NotRewrittenWithSeed(const Files& logged_before, const Files& logged_after,
                                              std::uint32_t first, std::uint32_t last,
                                              std::uint32_t* seed) {
  const Files before = WithoutRunLog(logged_before), after = WithoutRunLog(logged_after);
  if (first > last)
    return {"the seed range " + std::to_string(first) + " to " + std::to_string(last) +
            " is empty"};
  // The seed that comes closest: the fewest files differ, the first difference furthest in.
  std::string nearest;
  std::pair<std::size_t, long long> nearest_rank{0, 0};
  for (std::uint32_t s = first;; ++s) {
    const Result result = Model(before, s);
    if (result.outcome != Outcome::Completed)
      return {std::string("no run can have rewritten the files: the run refuses them (") +
              Describe(result.outcome) + (result.subject.empty() ? "" : ", " + result.subject) +
              ")"};
    const std::string difference = FirstDifference(after, result.files);
    if (difference.empty()) {
      if (seed)
        *seed = s;
      return LogProblems(logged_before, logged_after,
                         Logged(false, std::to_string(s), std::to_string(result.generated),
                                std::to_string(result.distinct),
                                static_cast<int>(result.written.size())));
    }
    std::size_t differing = after.size() + result.files.size();
    for (const auto& [path, bytes] : after) {
      const auto made = result.files.find(path);
      differing -= made != result.files.end() && made->second == bytes ? 2 : 0;
    }
    const std::size_t at = difference.find("at byte ");
    const long long offset = at == std::string::npos ? 0 : std::stoll(difference.substr(at + 8));
    const std::pair<std::size_t, long long> rank{differing, -offset};
    if (nearest.empty() || rank < nearest_rank) {
      nearest = "with seed " + std::to_string(s) + ", " + difference;
      nearest_rank = rank;
    }
    if (s == last)
      break;
  }
  return {"no seed from " + std::to_string(first) + " to " + std::to_string(last) +
          " makes these files; the nearest, " + nearest};
}

std::vector<std::string> NotRewritten(const Files& logged_before, const Files& logged_after) {
  const Files before = WithoutRunLog(logged_before), after = WithoutRunLog(logged_after);
  std::vector<std::string> problems =
      LogProblems(logged_before, logged_after, LogLine{"run", "*", "*", "*", "*"});
  for (const std::string& temporary : Temporaries(after)) {
    if (!before.contains(temporary))
      problems.push_back("a temporary file was left: " + temporary);
  }
  for (const auto& [path, bytes] : before) {
    if (!after.contains(path))
      problems.push_back("missing: " + path);
  }
  for (const auto& [path, bytes] : after) {
    if (FileName(path).starts_with("~") || path == LockPath || !path.starts_with(BackupOf("")))
      continue;
    const std::string original = path.substr(BackupOf("").size());
    const auto was = before.find(original);
    const auto kept = before.find(path);
    if (kept != before.end() && kept->second == bytes)
      continue; // a copy that stayed
    if (was == before.end())
      problems.push_back(kept == before.end() ? "a file that was not there: " + path
                                              : "a copy was written again: " + path);
    else if (was->second != bytes)
      problems.push_back("a copy that is not the original: " + path);
    else if (!model::IsOriginal(original, was->second))
      problems.push_back("a file a run had changed was kept as an original: " + path);
    else if (after.contains(original) && after.at(original) == bytes)
      problems.push_back("a copy of a file that was not replaced: " + path);
  }
  for (const auto& [path, bytes] : after) {
    if (!before.contains(path) && !path.starts_with(BackupOf("")) &&
        !FileName(path).starts_with("~"))
      problems.push_back("a file that was not there: " + path);
  }
  for (const auto& [path, bytes] : before) {
    const auto now = after.find(path);
    if (now == after.end() || now->second == bytes || path.starts_with(BackupOf("")))
      continue;
    const auto copy = after.find(BackupOf(path));
    if (model::IsOriginal(path, bytes) && (copy == after.end() || copy->second != bytes))
      problems.push_back("replaced without a copy of its original: " + path);
  }
  if (before == after)
    problems.push_back("no file changed");
  for (const std::string& regression : Regressions(Check(before), Check(after)))
    problems.push_back("no longer loads: " + regression);
  return problems;
}

std::vector<std::string> NotUnchanged(const Files& before, const Files& after) {
  std::vector<std::string> problems = LogProblems(before, after, std::nullopt);
  Files rest = WithoutRunLog(after);
  for (const auto& [path, bytes] : WithoutRunLog(before)) {
    const auto now = rest.find(path);
    if (now == rest.end()) {
      problems.push_back("missing: " + path);
      continue;
    }
    if (now->second != bytes)
      problems.push_back("changed: " + FirstDifference({*now}, {{path, bytes}}));
    rest.erase(now);
  }
  for (const auto& [path, bytes] : rest) {
    if (path == LockPath && bytes.empty())
      continue; // a run that got as far as taking the lock leaves it
    problems.push_back((FileName(path).starts_with("~") ? "a temporary file was left: "
                                                        : "a file that was not there: ") +
                       path);
  }
  return problems;
}

std::vector<std::string> NotUnchangedButKept(const Files& before, const Files& after) {
  Files kept = before;
  for (const auto& [path, bytes] : after) {
    if (!path.starts_with(BackupOf("")) || path == LockPath)
      continue;
    const std::string of = path.substr(BackupOf("").size());
    const auto original = before.find(of);
    if (original != before.end() && original->second == bytes && model::IsOriginal(of, bytes))
      kept[path] = bytes;
  }
  return NotUnchanged(kept, after);
}

namespace {

const std::string* Find(const Files& files, const std::string& path) {
  const auto found = files.find(path);
  return found == files.end() ? nullptr : &found->second;
}

bool Same(const std::string* a, const std::string* b) {
  return a == nullptr || b == nullptr ? a == b : *a == *b;
}

// How now stands to one version of its file, for a report.
std::string Against(const std::string& now, const std::string* version) {
  if (version == nullptr)
    return "missing";
  const auto [at, ignored] =
      std::mismatch(now.begin(), now.end(), version->begin(), version->end());
  return std::to_string(version->size()) + " bytes, differs at byte " +
         std::to_string(at - now.begin());
}

} // namespace

std::vector<std::string> NeitherOldNorNew(const Files& now, const Files& old,
                                          const Files& new_files) {
  std::set<std::string> paths;
  for (const Files* files : {&old, &new_files}) {
    for (const auto& [path, bytes] : *files)
      paths.insert(path);
  }
  std::vector<std::string> problems;
  for (const std::string& path : paths) {
    const std::string* is = Find(now, path);
    const std::string* was = Find(old, path);
    const std::string* will = Find(new_files, path);
    if (Same(is, was) || Same(is, will))
      continue;
    if (is == nullptr) {
      problems.push_back(path + ": missing, neither old nor new");
      continue;
    }
    problems.push_back(path + ": " + std::to_string(is->size()) + " bytes, neither old (" +
                       Against(*is, was) + ") nor new (" + Against(*is, will) + ")");
  }
  return problems;
}

} // namespace installation
