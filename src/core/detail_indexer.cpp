#include "core/detail_indexer.h"

#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "storage/database.h"
#include "storage/detail_index.h"

namespace cz {

DetailIndexer::DetailIndexer(Opener open, Hold hold, int ordersPerBatch)
    : m_open(std::move(open)), m_hold(std::move(hold)), m_ordersPerBatch(ordersPerBatch) {}

DetailIndexer::~DetailIndexer() { stop(); }

void DetailIndexer::stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void DetailIndexer::start() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_stop) return;
  m_wanted = true;
  if (!m_thread.joinable()) m_thread = std::thread([this] { work(); });
  m_changed.notify_all();
}

void DetailIndexer::waitIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stop || (!m_wanted && !m_running); });
}

void DetailIndexer::work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (true) {
    m_changed.wait(lock, [this] { return m_stop || m_wanted; });
    if (m_stop) break;
    m_wanted = false;
    m_running = true;
    lock.unlock();
    const bool complete = runOnce();
#if defined(__GLIBC__)
    // A fill of an old file passes tens of megabytes through this thread's heap (the page cache,
    // the word cache); freed, they would stay with the process for the rest of the day.
    malloc_trim(0);
#endif
    m_complete = complete;
    ++m_runs;
    lock.lock();
    m_running = false;
    m_changed.notify_all();
  }
  m_running = false;
  m_changed.notify_all();
}

bool DetailIndexer::runOnce() {
  Database db;
  if (!m_open(db)) return false;
  // A larger page cache while filling: the word index is written all over.
  if (!db.onServer()) db.execute("PRAGMA cache_size=-32768");
  const auto stopping = [this] {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
  };
  for (const char* table : {"销售", "进货"}) {
    DetailWordCache cache;
    while (true) {
      if (stopping()) return false;
      if (m_hold && m_hold()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        continue;
      }
      const IndexStep step = indexDetailBatch(db, table, m_ordersPerBatch, cache);
      if (step == IndexStep::Failed) return false;
      if (step == IndexStep::Done) break;
    }
  }
  return true;
}

}  // namespace cz
