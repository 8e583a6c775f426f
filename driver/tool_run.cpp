#include "core/thinking_state.h"
#include "driver/engine.h"

void CEngine::RunSearchingTool(const std::function<void()>& tool) {
  toolRunning = true;
  g_thinkingState.SetToolRunning(true);
  tool();
  g_thinkingState.SetToolRunning(false);
  toolRunning = false;
  // Started only now, so a quit read during the tool ends it at once.
  if (mode == MODE_ANALYZE) ThinkAndMove(false);
}
