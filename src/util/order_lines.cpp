#include "util/order_lines.h"

#include <cstdint>
#include <cstring>

#include "util/json_document.h"
#include "util/json_text.h"

namespace cz {

namespace {

// True when `text` is well-formed UTF-8 (JSON text must be; a parse of anything else fails).
// Runs of plain ASCII are passed eight bytes at a time and the three-byte sequences of Chinese
// text take a short path of their own: every stored order's details pass through here.
bool validUtf8(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const auto* p = begin;
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // E1–EC and EE–EF with two continuation bytes: never overlong, never a surrogate.
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && end - p >= 3) {
      if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
      p += 3;
      continue;
    }
    std::size_t at = p - begin;
    if (json_text::decodeUtf8(text, at) == json_text::kInvalidUtf8) return false;
    p = begin + at;
  }
  return true;
}

// Byte equality of two texts of the same, short length without a call: the member names
// compared for every member of every line are a few bytes long.
bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    std::uint64_t x0, y0, x1, y1;
    std::memcpy(&x0, a, 8);
    std::memcpy(&y0, b, 8);
    std::memcpy(&x1, a + n - 8, 8);
    std::memcpy(&y1, b + n - 8, 8);
    return x0 == y0 && x1 == y1;
  }
  if (n >= 4) {
    std::uint32_t x0, y0, x1, y1;
    std::memcpy(&x0, a, 4);
    std::memcpy(&y0, b, 4);
    std::memcpy(&x1, a + n - 4, 4);
    std::memcpy(&y1, b + n - 4, 4);
    return x0 == y0 && x1 == y1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Reads the stored form in place. False (having called nothing) when the text is anything else.
class StoredFormReader {
 public:
  StoredFormReader(std::string_view text, const std::vector<std::string_view>& names)
      : m_text(text), m_names(names) {}

  // Collects the lines first, so that a text found to be in another form halfway calls nothing.
  // `values` gets names.size() texts per line, line after line.
  bool read(std::vector<std::string_view>& values) {
    static constexpr std::string_view kHead = "{\"详情页\":[";
    if (m_text.substr(0, kHead.size()) != kHead) return false;
    m_at = kHead.size();
    if (peek() == ']') {
      ++m_at;
    } else {
      for (;;) {
        values.resize(values.size() + m_names.size());
        if (!readLine(values.data() + values.size() - m_names.size())) return false;
        const char next = take();
        if (next == ']') break;
        if (next != ',') return false;
      }
    }
    return take() == '}' && m_at == m_text.size() && validUtf8(m_text);
  }

 private:
  char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
  char take() { return m_at < m_text.size() ? m_text[m_at++] : '\0'; }

  // A string without escapes or control characters; its content.
  bool readString(std::string_view& content) {
    if (take() != '"') return false;
    const std::size_t start = m_at;
    for (; m_at < m_text.size(); ++m_at) {
      const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
      if (c > '\\') continue;
      if (c == '"') {
        content = m_text.substr(start, m_at - start);
        ++m_at;
        return true;
      }
      if (c == '\\' || c < 0x20) return false;
    }
    return false;
  }

  bool readLine(std::string_view* values) {
    if (take() != '{') return false;
    if (peek() == '}') {
      ++m_at;
      return true;
    }
    for (;;) {
      std::string_view key, value;
      if (!readString(key) || take() != ':' || !readString(value)) return false;
      // A member named twice holds its last value, as in a parsed document.
      for (std::size_t i = 0; i < m_names.size(); ++i) {
        const std::string_view name = m_names[i];
        if (name.size() == key.size() && sameBytes(name.data(), key.data(), key.size())) {
          values[i] = value;
        }
      }
      const char next = take();
      if (next == '}') return true;
      if (next != ',') return false;
    }
  }

  std::string_view m_text;
  const std::vector<std::string_view>& m_names;
  std::size_t m_at = 0;
};

}  // namespace

int readOrderLines(std::string_view details, const std::vector<std::string_view>& names,
                   std::vector<std::string_view>& values, std::deque<std::string>& kept) {
  values.clear();
  kept.clear();
  const std::size_t width = names.size();
  if (StoredFormReader(details, names).read(values)) {
    return width == 0 ? 0 : static_cast<int>(values.size() / width);
  }
  values.clear();
  // Any other form: the document reads it.
  JsonDocument document;
  if (!document.parse(std::string(details))) return 0;
  const int count = document.arrayCount("详情页");
  for (int i = 0; i < count; ++i) {
    const std::string prefix = "详情页[" + std::to_string(i) + "].";
    for (std::size_t k = 0; k < width; ++k) {
      kept.push_back(document.getText(prefix + std::string(names[k])));
      values.push_back(kept.back());
    }
  }
  return count;
}

int forEachOrderLine(std::string_view details, const std::vector<std::string_view>& names,
                     const OrderLineVisitor& line) {
  thread_local std::vector<std::string_view> flat;
  thread_local std::deque<std::string> kept;
  const int count = readOrderLines(details, names, flat, kept);
  const std::size_t width = names.size();
  std::vector<std::string_view> values(width);
  for (int i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < width; ++k) values[k] = flat[i * width + k];
    line(values);
  }
  return count;
}

}  // namespace cz
