// Start-up of the program: the global objects, the banner and the
// configuration listing.
#pragma once

// The one-line notice that follows the program's name in the banner.
inline constexpr const char* BANNER_NOTICE = "chess engine for xboard protocol 2 interfaces";

// Builds the global objects in their fixed order; each later object may
// read the earlier ones (the log and the book read the configuration).
// Called once, first thing in main, before any output and before any other
// thread exists.
void InitGlobals();

// Sizes the transposition table and the pawn hash from the configuration;
// main calls it once the precomputed tables exist. Under an address-space
// or a data-segment limit the tables are made smaller until they leave
// room for what the program still needs after them (its threads, the
// engine); false, with nothing allocated, when not even that room is there.
bool InitHashTablesFromConfiguration();

// number_of_processors as the root search uses it (1 in the releases whose
// root search has one thread), cut to the threads for which start-up found
// room under an address-space or a data-segment limit.
int RootSearchThreads();

// To standard output and the log: the name of the release and the notice
// on one line, then "feature done=0".
void PrintBanner();

// To the log only: the configuration in force, the tablebases found, the
// machine's memory and processors.
void PrintConfiguration();
