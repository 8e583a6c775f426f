#include "core/thinking_state.h"
#include "driver/engine.h"

void CEngine::RunSearchingTool(const std::function<void()>& tool) {
  g_thinkingState.SetToolRunning(true);
  tool();
  g_thinkingState.SetToolRunning(false);
  // Started only now, so a quit read during the tool ends it at once.
  if (mode == MODE_ANALYZE) ThinkAndMove(false);
}
