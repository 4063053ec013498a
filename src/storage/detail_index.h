#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/database.h"

namespace cz {

// The index of the order lists' 详情 search: which orders of 销售 (or 进货) hold a text in
// their 订单详情, without reading the details.
//
// The details are cut at the characters " , : { } [ ] \ into words. A searched text that holds
// none of them (nor the LIKE wildcards % _) can only occur inside one word, so the orders whose
// details contain it are exactly the orders holding a word that contains it. Each table has:
//   <表>详情词   every distinct word of the indexed orders (a few hundred thousand at a big
//                shop), with 全 = 1 when every order holding it has it in 详情位置;
//   <表>详情位置  (word, order rowid) for the words kept per order: the texts of the values
//                (goods names, barcodes, specifications, kinds) and, as one word joined by ",
//                the member names of the order's lines. Numbers (prices, counts, totals) are
//                too many to keep per order: they are words with 全 = 0, so a text found in a
//                number is searched by reading the details as before.
// 详情索引 holds, per table, the rowid 至 up to which every order is indexed, with that order's
// 订单号 and 日期: orders are never changed, and a new order takes a rowid above the largest
// one present, so while the order at 至 is still the one indexed, every order up to 至 is an
// indexed one. The orders above 至 (stored since) are read as before. 高 is the largest rowid
// that has words in 详情位置; above 至 they are stale, and the next indexing run removes them.
//
// The tables are written by indexDetailBatch (a worker at start and after searches) and by an
// order list's delete; the checkout and the purchase do not touch them.

// Creates the side tables when missing; only in a file that holds the shop's tables.
void ensureDetailIndexTables(Database& db);

// The words of one order's details: those kept per order, and the numbers (not kept).
struct DetailWords {
  std::vector<std::string> kept;
  std::vector<std::string> numbers;
};
DetailWords detailWords(std::string_view details);

// Whether the index can answer a search of 订单详情 for `text` (never for an empty text, one
// with a cutting character or wildcard, or one the details would hold escaped).
bool detailIndexAnswers(const std::string& text);

// A condition on the table's rows equal to "订单详情 like '%text%'", answered from the index
// for the indexed orders; its values are appended to `params`. Only for a text the index
// answers. When the index cannot be trusted (a word containing the text is a number, the
// indexed order at 至 gone or replaced, nothing indexed yet) the condition reads every order's
// details, as the plain LIKE does.
std::string detailIndexCondition(const std::string& table, const std::string& text,
                                 SqlParams& params);

// The orders holding `text` in their details (exactly those of the condition above), by rowid,
// in the order 日期 then rowid, and only those with `from` <= 日期 < `until` when `range` is given;
// std::nullopt on a read failure. The words are read once, where the condition reads them at
// each use. From `walkFrom` matches on, they are put in order by one walk over the 日期 index,
// which costs the same whatever their number: for a broad text (one character found in a fifth
// of a million orders) far less than fetching each match's row to sort it. Only on a file: a
// server's 日期 index does not hold the rowids.
struct DateBounds {
  std::string from;
  std::string until;
};
std::optional<std::vector<std::int64_t>> detailMatchesByDate(Database& db, const std::string& table,
                                                             const std::string& text,
                                                             const std::optional<DateBounds>& range,
                                                             std::size_t walkFrom);

// The words already in a table's 详情词, kept by an indexing run between its batches. Cleared
// when the index is started again from nothing.
struct DetailWordCache {
  std::unordered_map<std::string, std::pair<std::int64_t, bool>> words;  // id, 全
  std::int64_t generation = -1;
};

enum class IndexStep { Failed, Done, More };

// Indexes up to `maxOrders` orders of the table above 至, in one transaction that holds the
// writers' lock (so two tills never index the same orders). Done when no order is left above
// 至 afterwards.
IndexStep indexDetailBatch(Database& db, const std::string& table, int maxOrders,
                           DetailWordCache& cache);

// How far the index of a table is: the orders at or below 至 and all the orders.
struct DetailIndexProgress {
  std::int64_t indexed = 0;
  std::int64_t total = 0;
  bool complete() const { return indexed >= total; }
};
DetailIndexProgress detailIndexProgress(Database& db, const std::string& table);

// After the order at `rowid` was deleted, in the same transaction: when it was the order at
// 至, 至 goes down to the order before it, so that a new order given the same rowid is read
// as one stored since. False when the update failed.
bool forgetDetailOrder(Database& db, const std::string& table, std::int64_t rowid);

}  // namespace cz
