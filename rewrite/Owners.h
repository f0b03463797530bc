#pragma once

// A run with root's rights, on a game folder that is root's, touches only what is root's:
// another user who owns a file or a folder there could lead root's reads and writes wherever
// he likes, to files that only root may read or change. (Root on another user's folder becomes
// that user first, and has no such rights left.)

#include "rewrite/Installation.h"

#include <string>
#include <vector>

// Every path the run reads, writes, creates or removes for file: the file itself, its new and
// old versions beside it, its copy in the backup and the copy's new version.
std::vector<std::string> TouchedFor(const GameFile& file);

// Where the run has root's rights: every one of touched, or of the folders on the way to one,
// that another user owns or that is a link leading out of the game folder, and every one of read
// (the files read through their links) that leads out, told in the one box of what is in the
// way; nothing otherwise.
Stop OnlyRoots(const std::vector<std::string>& touched, const std::vector<std::string>& read = {});
