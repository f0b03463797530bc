#pragma once

// strategies.txt, read only: which strategies an installation defines, so that the records
// the run writes in the community edition's layout name no other.

#include "personality/StrategyRecord.h"
#include "platform/File.h"

// Every record whose name begins "STRATEGY_" and starts a line (after blanks): a name at the
// outermost level, then blanks or line ends, then "{". Comments and what stands inside a
// record's braces define nothing.
StrategyNames ReadDefinedStrategies(platform::File& strategies);
