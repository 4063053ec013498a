// The libxlsxwriter functions that the XLSX export calls, each passed on to the library opened at
// the first export (see LazyLibrary). Linked in, it brought OpenSSL's libcrypto with it: about
// 1.7 MB of every till's memory for a report most tills never export.
#include <xlsxwriter.h>

#include "reports/xlsx_library.h"
#include "util/lazy_library.h"

namespace cz {

namespace {
LazyLibrary g_libxlsxwriter("libxlsxwriter.so.4", "无法加载写XLSX文件的库：");
}  // namespace

bool loadXlsxLibrary(std::string& error) {
  return g_libxlsxwriter.load(error);
}

}  // namespace cz

using cz::g_libxlsxwriter;

CZ_LAZY_FUNCTION(g_libxlsxwriter, workbook_new, (const char* filename), (filename))
CZ_LAZY_FUNCTION(g_libxlsxwriter, workbook_add_format, (lxw_workbook * workbook), (workbook))
CZ_LAZY_FUNCTION(g_libxlsxwriter, workbook_add_worksheet,
                 (lxw_workbook * workbook, const char* sheetname), (workbook, sheetname))
CZ_LAZY_FUNCTION(g_libxlsxwriter, workbook_close, (lxw_workbook * workbook), (workbook))
CZ_LAZY_FUNCTION(g_libxlsxwriter, format_set_bold, (lxw_format * format), (format))
CZ_LAZY_FUNCTION(g_libxlsxwriter, worksheet_write_string,
                 (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                  lxw_format* format),
                 (worksheet, row, col, string, format))
CZ_LAZY_FUNCTION(g_libxlsxwriter, worksheet_write_number,
                 (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number,
                  lxw_format* format),
                 (worksheet, row, col, number, format))
CZ_LAZY_FUNCTION(g_libxlsxwriter, worksheet_set_column,
                 (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col,
                  double width, lxw_format* format),
                 (worksheet, first_col, last_col, width, format))
CZ_LAZY_FUNCTION(g_libxlsxwriter, lxw_strerror, (lxw_error error_num), (error_num))
