#pragma once
// The system tables of Datamain (<base>/Datamain/datamain.db): profiles, global settings,
// schedules, profile groups, IP ranges and the small lookup tables the data modules open.
//
// Field order, kinds, widths and new-record values are those every program of the system shares;
// the numeric widths and the index tags beyond the search keys are this installation's choice and
// are written down here, in one place.

#include <string_view>

#include "platform/xbase/catalogue.h"

namespace orv::shared {

inline constexpr std::string_view kDatamainFolder = "Datamain";
inline constexpr std::string_view kDatamainFile = "datamain.db";

inline constexpr std::string_view kSiteTable = "sSite";
inline constexpr std::string_view kGlobalTable = "Global";
inline constexpr std::string_view kScheduleTable = "Schedule";
inline constexpr std::string_view kProfilesAllowedTable = "profilesallowed";
inline constexpr std::string_view kIPMasterTable = "IPMaster";
inline constexpr std::string_view kIPMasterNewTable = "IPMasternew";
inline constexpr std::string_view kIPCountryTable = "IPCountry";
inline constexpr std::string_view kReportsTable = "Reports";
inline constexpr std::string_view kWorldTable = "world";
inline constexpr std::string_view kSEngineTable = "sengine";
inline constexpr std::string_view kSMainTable = "sMain";

// Width of the stored (encoded) form of a short secret: 25 bytes as hexadecimal pairs.
inline constexpr int kStoredSecretWidth = 50;

// The catalogue of every Datamain table, built once; valid for the life of the process.
const xbase::Catalogue& DatamainCatalogue();

}  // namespace orv::shared
