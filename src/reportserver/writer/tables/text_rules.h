#pragma once
// Text rules of the report tables: shares, country names, date texts, the paid-traffic and
// active-content tests, URL decoding, soft breaks, search-engine logos and the number formats.
//
// Every result is plain text unless its comment says markup; callers escape plain text where it
// is written.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"
#include "reportserver/data/report_names.h"

namespace orv::report::tables {

class TableHost;

// value * 100 / base when the base is above 0, else 0.
double Percentage(double base, double value);
// printf "%6.2f" (blank-padded to six characters), and the same trimmed.
std::string Fixed62(double value);
std::string Fixed62Trimmed(double value);
// "#,##0.00": two decimals rounded half away from zero, "," between the thousands.
std::string ThousandsTwoDecimals(double value);

// The language text of the country of ".<code>" or of a host name's last part; the "FinUnknown"
// text for an empty text, one that starts with a digit, one without a "." or with nothing after
// its last ".".
std::string CountryName(TableHost& host, std::string_view text);
// "<first three letters of FinDay+weekday>, <FinMonth+month> d yyyy" of a date; empty for 0.
std::string DateText(TableHost& host, dt::DateTime date);
// True for paid traffic: the lower-cased text holds "googlesyndication", "googleadservices",
// "overture" or "ppc", or the drill-down filter holds "\"PPC".
bool IsPaidTraffic(std::string_view text, std::string_view drill_filter);
// True when the lower-cased text holds an active tag ("<scrip", "lt;scrip", "<obje", "lt;obje",
// "<applet", "lt;applet"): such a value is never made into a link.
bool HasActiveContent(std::string_view text);
// True when the value may be written as a link target: no active content, and either an http or
// https URL or a value with no scheme of its own (so "javascript:" and "file:" never link).
bool MayLink(std::string_view value);
// Markup: the escaped text with "/&shy;" after every "/".
std::string SoftBreakSlashes(std::string_view text);
std::string RemoveBlanks(std::string_view text);
// Blanks removed, then every "%" followed by two hexadecimal digits (trimmed) replaced by the
// character of that code, first "%" first; a "%" without two hexadecimal digits (or giving code 0)
// ends the decoding there.
std::string DecodeUrlText(std::string_view text);
// Markup: the search engine's logo image of a name.
std::string SearchEngineLogo(std::string_view name, bool asp_mode);
using report::IsCountryRefererStat;
// "RRGGBB" of a colour held as 0x00BBGGRR.
std::string ColourHex(std::uint32_t colour);

}  // namespace orv::report::tables
