#include "storage/detail_index.h"

#include <algorithm>

#include "util/json_document.h"
#include "util/numbers.h"

namespace cz {

namespace {

constexpr std::string_view kCutters = "\",:{}[]\\";
// Rows per multi-row insert: 2 or 3 values each, well below the engines' limits on bound values.
constexpr std::size_t kRowsPerInsert = 300;

bool isCutter(char c) { return kCutters.find(c) != std::string_view::npos; }

// A number or blank text: digits, signs, points and blanks, with fewer digits than a barcode.
bool isNumberWord(std::string_view word) {
  int digits = 0;
  for (char c : word) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c != '.' && c != '-' && c != '+' && c != ' ' && c != '\t' && c != '\r' &&
               c != '\n') {
      return false;
    }
  }
  return digits < 8;
}

void sortUnique(std::vector<std::string>& words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
}

std::string wordsTable(const std::string& table) { return table + "详情词"; }
std::string placesTable(const std::string& table) { return table + "详情位置"; }

// The indexed rowid up to which the index answers, as an SQL value: −1 (read every order's
// details) when a word containing the searched text is not kept per order, when the order at
// 至 is not the one indexed, or when nothing is indexed. Values: the pattern, the table.
std::string trustedUpTo(const std::string& table) {
  return "(select coalesce(max(case when exists(select 1 from " + table +
         " o where o.rowid=i.至 and coalesce(o.订单号,'')=i.订单号 and coalesce(o.日期,'')=i.日期)"
         " and not exists(select 1 from " +
         wordsTable(table) + " w where w.全=0 and w.词 like ?) then i.至 end),-1) from 详情索引 i "
                             "where i.表名=?)";
}

struct IndexState {
  bool present = false;
  std::int64_t upTo = 0;
  std::int64_t high = 0;
  std::int64_t generation = 0;
  std::string number;
  std::string date;
};

bool readState(Database& db, const std::string& table, IndexState& state) {
  RecordSet set(db);
  if (!set.open("select 至,高,代,订单号,日期 from 详情索引 where 表名=?", {table})) return false;
  state = {};
  if (set.next()) {
    state.present = true;
    state.upTo = readInteger(set.field(1));
    state.high = readInteger(set.field(2));
    state.generation = readInteger(set.field(3));
    state.number = set.field(4);
    state.date = set.field(5);
  }
  return db.lastError().empty();
}

// Runs "insert into <head> values (…),(…)" for the rows, `width` values each.
bool insertRows(Database& db, const std::string& head, const std::vector<std::string>& values,
                std::size_t width) {
  const std::size_t rows = values.size() / width;
  std::string one = "(?";
  for (std::size_t k = 1; k < width; ++k) one += ",?";
  one += ")";
  for (std::size_t first = 0; first < rows; first += kRowsPerInsert) {
    const std::size_t count = std::min(kRowsPerInsert, rows - first);
    std::string sql = "insert into " + head + " values ";
    for (std::size_t r = 0; r < count; ++r) sql += (r == 0 ? "" : ",") + one;
    const SqlParams params(values.begin() + static_cast<std::ptrdiff_t>(first * width),
                           values.begin() + static_cast<std::ptrdiff_t>((first + count) * width));
    if (!db.execute(sql, params)) return false;
  }
  return true;
}

}  // namespace

void ensureDetailIndexTables(Database& db) {
  const bool server = db.onServer();
  db.execute(
      "CREATE TABLE IF NOT EXISTS 详情索引(表名 TEXT PRIMARY KEY, 至 BIGINT NOT NULL, 高 BIGINT "
      "NOT NULL, 代 BIGINT NOT NULL, 订单号 TEXT NOT NULL, 日期 TEXT NOT NULL)");
  for (const std::string table : {"销售", "进货"}) {
    db.execute("CREATE TABLE IF NOT EXISTS " + wordsTable(table) + "(编号 " +
               (server ? "BIGINT" : "INTEGER") +
               " PRIMARY KEY, 词 TEXT NOT NULL UNIQUE, 全 INTEGER NOT NULL)");
    db.execute("CREATE TABLE IF NOT EXISTS " + placesTable(table) +
               "(词 BIGINT NOT NULL, 订单 BIGINT NOT NULL, PRIMARY KEY(词, 订单))" +
               (server ? "" : " WITHOUT ROWID"));
  }
}

