#include "core/thinking_state.h"
#include "driver/engine.h"

namespace {

// A tool that fails part way must not leave quit held back for good.
class CToolRunning {
 public:
  CToolRunning() { g_thinkingState.SetToolRunning(true); }
  CToolRunning(const CToolRunning&) = delete;
  CToolRunning& operator=(const CToolRunning&) = delete;
  ~CToolRunning() { g_thinkingState.SetToolRunning(false); }
};

}  // namespace

void CEngine::RunSearchingTool(const std::function<void()>& tool) {
  {
    const CToolRunning running;
    tool();
  }
  // Started only now, so a quit read during the tool ends it at once.
  if (mode == MODE_ANALYZE) ThinkAndMove(false);
}
