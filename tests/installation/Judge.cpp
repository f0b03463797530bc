#include "Judge.h"

#include "GameView.h"
#include "Model.h"

#include <utility>

namespace installation {

std::vector<std::string> NotRewrittenWithSeed(const Files& before, const Files& after,
                                              std::uint32_t first, std::uint32_t last,
                                              std::uint32_t* seed) {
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
      return {};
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

std::vector<std::string> NotRewritten(const Files& before, const Files& after) {
  std::vector<std::string> problems;
  for (const std::string& temporary : Temporaries(after)) {
    if (!before.contains(temporary))
      problems.push_back("a temporary file was left: " + temporary);
  }
  for (const auto& [path, bytes] : before) {
    if (!after.contains(path))
      problems.push_back("missing: " + path);
  }
  for (const auto& [path, bytes] : after) {
    if (!before.contains(path) && !FileName(path).starts_with("~"))
      problems.push_back("a file that was not there: " + path);
  }
  if (before == after)
    problems.push_back("no file changed");
  for (const std::string& regression : Regressions(Check(before), Check(after)))
    problems.push_back("no longer loads: " + regression);
  return problems;
}

std::vector<std::string> NotUnchanged(const Files& before, const Files& after) {
  std::vector<std::string> problems;
  Files rest = after;
  for (const auto& [path, bytes] : before) {
    const auto now = rest.find(path);
    if (now == rest.end()) {
      problems.push_back("missing: " + path);
      continue;
    }
    if (now->second != bytes)
      problems.push_back("changed: " + FirstDifference({*now}, {{path, bytes}}));
    rest.erase(now);
  }
  for (const auto& [path, bytes] : rest)
    problems.push_back((FileName(path).starts_with("~") ? "a temporary file was left: "
                                                        : "a file that was not there: ") +
                       path);
  return problems;
}

} // namespace installation