DetailWords detailWords(std::string_view details) {
  DetailWords words;
  std::vector<std::string> members;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= details.size(); ++i) {
    if (i < details.size() && !isCutter(details[i])) continue;
    if (i > start) {
      const std::string_view word = details.substr(start, i - start);
      // A member name: the closing quote and the colon follow it.
      const bool member = i + 1 < details.size() && details[i] == '"' && details[i + 1] == ':';
      if (member) {
        members.emplace_back(word);
      } else if (isNumberWord(word)) {
        words.numbers.emplace_back(word);
      } else {
        words.kept.emplace_back(word);
      }
    }
    start = i + 1;
  }
  // Every line of an order has the same member names: one word, joined by a cutting character
  // so that a text found in it lies within one name.
  sortUnique(members);
  if (!members.empty()) {
    std::string joined;
    for (const std::string& m : members) joined += (joined.empty() ? "" : "\"") + m;
    words.kept.push_back(std::move(joined));
  }
  sortUnique(words.kept);
  sortUnique(words.numbers);
  return words;
}

bool detailIndexAnswers(const std::string& text) {
  if (text.empty() || jsonStringContent(text) != text) return false;
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return isCutter(c) || c == '%' || c == '_'; });
}

std::string detailIndexCondition(const std::string& table, const std::string& text,
                                 SqlParams& params) {
  const std::string pattern = "%" + text + "%";
  const std::string upTo = trustedUpTo(table);
  params.insert(params.end(), {pattern, pattern, table, pattern, table, pattern});
  return "rowid in (select p.订单 from " + placesTable(table) + " p where p.词 in (select w.编号 from " +
         wordsTable(table) + " w where w.词 like ?) and p.订单<=" + upTo +
         " union all select t.rowid from " + table + " t where t.rowid>" + upTo +
         " and t.订单详情 like ?)";
}

namespace {

// The rowid up to which the index answers `pattern`, as trustedUpTo reads it (−1: read every
// order's details), and whether any word holds it.
bool trustedFor(Database& db, const std::string& table, const std::string& pattern,
                std::int64_t& upTo, bool& anyWord) {
  upTo = -1;
  anyWord = false;
  bool partial = false;
  {
    RecordSet words(db);
    if (!words.open("select 全 from " + wordsTable(table) + " where 词 like ?", {pattern}))
      return false;
    while (words.next()) {
      anyWord = true;
      if (words.integer(1) == 0) partial = true;
    }
    if (!db.lastError().empty()) return false;
  }
  if (partial) return true;
  IndexState state;
  if (!readState(db, table, state)) return false;
  if (!state.present) return true;
  RecordSet anchor(db);
  if (!anchor.open("select 1 from " + table +
                       " where rowid=? and coalesce(订单号,'')=? and coalesce(日期,'')=?",
                   {integerText(state.upTo), state.number, state.date}))
    return false;
  if (anchor.next()) upTo = state.upTo;
  return db.lastError().empty();
}

bool appendRowids(Database& db, const std::string& sql, const SqlParams& params,
                  std::vector<std::int64_t>& rowids) {
  RecordSet set(db);
  if (!set.open(sql, params)) return false;
  while (set.next()) rowids.push_back(set.integer(1));
  return db.lastError().empty();
}

}  // namespace

