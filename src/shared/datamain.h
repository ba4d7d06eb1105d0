#pragma once
// Operations on the system tables of Datamain that every program shares: opening the file, the
// number and the values of a new profile, and the stored form of the secrets in the tables.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"
#include "shared/stored_value.h"

namespace orv::shared {

// Profile numbers never pass nine digits, so they always fit the integer field.
inline constexpr std::int64_t kMaxProfileIndex = 999'999'999;

// Opens <base>/Datamain/datamain.db (the folder is found without case; file and tables are
// created when missing unless read-only). NotFound when the Datamain folder is missing.
Result<std::unique_ptr<xbase::Database>> OpenDatamain(const std::filesystem::path& base,
                                                      xbase::DatabaseOptions options = {});

// The number the profile table has always given a new profile: the seconds and milliseconds of
// `now` ("sszzz") followed by the record count plus one as at least four digits.
std::int64_t ProfileIndexCandidate(dt::DateTime now, std::int64_t record_count);

// A number for a new profile of `site` that no record holds (deleted records included, so a
// number is never reused before a pack and never collides after one): the candidate above when it
// is free and has at most nine digits, else the largest number in use plus one, else (at the nine-
// digit limit) the lowest free number. Unique within the open transaction of the table's
// database; AppendProfile holds one. Io on an SQLite failure; Refused when every number is taken.
Result<std::int64_t> NewProfileIndex(xbase::Table& site, dt::DateTime now);

// Fills the values of a new profile record of `site` (in insert state, catalogue defaults already
// there): PROFINDEX from NewProfileIndex; SIMPACKAGE, XSCRIPTS, XJUNK, XIMAGES, XUSECOOKIE and
// VISITLEN copied from the first Global record (blank when there is none); CAMPIDENT "source",
// PROTECT false, CNTVISIT "Each file".
Status FillNewProfileDefaults(xbase::Table& site, const dt::Clock& clock);

// FillNewProfileDefaults as an after-append hook of the profile table. The clock must outlive it.
xbase::AfterAppendHook NewProfileHook(const dt::Clock& clock);

// Appends a profile in one transaction of the table's database: Append (the hook fills the new-
// profile values when installed; otherwise FillNewProfileDefaults runs), `fill` sets the caller's
// fields, Post, Commit. On any failure nothing is stored and the failure is returned.
Status AppendProfile(xbase::Table& site, const dt::Clock& clock,
                     const std::function<Status(xbase::Table&)>& fill);

// Secrets kept in the tables (Global EPASSWORD and MAPIPASS, sSite BRNPASS, profilesallowed
// PASSWORD). WriteSecretField refuses a secret longer than 25 characters (Code::kInvalid, the
// secret never in the message) and stores the 50-digit form; ReadSecretField decodes it.
Status WriteSecretField(xbase::Table& table, std::string_view field, std::string_view secret,
                        const StoredValueKey& key = DefaultStoredValueKey());
std::string ReadSecretField(const xbase::Table& table, std::string_view field,
                            const StoredValueKey& key = DefaultStoredValueKey());

}  // namespace orv::shared
