#pragma once

// Small installations written for the tests in the game's data layouts, a handful of
// civilisations each. Every one of them passes the installation check in every context and
// language before a run.

#include "Installation.h"

namespace installation {

// The original release: CR LF, tabs, quoted CIV_PERSONALITY_MALE "..." values, flat records,
// barbarians first, "Murderer\"" in the English table. Languages english and german (the German
// table in CP1252, its barbarian description in German). Two scenarios: Scenarios/NILE/scen0000
// with a personalities.txt, a civilisation.txt and an English table of its own, and
// Scenarios/MARCHES/scen0000, which plays with the main personalities and has English and
// German tables of its own.
Files OriginalRelease();

// The community edition: LF, "PersonalityMale\t\tPERSONALITY_X" bare values, a "#" header
// comment naming both keys, "//" and "#" comments, nested strategy blocks in every personality
// record, a strategies.txt defining what they name (with the per-Discovery island strategies),
// languages english and german, and Scenarios/HARBOUR/scen0000, which plays with the main
// personalities and has its own strategies.txt and English table.
Files CommunityEdition();

// The community data of 2004: the original release's civilisation.txt, nested personality
// records, a strategies.txt without the per-Discovery island strategies; english and italian.
Files Community2004();

// The sample game that ships in examples/game, as a player finds it there.
Files SampleGame();

// Only the three files every run rewrites, taken from an installation.
Files MainFilesOf(const Files& files);

// files grown until civilisation.txt, personalities.txt and every string table hold at least
// bytes each, every file in its own layout and line ends: civilisation.txt gets a few dozen
// more civilisations whose leaders copy the entries of its last leader, with comment lines
// among them; personalities.txt gets comment lines before its first record and after its last;
// every table gets strings that nothing names before and after its own. It plays wherever files
// does, and so does what a run makes of it. For the tests that need files of many blocks.
Files Enlarged(const Files& files, std::size_t bytes);

} // namespace installation
