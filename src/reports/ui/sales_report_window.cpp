/*
 * Builds the 销售统计 window at fixed positions and routes each control's signal to the presenter,
 * then redraws everything from the presenter's state through render(). render() lays out the table
 * and chart, writes the state back into the controls with their signals blocked, and calls
 * showPage() only when the page or result number differs from what is shown. showPage() feeds
 * ReportTableModel and the chart view from the presenter.
 */
#include "reports/ui/sales_report_window.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "core/app_context.h"
#include "reports/ui/report_chart.h"
#include "util/ui/placed_controls.h"
#include "util/ui/qt_text.h"

namespace cz {

// A page's table for the view: no item objects, so a year's goods stay cheap. The totals row
// is bold; number columns are right-aligned.
class ReportTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A reset tells the view to drop every row, column and header at once, since a new table may
  // differ in both counts.
  void setTable(ReportTable table) {
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
  }
  // A flat table: only the invisible root has children.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_table.headers.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto& row = m_table.rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
      case Qt::DisplayRole:
        // A row shorter than the headers shows empty cells for the missing columns.
        return column < row.size() ? qs(row[column]) : QString();
      case Qt::TextAlignmentRole:
        // Columns before textColumns are text and left-aligned; with textColumns 1, column 0 is
        // left and every other column right.
        return index.column() < m_table.textColumns
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
      case Qt::FontRole:
        // Only the last row, the totals row, is bold.
        if (index.row() + 1 == rowCount({})) {
          QFont bold;
          bold.setBold(true);
          return bold;
        }
        return {};
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // The totals row gets no number: with 5 rows, sections 0 to 3 read 1 to 4 and section 4 is
    // blank.
    if (orientation == Qt::Vertical) return section + 1 < rowCount({}) ? QString::number(section + 1) : QString();
    return qs(m_table.headers[static_cast<std::size_t>(section)]);
  }

 private:
  ReportTable m_table;
};

namespace {

QDate qtDate(const ReportDay& day) {
  return {day.year, day.month, day.day};
}

ReportDay reportDay(const QDate& date) {
  return {date.year(), date.month(), date.day()};
}

}  // namespace

SalesReportWindow::SalesReportWindow(AppContext& app, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(this), m_presenter(app, m_dialogs) {
  setObjectName("销售统计");
  setWindowTitle(QString::fromUtf8("销售统计"));
  resize(1180, 720);

  auto* periodLabel = new QLabel(QString::fromUtf8("时间："), this);
  periodLabel->setObjectName("标签时间");
  periodLabel->setGeometry(10, 12, 40, 26);
  m_period = new QComboBox(this);
  m_period->setObjectName("组合框时间");
  m_period->setGeometry(50, 12, 80, 26);
  for (const std::string& item : SalesReportPresenter::periodItems()) m_period->addItem(qs(item));
  m_first = datePicker(this, "日期框1", {140, 12, 120, 26}, "yyyy-MM-dd");
  label(this, "标签至", "至", {266, 12, 20, 26});
  m_last = datePicker(this, "日期框2", {286, 12, 120, 26}, "yyyy-MM-dd");
  m_query = button(this, "按钮查询", "查询", {416, 12, 70, 26});
  m_export = button(this, "按钮导出", "导出", {492, 12, 70, 26});
  m_progress = new QProgressBar(this);
  m_progress->setObjectName("进度条");
  m_progress->setGeometry(580, 14, 200, 22);
  m_progress->setRange(0, 100);
  m_cancel = button(this, "按钮取消", "取消", {788, 12, 70, 26});

  m_tabs = new QTabBar(this);
  m_tabs->setObjectName("选择夹页");
  m_tabs->setGeometry(10, 48, 500, 28);
  // Tabs are added in page order, so a tab index is a page number, which pageChosen and render
  // rely on.
  for (int page = 0; page < kReportPageCount; ++page) {
    m_tabs->addTab(qs(pageTitle(static_cast<ReportPage>(page))));
  }

  m_model = new ReportTableModel(this);
  m_table = new QTableView(this);
  m_table->setObjectName("表格统计");
  m_table->setModel(m_model);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->verticalHeader()->setDefaultSectionSize(22);
  // This may be a label rather than a chart view when the chart module cannot be opened.
  m_chart = newReportChartView(this);
  m_status = new QLabel(this);
  m_status->setObjectName("标签状态");

  // activated fires only on a user's choice, not on the setCurrentIndex that render does.
  connect(m_period, &QComboBox::activated, this, [this](int index) {
    m_presenter.periodChosen(index);
    render();
  });
  const auto datesEdited = [this] {
    readDates();
    render();
  };
  // dateChanged also fires when render sets the dates, which is why render blocks these signals.
  connect(m_first, &QDateEdit::dateChanged, this, datesEdited);
  connect(m_last, &QDateEdit::dateChanged, this, datesEdited);
  // The pickers' dates are read again before the query, so it always uses what they show.
  connect(m_query, &QPushButton::clicked, this, [this] {
    readDates();
    m_presenter.queryClicked();
    render();
  });
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    m_presenter.cancelClicked();
    render();
  });
  connect(m_export, &QPushButton::clicked, this, [this] {
    m_presenter.exportClicked();
    render();
  });
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int page) {
    m_presenter.pageChosen(page);
    render();
  });
  // State changes the presenter announces on its own also redraw the window.
  m_presenter.onChanged([this] { render(); });

  m_presenter.created();
  render();
}

