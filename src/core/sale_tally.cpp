/*
 * Reads stored sale lines and sale-row amounts out of their texts and sums them for the reports.
 * saleLine turns one row of six texts, in kLineNames order, into a SaleLine. forEachSaleLine hands
 * lines out one at a time, while SaleLineReader::read gathers an order's lines in buffers it
 * reuses. SalesSums adds rows and lines as read, and tidyMoney rounds only when a sum is shown.
 */
#include "core/sale_tally.h"


#include "util/numbers.h"
#include "util/order_lines.h"

namespace cz {

namespace {

// saleLine reads by position, so this order must match its indices.
const std::vector<std::string_view> kLineNames = {"商品名称", "条码", "数量",
                                                  "总价",     "实收", "进货价"};

// A line from the texts of kLineNames, in that order.
SaleLine saleLine(const std::string_view* v) {
  SaleLine line;
  line.name = v[0];
  line.barcode = v[1];
  line.quantity = readNumber(v[2]);
  line.total = readNumber(v[3]);
  line.received = readNumber(v[4]);
  line.costPrice = readNumber(v[5]);
  return line;
}

}  // namespace

void forEachSaleLine(std::string_view details, const std::function<void(const SaleLine&)>& each) {
  forEachOrderLine(details, kLineNames, [&each](const std::vector<std::string_view>& v) {
    each(saleLine(v.data()));
  });
}

const std::vector<SaleLine>& SaleLineReader::read(std::string_view details) {
  const int count = readOrderLines(details, kLineNames, m_values, m_kept);
  m_lines.clear();
  // m_values holds the count rows flat, six texts each, so row i starts at i * 6.
  for (int i = 0; i < count; ++i) m_lines.push_back(saleLine(m_values.data() + i * kLineNames.size()));
  return m_lines;
}

double tidyMoney(double value) {
  const double rounded = round1(value);
  // A value that rounds to negative zero compares equal to 0 and is replaced by plain 0.0.
  return rounded == 0 ? 0.0 : rounded;
}

OrderAmounts readOrderAmounts(std::string_view due, std::string_view received,
                              std::string_view points, std::string_view payment) {
  OrderAmounts order{readNumber(due), readNumber(received), readNumber(points), -1};
  // payment stays −1 unless the text equals one of the four names exactly.
  for (int i = 0; i < 4; ++i) {
    if (payment == kPaymentMethods[i]) order.payment = i;
  }
  return order;
}

void SalesSums::addOrder(std::string_view dueText, std::string_view receivedText,
                         std::string_view pointsText, std::string_view payment) {
  add(readOrderAmounts(dueText, receivedText, pointsText, payment));
}

void SalesSums::add(const OrderAmounts& order) {
  ++orders;
  due += order.due;
  received += order.received;
  points += order.points;
  // A row with an unknown payment text still adds to received, but to no byPayment column.
  if (order.payment >= 0) byPayment[order.payment] += order.received;
}

void SalesSums::addLine(const SaleLine& line) {
  if (line.isReturn()) {
    ++returnLines;
    returnAmount += line.received;
  } else {
    ++saleLines;
    saleAmount += line.received;
  }
}

}  // namespace cz
