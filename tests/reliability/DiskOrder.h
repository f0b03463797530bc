#pragma once

// Whether what a process had the system do would survive a crash of the computer, judged from
// its decoded system calls (SystemCalls.h) rather than from what it believes it did. Each
// returns one line per problem; empty when there is none.
//
// judged picks the calls whose new names must not be lost: today the renames of new versions
// over the game's data files. A call that gives a file a new name is any that has a NewName
// operand, so the rules hold as they are for every other call the table of SystemCalls.cpp
// gives one (a link, say) once judged picks it too.

#include "SystemCalls.h"

#include <functional>
#include <string>
#include <vector>

namespace reliability {

using Judged = std::function<bool(const TracedCall&)>;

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

// The step of a call that gives a file a new name, in an order of steps; -1 for a call that is
// in none.
using Step = std::function<int(const TracedCall&)>;

// New names given in steps reach the disk step by step, whatever order the file system would
// write them in after a power cut: no call of a step comes after one of a later step, and each
// came after a successful sync of the folder of every earlier call of an earlier step, after
// that call.
std::vector<std::string> StepsNotSyncedInOrder(const std::vector<TracedCall>& calls,
                                               const Step& step);

} // namespace reliability
