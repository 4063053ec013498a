/*
 * Measures the start's index work as a percentage and decides when its progress window shows.
 */
#include "core/start_work.h"

#include "storage/schema.h"

namespace cz {

int WorkProgress::percent() const {
  // Each counter is read once, so the check and the division use the same values.
  const int total = m_total;
  if (total <= 0) return m_finished ? 100 : 0;
  const int done = m_done;
  // For example, 3 of 8 steps gives 300 / 8 = 37; a done count past total shows 100.
  return done >= total ? 100 : done * 100 / total;
}

bool StartWorkPresenter::tick(std::chrono::milliseconds elapsed) {
  m_visible = !m_progress.finished() && elapsed >= kShowAfter;
  return m_visible;
}

void runStartWork(Database& db, WorkProgress& progress) {
  ensureIndexes(db, [&progress](int done, int total) { progress.set(done, total); });
  progress.finish();
}

}  // namespace cz
