#pragma once

// The personality record of the community edition's data layout: the block of the original
// layout with the strategy blocks that the edition's records carry, chosen by the traits as
// the original game program chose them.

#include "personality/TPerson.h"

#include <set>
#include <string>
#include <vector>

// The strategies an installation's strategies.txt defines.
using StrategyNames = std::set<std::string, std::less<>>;

// The record of person, in the edition's order and column layout, with CR LF line ends; it
// begins with two line ends, as the original block does, and ends with its closing brace.
// The island strategy is the one for the person's Discovery where defined names it, else the
// generic one.
std::string GetStrategyPersonalityText(const TPerson& person, const StrategyNames& defined);

// The strategies that some personality's record, written against choosing, would name but
// that defined lacks, sorted: what must be added before such records can be written.
std::vector<std::string> MissingStrategies(const StrategyNames& choosing,
                                           const StrategyNames& defined);