SalesReportWindow::~SalesReportWindow() = default;

void SalesReportWindow::readDates() {
  m_presenter.datesChanged(reportDay(m_first->date()), reportDay(m_last->date()));
}

void SalesReportWindow::render() {
  const SalesReportState& state = m_presenter.state();
  const int w = width(), h = height();
  // The table takes the left 11/20 of the width less a 15-pixel gap and the chart the rest: at
  // 1180 by 720, the table is 634 wide at x 10, the chart 521 wide at x 649, both 605 high.
  m_table->setGeometry(10, 80, w * 11 / 20 - 15, h - 115);
  m_chart->setGeometry(w * 11 / 20, 80, w - w * 11 / 20 - 10, h - 115);
  m_status->setGeometry(10, h - 30, w - 20, 24);

  {
    // Blocked, so writing the state back cannot call readDates or periodChosen and loop back into
    // render.
    const QSignalBlocker blockPeriod(m_period), blockFirst(m_first), blockLast(m_last);
    m_period->setCurrentIndex(static_cast<int>(state.period));
    m_first->setDate(qtDate(state.first));
    m_last->setDate(qtDate(state.last));
  }
  m_progress->setValue(state.progress);
  m_progress->setVisible(state.busy);
  m_cancel->setVisible(state.busy);
  m_query->setEnabled(!state.busy);
  m_export->setEnabled(!state.busy && state.hasReport);
  m_status->setText(qs(state.status));
  // Set only when it differs, with signals blocked, so pageChosen is not called again.
  if (m_tabs->currentIndex() != static_cast<int>(state.page)) {
    const QSignalBlocker blockTabs(m_tabs);
    m_tabs->setCurrentIndex(static_cast<int>(state.page));
  }
  // Table and chart are rebuilt only for a new page or result, not on every progress tick or
  // resize.
  if (state.hasReport &&
      (m_shownPage != static_cast<int>(state.page) || m_shownResult != state.resultNumber)) {
    showPage();
  }
}

void SalesReportWindow::showPage() {
  const SalesReportState& state = m_presenter.state();
  // Recorded first, so that render skips showPage until the page or result changes again.
  m_shownPage = static_cast<int>(state.page);
  m_shownResult = state.resultNumber;
  m_model->setTable(m_presenter.table());
  m_table->resizeColumnsToContents();
  showReportChart(m_chart, m_presenter.chart());
}

void SalesReportWindow::resizeEvent(QResizeEvent* event) {
  // The table and chart are sized from the window in render, so each resize lays them out again.
  QWidget::resizeEvent(event);
  render();
}

}  // namespace cz
