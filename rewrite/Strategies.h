#pragma once

// strategies.txt, read only: which strategies an installation defines, so that the records
// the run writes in the community edition's layout name no other.

#include "personality/StrategyRecord.h"
#include "platform/File.h"

// Every name beginning "STRATEGY_" that starts a line (after blanks) and is followed by blanks
// or line ends and a "{".
StrategyNames ReadDefinedStrategies(platform::File& strategies);
