/*
 * The Qt window of the sales or purchase order list, forwarding every control to an
 * OrderListPresenter. The window holds search boxes, a payment combo, two date pickers with a
 * range checkbox, paging buttons, a jump box, a grid and a right-click menu. Actions that change
 * the list run through `on`, which calls the presenter and then render; render only retitles the
 * window, because the grid view draws straight from the presenter's grid. The controls are copied
 * into presenter.search only before 查询, so paging and load-all keep the search that was last run.
 */
#include "history/ui/order_list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/app_context.h"
#include "util/clock.h"
#include "util/ui/child_views.h"
#include "util/ui/grid_view.h"
#include "util/ui/placed_controls.h"
#include "util/ui/qt_text.h"

namespace cz {

namespace {

// Takes the picker's year, month and day as they are, with no time of day.
CalendarDay dayOf(const QDateEdit* picker) {
  const QDate d = picker->date();
  return {d.year(), d.month(), d.day()};
}

}  // namespace

// Building m_presenter already loads every order, so the render at the end of this constructor
// shows that first page's caption.
OrderListWindow::OrderListWindow(AppContext& app, OrderKind kind, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(this), m_presenter(app, m_dialogs, kind) {
  setObjectName(kind == OrderKind::Sale ? "出货订单记录" : "采购订单记录");
  setGeometry(50, 50, OrderListPresenter::kWidth, OrderListPresenter::kHeight);

  label(this, "透明标签1", "订单号", {8, 15, 49, 24});
  m_order = edit(this, "编辑框订单", {54, 12, 166, 30});
  label(this, "透明标签2", m_presenter.customerLabel(), {8, 53, 49, 24});
  m_customer = edit(this, "编辑框客户", {54, 50, 166, 30});
  label(this, "透明标签3", "详情", {250, 16, 49, 24});
  m_details = edit(this, "编辑框详情", {308, 13, 198, 30});
  label(this, "透明标签4", "付款方式", {248, 54, 64, 24});
  m_payment = new QComboBox(this);
  m_payment->setObjectName("组合框1");
  m_payment->setGeometry(308, 54, 198, 24);
  for (const std::string& item : OrderListPresenter::paymentItems()) m_payment->addItem(qs(item));
  // Both pickers start on the clock's today. They only matter once 选择框1 is checked, because
  // readSearch copies that checkbox into search.dateRange.
  const LocalDateTime today = app.clock.now();
  label(this, "透明标签5", "日期", {538, 14, 49, 24});
  m_date1 = datePicker(this, "日期框1", {578, 15, 162, 24}, "yyyy-M-d");
  m_date1->setDate(QDate(today.year, today.month, today.day));
  label(this, "透明标签6", "日期", {538, 55, 49, 24});
  m_date2 = datePicker(this, "日期框2", {578, 56, 162, 24}, "yyyy-M-d");
  m_date2->setDate(QDate(today.year, today.month, today.day));
  m_dateRange = new QCheckBox(QString::fromUtf8("指定日期"), this);
  m_dateRange->setObjectName("选择框1");
  m_dateRange->setGeometry(743, 33, 76, 32);

  auto* query = button(this, "超级查询", "查询", {m_presenter.queryButtonLeft(), 36, 84, 26});
  auto* first = button(this, "超级首", "|<", {907, 36, 38, 26});
  auto* previous = button(this, "超级上", "<<", {945, 36, 38, 26});
  auto* next = button(this, "超级下", ">>", {983, 36, 38, 26});
  auto* last = button(this, "超级尾", ">|", {1021, 36, 38, 26});
  auto* jump = button(this, "超级跳", "跳到", {1059, 36, 38, 26});
  m_jump = edit(this, "编辑框跳到", {1097, 36, 56, 26});

  if (kind == OrderKind::Sale) {
    // 统计 sits directly above 查询 at the same left edge, and exists on the sales list only.
    auto* statistics = button(this, "按钮统计", "统计", {m_presenter.queryButtonLeft(), 6, 84, 26});
    connect(statistics, &QPushButton::clicked, this, [this] { m_presenter.statisticsClicked(); });
  }

  m_grid = new GridView(m_presenter.grid(), this);
  m_grid->setObjectName("高级表格");
  m_grid->setGeometry(0, 88, 1168, 638);

  m_menu = new QMenu(this);
  m_menu->setObjectName("菜单");
  QAction* loadAll = m_menu->addAction(QString::fromUtf8("加载所有订单"));
  m_menu->addSeparator();
  QAction* detail = m_menu->addAction(QString::fromUtf8("查看订单清单"));
  m_menu->addSeparator();
  QAction* remove = m_menu->addAction(QString::fromUtf8("删除订单"));

  // Wraps a handler so the caption is refreshed after it runs. The jump-text check, the double
  // click and 查看订单清单 are connected without it and leave the caption alone.
  auto on = [this](auto&& handler) {
    return [this, handler] {
      handler();
      render();
    };
  };
  connect(query, &QPushButton::clicked, this, on([this] {
            readSearch();
            m_presenter.runSearch();
          }));
  connect(first, &QPushButton::clicked, this, on([this] { m_presenter.firstPage(); }));
  connect(previous, &QPushButton::clicked, this, on([this] { m_presenter.previousPage(); }));
  connect(next, &QPushButton::clicked, this, on([this] { m_presenter.nextPage(); }));
  connect(last, &QPushButton::clicked, this, on([this] { m_presenter.lastPageClicked(); }));
  connect(jump, &QPushButton::clicked, this, on([this] { m_presenter.jump(ss(m_jump->text())); }));
  // setText fires textChanged again. Writing back only when the checked text differs stops the
  // repeat once the presenter returns the text unchanged.
  connect(m_jump, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString checked = qs(m_presenter.jumpTextChecked(ss(text)));
    if (checked != text) m_jump->setText(checked);
  });
  // The cell under the cursor is ignored; the menu's actions work on the presenter's current row.
  connect(m_grid, &GridView::rightButtonReleased, this,
          [this](int, int) { m_menu->popup(QCursor::pos()); });
  connect(m_grid, &GridView::cellDoubleClicked, this,
          [this](int, int) { m_presenter.showDetail(); });
  connect(loadAll, &QAction::triggered, this, on([this] { m_presenter.loadAll(); }));
  connect(detail, &QAction::triggered, this, [this] { m_presenter.showDetail(); });
  connect(remove, &QAction::triggered, this, on([this] { m_presenter.deleteOrder(); }));

  render();
}

// Copies every search control, including the empty ones. paymentIndex is the combo's index, which
// lines up with paymentItems, where 0 is "所有".
void OrderListWindow::readSearch() {
  OrderSearch& s = m_presenter.search;
  s.orderNumber = ss(m_order->text());
  s.customer = ss(m_customer->text());
  s.details = ss(m_details->text());
  s.paymentIndex = m_payment->currentIndex();
  s.dateRange = m_dateRange->isChecked();
  s.firstDay = dayOf(m_date1);
  s.lastDay = dayOf(m_date2);
}

void OrderListWindow::render() {
  setWindowTitle(qs(m_presenter.caption()));
}

OrderListWindow::~OrderListWindow() {
  deleteViewsFirst(this);
}

}  // namespace cz
