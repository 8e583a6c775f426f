// Handlers whose work lands with the search, game control and tool
// commands. Each does nothing until its real body replaces it here.
#include "driver/engine.h"

void CEngine::AnnotateGame(const std::string& /*inputFile*/, const std::string& /*outputFile*/, int /*searchMs*/,
                           int /*margin*/) {}
void CEngine::SaveGame(const std::string& /*fileName*/) {}
void CEngine::TestGenerators() {}
void CEngine::TestEpd(const std::string& /*fileName*/, int /*searchMs*/, int /*pauseMs*/) {}