std::optional<std::vector<std::int64_t>> detailMatchesByDate(Database& db, const std::string& table,
                                                             const std::string& text,
                                                             const std::optional<DateBounds>& range,
                                                             std::size_t walkFrom) {
  // The same orders as detailIndexCondition's, with the words read once.
  const std::string pattern = "%" + text + "%";
  std::int64_t upTo = -1;
  bool anyWord = false;
  if (!trustedFor(db, table, pattern, upTo, anyWord)) return std::nullopt;
  std::vector<std::int64_t> found;
  if (upTo >= 0 && anyWord &&
      !appendRowids(db,
                    "select p.订单 from " + placesTable(table) +
                        " p where p.词 in (select w.编号 from " + wordsTable(table) +
                        " w where w.词 like ?) and p.订单<=?",
                    {pattern, integerText(upTo)}, found))
    return std::nullopt;
  if (!appendRowids(db, "select rowid from " + table + " where rowid>? and 订单详情 like ?",
                    {integerText(upTo), pattern}, found))
    return std::nullopt;
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  std::string where;
  SqlParams params;
  if (range) {
    where = " 日期 >= ? and 日期 < ?";
    params = {range->from, range->until};
  }
  std::vector<std::int64_t> ordered;
  if (found.size() < walkFrom) {
    // Few: the engine fetches each one's row and sorts them.
    std::string list = "[";
    for (std::int64_t rowid : found) list += (list.size() > 1 ? "," : "") + integerText(rowid);
    params.insert(params.begin(), list + "]");
    if (!appendRowids(db,
                      "select rowid from " + table +
                          " where rowid in (select value from json_each(?))" +
                          (where.empty() ? "" : " and" + where) + " order by 日期, rowid",
                      params, ordered))
      return std::nullopt;
    return ordered;
  }
  // Many: one walk over the 日期 index, which holds each row's rowid after its date, so no
  // table row is read.
  RecordSet walk(db);
  if (!walk.open("select rowid from " + table + (where.empty() ? "" : " where" + where) +
                     " order by 日期, rowid",
                 params))
    return std::nullopt;
  ordered.reserve(found.size());
  while (walk.next()) {
    const std::int64_t rowid = walk.integer(1);
    if (std::binary_search(found.begin(), found.end(), rowid)) ordered.push_back(rowid);
  }
  if (!db.lastError().empty()) return std::nullopt;
  return ordered;
}

DetailIndexProgress detailIndexProgress(Database& db, const std::string& table) {
  DetailIndexProgress progress;
  IndexState state;
  if (readState(db, table, state)) progress.indexed = state.upTo;
  RecordSet set(db);
  if (set.open("select count(*) from " + table + " where rowid<=?", {integerText(state.upTo)}) &&
      set.next())
    progress.indexed = readInteger(set.field(1));
  set.close();
  if (set.open("select count(*) from " + table) && set.next())
    progress.total = readInteger(set.field(1));
  return progress;
}

