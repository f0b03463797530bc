#pragma once

// Whether what a process had the system do would survive a crash of the computer, judged from
// its decoded system calls (SystemCalls.h) rather than from what it believes it did. Each
// returns one line per problem; empty when there is none. A judge that finds nothing to judge
// says so (NothingToJudge): a tracer that missed the calls a process makes must not pass.
//
// judged picks the calls whose new names must not be lost: the renames of new versions over
// the game's data files, say, or of the copies into the backup. A call that gives a file a new
// name is any that has a NewName operand, so the rules hold as they are for every other call
// the table of SystemCalls.cpp gives one (a link, say) once judged picks it too.

#include "SystemCalls.h"

#include <functional>
#include <string>
#include <vector>

namespace reliability {

using Judged = std::function<bool(const TracedCall&)>;

// The one problem a judge gives when the calls hold nothing it judges.
inline constexpr const char* NothingToJudge =
    "none of the calls is one this judges: does SystemCalls.cpp follow the calls made?";

// Each judged call that gave a file a new name (and succeeded) came after a successful sync of
// a descriptor of that file, itself after the last change through any descriptor of it: what
// the new name shows is on the disk before the name is. A file the calls never changed needs
// no sync: what it holds was there before (a link to an old file, say).
std::vector<std::string> NamedBeforeSynced(const std::vector<TracedCall>& calls,
                                           const Judged& judged);

// Each folder that received a judged new name was synced, through a descriptor of the folder,
// after the last call that gave anything in it a new name: the names themselves are on the disk.
std::vector<std::string> FoldersNotSyncedAfterNewNames(const std::vector<TracedCall>& calls,
                                                       const Judged& judged);

// Nothing was removed while a judged new name could still be lost: each successful removal
// after a judged call that gave a new name came after a successful sync, through a descriptor
// of the folder, of the folder that received that name, itself after the call. A crash could
// otherwise keep the removal and lose the new name: the second name of a replaced file, say,
// removed before its replacement's name is on the disk, leaves neither file under any name.
// Nothing to judge: no removal after a judged new name.
std::vector<std::string> RemovedBeforeFoldersSynced(const std::vector<TracedCall>& calls,
                                                    const Judged& judged);

// Each folder made (and made successfully) was given its place for good before anything came
// to rely on it: the folder holding it was synced after it was made, and before the first
// relied_on call after that (or the end of the calls). Whatever a crash took with a new folder
// would be lost with it: the copies kept in it, say. Nothing to judge: no folder made.
std::vector<std::string> NewFoldersNotSynced(const std::vector<TracedCall>& calls,
                                             const Judged& relied_on);

// The step of a call that gives a file a new name, in an order of steps; -1 for a call that is
// in none.
using Step = std::function<int(const TracedCall&)>;

// New names given in steps reach the disk step by step, whatever order the file system would
// write them in after a power cut: no call of a step comes after one of a later step, and each
// came after a successful sync of the folder of every earlier call of an earlier step, after
// that call. Nothing to judge: no call in a step.
std::vector<std::string> StepsNotSyncedInOrder(const std::vector<TracedCall>& calls,
                                               const Step& step);

} // namespace reliability
