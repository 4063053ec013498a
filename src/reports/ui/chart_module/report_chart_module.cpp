// The chart module: Qt Charts' view of a 销售统计 page, opened by the program when the first
// 销售统计 window opens (see reports/ui/report_chart.h), so that Qt Charts and Qt OpenGL are not
// in the memory of a till that never shows a chart.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QPieSeries>
#include <QValueAxis>

#include <algorithm>

#include "reports/report_tables.h"
#include "reports/ui/report_chart.h"
#include "util/ui/qt_text.h"

namespace cz {
namespace {

QChart* makeChart(const ReportChart& data) {
  auto* chart = new QChart;
  chart->setTitle(qs(data.title));
  chart->legend()->setVisible(data.pie);
  chart->legend()->setAlignment(Qt::AlignBottom);
  if (data.pie) {
    auto* series = new QPieSeries;
    for (std::size_t i = 0; i < data.labels.size(); ++i) {
      QPieSlice* slice = series->append(qs(data.labels[i]) + " " + QString::number(data.values[i]),
                                        std::max(0.0, data.values[i]));
      slice->setLabelVisible(data.values[i] > 0);
    }
    chart->addSeries(series);
    return chart;
  }
  auto* set = new QBarSet(qs(data.title));
  QStringList labels;
  double top = 0;
  double bottom = 0;
  for (std::size_t i = 0; i < data.labels.size(); ++i) {
    *set << data.values[i];
    labels << qs(data.labels[i]);
    top = std::max(top, data.values[i]);
    bottom = std::min(bottom, data.values[i]);
  }
  auto* series = new QBarSeries;
  series->append(set);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setLabelsAngle(labels.size() > 12 ? -90 : 0);
  // A long range shows every bar but only some labels would fit: the axis font shrinks.
  QFont small = categories->labelsFont();
  small.setPointSize(labels.size() > 40 ? 6 : 8);
  categories->setLabelsFont(small);
  // Turned on end, a label would be cut to "…" for want of height; whole labels take what they
  // need.
  categories->setTruncateLabels(false);
  chart->addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  // Round ends and steps; a page with nothing in it gets 0 to 4 in whole steps, and small
  // figures (a few yuan) get the decimals their steps need, so no two labels read the same.
  values->setRange(bottom, top > bottom ? top * 1.1 : bottom + 4);
  values->applyNiceNumbers();
  const double step = (values->max() - values->min()) / std::max(1, values->tickCount() - 1);
  values->setLabelFormat(step >= 1 ? "%.0f" : step >= 0.1 ? "%.1f" : "%.2f");
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
  return chart;
}

}  // namespace
}  // namespace cz

extern "C" __attribute__((visibility("default"))) QWidget* cz_new_report_chart_view(
    QWidget* parent) {
  auto* view = new QChartView(parent);
  view->setObjectName("图表统计");
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

// Puts a new chart of `data` in the view and drops the one it showed.
extern "C" __attribute__((visibility("default"))) void cz_show_report_chart(
    QWidget* view, const cz::ReportChart& data) {
  auto* chartView = static_cast<QChartView*>(view);
  QChart* old = chartView->chart();
  chartView->setChart(cz::makeChart(data));
  delete old;
}
