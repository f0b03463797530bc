#pragma once

// The end-to-end judge of a game folder after the program ran in it: what is wrong with the
// folder's files as the result of a run, or of no run. Each returns one line per problem; empty
// when there is none.

#include "Installation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installation {

// The run log (RunLog.h) is judged apart from the other files: the rewritten ones want one run's
// line added to it, with the seed and the counts where those are known; the unchanged ones want
// it as it was.

// after is exactly what one run seeded with a number from first to last (both included) makes
// of before. The program seeds with the clock's seconds since 1970, so the range is the time
// from its start to its end. seed, when given, receives the seed that makes it.
std::vector<std::string> NotRewrittenWithSeed(const Files& before, const Files& after,
                                              std::uint32_t first, std::uint32_t last,
                                              std::uint32_t* seed = nullptr);

// after looks like what a completed run makes of before, whatever its seed: the same files,
// some of them changed, each of those that was original with its copy in the backup as it was
// (made now, or kept from before), no copy of a file a run had changed, no temporary file, and
// every way to play that loaded still loads.
std::vector<std::string> NotRewritten(const Files& before, const Files& after);

// after is before to the byte: no file changed, missing or added (a temporary file included),
// but for the empty lock file that a run leaves in the backup.
std::vector<std::string> NotUnchanged(const Files& before, const Files& after);

// What a run that stopped before anything was replaced may leave: before to the byte, but for
// the lock and copies of original files in the backup, each a copy of its file in before (new,
// or in place of an older copy).
std::vector<std::string> NotUnchangedButKept(const Files& before, const Files& after);

// What a fault or a crash may leave: every file of old or of new holds in now exactly its old
// or its new content, each file on its own (a file that one of them lacks may be missing). One
// line for each file that holds neither. Files of now that are in neither old nor new are not
// judged here: see Temporaries and Unexpected.
std::vector<std::string> NeitherOldNorNew(const Files& now, const Files& old,
                                          const Files& new_files);

} // namespace installation
