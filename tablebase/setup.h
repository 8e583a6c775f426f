// Start-up of the tablebases and their connection to the search.
#pragma once

#include <string>

struct CRootHooks;

// Registers the tables of the configured ';'-separated directory list (the
// value of nalimov_database; TB_PATH_BUFFER_SIZE applies), sets
// g_tablebaseMaxMen to the largest number of men found and connects the
// probe inside the search (g_probeTablebaseHook). Returns the men count.
// Call InitTablebaseCache after it, and CloseTablebaseFiles at exit.
int SetUpTablebasePaths(const std::string& directoryList);

// Connects the root choice of one root search context (and the probe inside
// the search). The core never names the tablebase code; the set-up above
// and this are the places that join them.
void InstallTablebaseHooks(CRootHooks& rootHooks);
