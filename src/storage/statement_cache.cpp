/*
 * Keeps prepared SQLite statements that are no longer in use, so that a later query with the same
 * SQL text reuses one instead of preparing it again. take removes a matching idle statement and
 * hands it to one caller, and give resets it and puts it back at the front of the list. The list
 * therefore runs from the most recently given to the least, and the back one is finalized once
 * there are more than kCapacity. Every touch of the list holds m_mutex, and finalizing happens
 * outside it. After close, take finds nothing and give finalizes at once.
 */
#include "storage/statement_cache.h"

#include <sqlite3.h>

#include <functional>
#include <string_view>
#include <vector>

namespace cz {

namespace {

// Comparing this hash first means the full text is read back from SQLite only for likely matches.
size_t textHash(std::string_view sql) {
  return std::hash<std::string_view>{}(sql);
}

}  // namespace

// Finalizes only the idle statements; one still out with a caller is not in the list and is
// untouched.
StatementCache::~StatementCache() {
  clear();
}

sqlite3_stmt* StatementCache::take(const std::string& sql) {
  const size_t hash = textHash(sql);
  std::lock_guard lock(m_mutex);
  // A closed cache hands nothing out, so every later query prepares its own statement.
  if (m_closed) return nullptr;
  for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
    if (it->hash != hash) continue;
    const char* text = sqlite3_sql(it->statement);
    // Different texts can share a hash, so the statement's own SQL text decides the match.
    if (!text || sql != text) continue;
    sqlite3_stmt* statement = it->statement;
    // Removed from the list while in use, so two callers never step the same statement at once.
    m_idle.erase(it);
    return statement;
  }
  return nullptr;
}

void StatementCache::give(sqlite3_stmt* statement) {
  if (!statement) return;
  // Stays null when the statement is kept and nothing is evicted; finalizing null does nothing.
  sqlite3_stmt* evicted = nullptr;
  // Ends a run still stepping (its read lock goes with it) and forgets the values bound.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  const char* text = sqlite3_sql(statement);
  {
    std::lock_guard lock(m_mutex);
    // A statement with no SQL text could never be found by take, so it is finalized instead of
    // kept.
    if (m_closed || !text) {
      evicted = statement;
    } else {
      m_idle.push_front({textHash(text), statement});
      // Worked example: when kCapacity statements are idle and another is given, the one given
      // longest ago is at the back and is finalized.
      if (m_idle.size() > kCapacity) {
        evicted = m_idle.back().statement;
        m_idle.pop_back();
      }
    }
  }
  // Outside the cache's lock: finalizing takes the connection's.
  sqlite3_finalize(evicted);
}

void StatementCache::clear() {
  // Statements are collected under the lock and finalized after it is released, for the same
  // reason as in give.
  std::vector<sqlite3_stmt*> dropped;
  {
    std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_idle) dropped.push_back(entry.statement);
    m_idle.clear();
  }
  for (sqlite3_stmt* statement : dropped) sqlite3_finalize(statement);
}

void StatementCache::close() {
  {
    std::lock_guard lock(m_mutex);
    // Set before the clear, so a give running alongside close finalizes its statement instead of
    // adding it after the list was emptied.
    m_closed = true;
  }
  clear();
}

size_t StatementCache::size() {
  std::lock_guard lock(m_mutex);
  return m_idle.size();
}

}  // namespace cz
