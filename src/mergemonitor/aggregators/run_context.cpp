/*
 * Copies the spider names and then the three extension lists into the run settings; the extensions
 * are joined in a local string, so a failure there leaves document_media_exts unchanged.
 */
#include "mergemonitor/aggregators/run_context.h"

#include "shared/tmdm.h"

namespace orv::agg {

Status RunSettings::TakeLookupLists(shared::TMDM& lookups) {
  auto spiders = lookups.GetSpiderNames();
  if (!spiders.ok()) return spiders.status();
  spider_names = std::move(*spiders);
  std::string exts;
  for (const char* type : {"document", "audio", "video"}) {
    auto dots = lookups.GetExtensionDots(type);
    if (!dots.ok()) return dots.status();
    exts += *dots;
  }
  document_media_exts = std::move(exts);
  return Status::Ok();
}

}  // namespace orv::agg
