#pragma once

// Everything between the existence tests and the replacing of the game's files: every file the
// run replaces written anew into its temporary file beside it, in full or not at all. What a
// Rewrite holds is released on every way out, an exception included: the handles close and the
// temporary files that were not kept are removed.

#include "rewrite/Commit.h"
#include "rewrite/Installation.h"
#include "rewrite/Leaders.h"
#include "rewrite/Personalities.h"
#include "rewrite/Run.h"
#include "rewrite/RunMessages.h"
#include "rewrite/Strategies.h"
#include "rewrite/StringTable.h"
#include "rewrite/TempFile.h"

#include "platform/File.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One data file streamed into its temporary file.
struct Stream {
  const GameFile* file = nullptr;
  platform::FileHandle data;
  std::unique_ptr<TempFile> temp;
};

class Rewrite {
public:
  // installation with its tables found.
  explicit Rewrite(Installation& installation) : installation_(installation) {}

  // Writes every temporary file and closes it; the files read stay open until CloseOriginals.
  Stop WriteAll(PersonList& generated);
  // Removes the temporary files that are still there, after a stop; returns what the player
  // must hear about any that could not be removed.
  std::string Abandon();

  // The files written, each with its finished new version and still open as it was read, in the
  // order of replacing: civilisation.txt, personalities.txt, the English table, then the other
  // tables by their paths.
  std::vector<Replacing> Written();
  // Closes the files read, once their copies are kept and before they are replaced (Windows
  // renames nothing over a file that is open).
  Stop CloseOriginals();
  // The personality records written, one a description line in each table.
  int Records() const { return static_cast<int>(descriptions_[0].size()); }

private:
  Stop Prepare();
  Stop OpenMain();
  Stop CopyHeads();
  Stop CheckStrategies();
  Stop RewriteLeaders(PersonList& generated);
  Stop CopyPersonalitiesRest();
  Stop FinishMain();
  Stop RewriteTable(const GameFile& file, const TableAnchor& anchor);

  Stop Open(Stream& stream);
  // A failure recorded on any handle: a read that failed looks like the end of the file to the
  // scans, so it must be checked for before anything missing is believed.
  Stop Recorded();
  Stop Refuse(messages::Refusal why, const GameFile& file, std::int64_t position);
  Stop Finish(Stream& stream);

  Installation& installation_;
  // In the order of replacing.
  std::vector<Stream> streams_;
  // personalities.txt is read ahead by a reader that decides what stays, and copied through
  // a second handle that follows it.
  platform::FileHandle personalities_reader_;
  LeaderKeys keys_;
  PersonalitiesHead head_;
  std::string_view personalities_eol_;
  StrategyNames strategies_;
  // The description lines of each language, without their line ends, in the order of
  // generation.
  std::array<std::vector<std::string>, LanguageCount> descriptions_;
  // Of the personalities a run gave: those the leaders of civilisation.txt name, those
  // personalities.txt holds, and the new ones.
  PersonalityNames named_;
  PersonalityNames read_records_;
  PersonalityNames new_names_;
};
