/*
 * Finds the chart module beside the running program or in the package's module folder, opens it
 * once, and calls its two entry points by name. When opening or lookup fails, newReportChartView
 * returns a label holding the reason, and showReportChart recognises that label and draws nothing.
 */
#include "reports/ui/report_chart.h"

#include <QLabel>

#include <filesystem>
#include <string>
#include <system_error>

#include "util/lazy_library.h"
#include "util/ui/qt_text.h"

namespace cz {

namespace {

constexpr const char* kModuleFile = "chenzhou-charts.so";

// Beside the program (a build folder), else in the package's library folder
// (/usr/bin/chenzhou-pos → /usr/lib/chenzhou-pos/modules/).
std::string modulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kModuleFile;
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path beside = folder / kModuleFile;
  if (std::filesystem::exists(beside, error)) return beside.string();
  return (folder.parent_path() / "lib" / "chenzhou-pos" / "modules" / kModuleFile).string();
}

// Both statics are built on the first call, so the path is worked out once, and `path`, built
// first, is destroyed after the module that holds its text.
LazyLibrary& chartModule() {
  static const std::string path = modulePath();
  static LazyLibrary module(path.c_str(), "无法加载图表：");
  return module;
}

}  // namespace

QWidget* newReportChartView(QWidget* parent) {
  std::string error;
  if (chartModule().load(error)) {
    if (auto make = reinterpret_cast<NewChartView>(chartModule().symbol(kNewChartViewSymbol))) {
      return make(parent);
    }
    // The module opened but lacks the entry point, so the label names the missing symbol.
    error = std::string("无法加载图表：") + kNewChartViewSymbol;
  }
  auto* label = new QLabel(qs(error), parent);
  label->setObjectName("图表统计");
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

void showReportChart(QWidget* view, const ReportChart& chart) {
  // A label means the module never loaded, so there is no chart to draw into.
  if (qobject_cast<QLabel*>(view)) return;
  if (auto show = reinterpret_cast<ShowChart>(chartModule().symbol(kShowChartSymbol))) {
    show(view, chart);
  }
}

}  // namespace cz
