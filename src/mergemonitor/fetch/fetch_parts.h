#pragma once
// The fetch steps as the pieces the per-profile driver owns: the log download (TfrmDownLd) and
// the archive extractor (TfrmUnzip) behind the driver's LogDownloader and ArchiveExtractor
// interfaces, made for a driver (TfrmProcessBrkdown::Parts::make_downloader / make_extractor).

#include <memory>

#include "mergemonitor/core/archive_extractor.h"
#include "mergemonitor/core/breakdown_engine.h"
#include "mergemonitor/fetch/fetch_driver.h"
#include "mergemonitor/fetch/tfrmdownld.h"
#include "mergemonitor/run/driver_parts.h"
#include "platform/archive/archive.h"

namespace orv::merge {

// The download for `driver` (which must outlive it). `expand` expands the name macros of the
// remote-list entries; `log_list`, when given, receives the status and command lines (masked).
std::unique_ptr<LogDownloader> MakeFtpLogDownloader(BreakdownDriver& driver,
                                                    TfrmDownLd::ExpandMacros expand = {},
                                                    LineSink* log_list = nullptr);

// The extractor for `driver`. Entries it refuses and an archive that breaks off part way are
// reported to the driver's profile error; the files extracted safely are still handed on (the
// result is their first file). Only when nothing could be extracted is the result a failure.
// `texts`, when given, receives the extractor's event texts.
std::unique_ptr<ArchiveExtractor> MakeLogArchiveExtractor(BreakdownDriver& driver,
                                                          const archive::ExtractLimits& limits = {},
                                                          LineSink* texts = nullptr);

}  // namespace orv::merge
