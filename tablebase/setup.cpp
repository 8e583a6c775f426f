/*
 * Joins the tablebase code to the search: both functions point g_probeTablebaseHook at
 * ProbeTablebase, and only InstallTablebaseHooks also sets a root context's tablebase move choice.
 */
#include "tablebase/setup.h"

#include "core/root_search.h"
#include "core/search.h"
#include "tablebase/probe.h"
#include "tablebase/root_choice.h"

int SetUpTablebasePaths(const std::string& directoryList) {
  g_tablebaseMaxMen = RegisterTablebaseDirectories(directoryList);
  g_probeTablebaseHook = &ProbeTablebase;
  return g_tablebaseMaxMen;
}

void InstallTablebaseHooks(CRootHooks& rootHooks) {
  g_probeTablebaseHook = &ProbeTablebase;
  rootHooks.chooseTablebaseMove = &ChooseTablebaseMove;
}
