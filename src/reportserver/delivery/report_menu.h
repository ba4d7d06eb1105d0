#pragma once
// The report menu of the static site: the reports a run writes, under their menu headings, in
// menu order, with the profile types each serves. It stands for the content table of the report
// data module until that table carries the headings; its names are the engine's report names.

#include <vector>

#include "reportserver/delivery/site_catalogue.h"

namespace orv::delivery {

const std::vector<MenuEntry>& DefaultReportMenu();

}  // namespace orv::delivery
