#pragma once
// Report pieces the statistical windows share.
#include "platform/qt/Report.h"

namespace belvaro {

// "Page k/n" centred on every page at `topMm`, n from the layout's own page
// count (tables included); nothing when the report has one page.
void AddPageLabels(platform::TReportLayout& report, double topMm);

}  // namespace belvaro
