#pragma once
// The chart beside a 销售统计 page. Qt Charts, and Qt OpenGL under it, live in a module of their
// own (chenzhou-charts.so), opened when the first 销售统计 window opens: linked into the program,
// they were mapped and relocated at every start, in every till's memory, for a window most days
// never open.

class QWidget;

namespace cz {

struct ReportChart;

// The module's entry points, by these names.
inline constexpr const char* kNewChartViewSymbol = "cz_new_report_chart_view";
inline constexpr const char* kShowChartSymbol = "cz_show_report_chart";
using NewChartView = QWidget* (*)(QWidget* parent);
using ShowChart = void (*)(QWidget* view, const ReportChart& chart);

// The chart view on `parent`, named "图表统计": Qt Charts' view from the module, or, when the
// module cannot be opened, a label saying so (the table beside it works either way).
QWidget* newReportChartView(QWidget* parent);
// Draws `chart` in a view newReportChartView made; nothing on the label.
void showReportChart(QWidget* view, const ReportChart& chart);

}  // namespace cz