IndexStep indexDetailBatch(Database& db, const std::string& table, int maxOrders,
                           DetailWordCache& cache) {
  Transaction transaction(db);
  if (!transaction.started() || !db.lockWriters()) return IndexStep::Failed;
  IndexState state;
  if (!readState(db, table, state)) return IndexStep::Failed;
  if (!state.present) {
    if (!db.execute("insert into 详情索引(表名,至,高,代,订单号,日期) values(?,0,0,0,'','')",
                    {table}))
      return IndexStep::Failed;
  } else if (state.upTo > 0) {
    // The order at 至 gone or replaced (deleted by another program, its rowid taken by a new
    // order): which orders below it are the indexed ones can no longer be told, so the index
    // starts again.
    RecordSet anchor(db);
    if (!anchor.open("select coalesce(订单号,''),coalesce(日期,'') from " + table + " where rowid=?",
                     {integerText(state.upTo)}))
      return IndexStep::Failed;
    const bool same =
        anchor.next() && anchor.field(1) == state.number && anchor.field(2) == state.date;
    anchor.close();
    if (!same) {
      if (!db.execute("delete from " + placesTable(table)) ||
          !db.execute("delete from " + wordsTable(table)) ||
          !db.execute("update 详情索引 set 至=0,高=0,代=代+1,订单号='',日期='' where 表名=?",
                      {table}))
        return IndexStep::Failed;
      state.upTo = state.high = 0;
      ++state.generation;
    }
  }
  if (cache.generation != state.generation) {
    cache.words.clear();
    cache.generation = state.generation;
  }
  if (state.high > state.upTo) {
    if (!db.execute("delete from " + placesTable(table) + " where 订单>?", {integerText(state.upTo)}))
      return IndexStep::Failed;
  }

  RecordSet orders(db);
  if (!orders.open("select rowid,订单详情,coalesce(订单号,''),coalesce(日期,'') from " + table +
                       " where rowid>? order by rowid limit ?",
                   {integerText(state.upTo), integerText(maxOrders)}))
    return IndexStep::Failed;
  std::vector<std::pair<std::int64_t, DetailWords>> read;
  std::string lastNumber, lastDate;
  while (orders.next()) {
    read.emplace_back(readInteger(orders.field(1)), detailWords(orders.field(2)));
    lastNumber = orders.field(3);
    lastDate = orders.field(4);
  }
  if (!db.lastError().empty()) return IndexStep::Failed;
  orders.close();
  if (read.empty()) return transaction.commit() ? IndexStep::Done : IndexStep::Failed;

  // The words new to the cache: looked up, and those not stored yet numbered after the largest.
  std::int64_t nextId = 0;
  {
    RecordSet top(db);
    if (!top.open("select coalesce(max(编号),0) from " + wordsTable(table)) || !top.next())
      return IndexStep::Failed;
    nextId = readInteger(top.field(1)) + 1;
  }
  std::vector<std::string> newWords;     // 编号, 词, 全 triples
  std::vector<std::string> nowPartial;   // 编号 of stored words now known to be not all kept
  std::vector<std::pair<std::int64_t, std::int64_t>> places;  // 词, 订单
  const auto idOf = [&](const std::string& word, bool kept) -> std::int64_t {
    auto found = cache.words.find(word);
    if (found == cache.words.end()) {
      RecordSet stored(db);
      std::pair<std::int64_t, bool> entry{0, kept};
      if (stored.open("select 编号,全 from " + wordsTable(table) + " where 词=?", {word}) &&
          stored.next()) {
        entry = {readInteger(stored.field(1)), stored.field(2) == "1"};
      } else {
        entry.first = nextId++;
        newWords.insert(newWords.end(), {integerText(entry.first), word, kept ? "1" : "0"});
        found = cache.words.emplace(word, entry).first;
        return entry.first;
      }
      found = cache.words.emplace(word, entry).first;
    }
    if (!kept && found->second.second) {
      found->second.second = false;
      nowPartial.push_back(integerText(found->second.first));
    }
    return found->second.first;
  };
  for (const auto& [rowid, words] : read) {
    for (const std::string& w : words.kept) places.emplace_back(idOf(w, true), rowid);
    for (const std::string& w : words.numbers) idOf(w, false);
  }
  if (!db.lastError().empty()) return IndexStep::Failed;
  // In key order: the inserts then fill the pages of each word one after the other.
  std::sort(places.begin(), places.end());
  std::vector<std::string> placeValues;
  placeValues.reserve(places.size() * 2);
  for (const auto& [word, order] : places) {
    placeValues.push_back(integerText(word));
    placeValues.push_back(integerText(order));
  }
  // A word first met in this batch as a number and then kept (or the other way) is stored once,
  // with 全 as it ends.
  for (std::size_t k = 0; k < newWords.size(); k += 3)
    newWords[k + 2] = cache.words[newWords[k + 1]].second ? "1" : "0";
  const bool ok =
      insertRows(db, wordsTable(table) + "(编号,词,全)", newWords, 3) &&
      std::all_of(nowPartial.begin(), nowPartial.end(),
                  [&](const std::string& id) {
                    return db.execute("update " + wordsTable(table) + " set 全=0 where 编号=?",
                                      {id});
                  }) &&
      insertRows(db, placesTable(table) + "(词,订单)", placeValues, 2) &&
      db.execute("update 详情索引 set 至=?,高=?,订单号=?,日期=? where 表名=?",
                 {integerText(read.back().first), integerText(read.back().first), lastNumber,
                  lastDate, table});
  if (!ok || !transaction.commit()) {
    // The words numbered in this batch were not stored.
    cache.words.clear();
    cache.generation = -1;
    return IndexStep::Failed;
  }
  return static_cast<int>(read.size()) < maxOrders ? IndexStep::Done : IndexStep::More;
}

bool forgetDetailOrder(Database& db, const std::string& table, std::int64_t rowid) {
  IndexState state;
  if (!readState(db, table, state)) return false;
  if (!state.present || state.upTo != rowid) return true;
  RecordSet before(db);
  if (!before.open("select rowid,coalesce(订单号,''),coalesce(日期,'') from " + table +
                   " where rowid<? order by rowid desc limit 1",
                   {integerText(rowid)}))
    return false;
  std::string upTo = "0", number, date;
  if (before.next()) {
    upTo = before.field(1);
    number = before.field(2);
    date = before.field(3);
  }
  before.close();
  return db.execute("update 详情索引 set 至=?,订单号=?,日期=? where 表名=?",
                    {upTo, number, date, table});
}

}  // namespace cz
