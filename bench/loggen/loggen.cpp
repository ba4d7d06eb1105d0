/*
 * Writes a synthetic web server log in combined or W3C form from a seeded random stream.
 * GenerateLog draws a pool of clients, then builds one request per loop turn, with a clock that
 * never runs backwards and visits in which one client's lines follow each other and share a chain
 * of referers. Every choice draws from the same Rng, so adding, dropping or moving a draw, or
 * resizing a table, changes the lines after it. Logs already cached under the same name would then
 * no longer match.
 */
#include "loggen/loggen.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace orv::bench {

namespace {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The step is odd, so the state passes through all 2^64 values before it repeats, whatever the
    // seed. The lines below only scramble a copy; the state itself stays a plain counter.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  // Takes one draw whatever the percentage: 0 is never true, 100 always is.
  bool Chance(int percent) { return Below(100) < static_cast<std::uint32_t>(percent); }

 private:
  std::uint64_t state_;
};

// Client keeps its index into this table in 8 bits, which limits the table to 256 entries.
constexpr std::array<std::string_view, 12> kAgents = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.2 Safari/605.1.15",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.2 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Mobile Safari/537.36",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)",
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 "
    "Safari/537.36",
    "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko",
    "Opera/9.80 (Windows NT 6.1; U; en) Presto/2.10.289 Version/12.02",
    "curl/7.88.1",
};

constexpr std::array<std::string_view, 24> kPages = {"/",
                                                     "/index.html",
                                                     "/about/",
                                                     "/about/team.html",
                                                     "/products/",
                                                     "/products/widget.php",
                                                     "/products/gadget.php",
                                                     "/products/list.asp",
                                                     "/support/faq.htm",
                                                     "/support/contact.asp",
                                                     "/blog/",
                                                     "/blog/2016/03/launch.html",
                                                     "/blog/2016/02/notes.html",
                                                     "/search.php",
                                                     "/cart/view.asp",
                                                     "/cart/checkout.asp",
                                                     "/news/today.shtml",
                                                     "/downloads/",
                                                     "/downloads/setup.exe",
                                                     "/downloads/manual.pdf",
                                                     "/docs/guide.html",
                                                     "/docs/api/index.html",
                                                     "/careers.html",
                                                     "/legal/privacy.html"};
// Requests for these never become the referer of a later line and never carry a query.
constexpr std::array<std::string_view, 10> kAssets = {"/images/logo.gif",
                                                      "/images/banner.jpg",
                                                      "/images/icons/cart.png",
                                                      "/favicon.ico",
                                                      "/css/site.css",
                                                      "/css/print.css",
                                                      "/js/jquery.min.js",
                                                      "/js/site.js",
                                                      "/images/products/widget-large.jpg",
                                                      "/images/products/gadget-small.png"};
constexpr std::array<std::string_view, 8> kQueries = {
    "id=17",          "id=42&lang=en",  "q=blue+widget",         "page=2&sort=price",
    "cat=tools&id=7", "ref=newsletter", "session=abc123&step=2", "lang=de"};
// The first five carry search words in a parameter, p in the third and q in the others; the last
// is a plain link page without any.
constexpr std::array<std::string_view, 6> kSearch = {
    "http://www.google.com/search?q=blue+widgets&hl=en",
    "https://www.bing.com/search?q=gadget+price",
    "http://search.yahoo.com/search?p=widget+support",
    "https://duckduckgo.com/?q=widget+manual",
    "http://www.google.de/search?q=widget+kaufen",
    "http://www.example-portal.com/links.html"};

// The address is stored as terminated text, at most 15 characters and the end mark; agent and user
// are indexes into kAgents and kUsers.
struct Client {
  std::array<char, 40> ip{};
  std::uint8_t agent = 0;
  std::uint8_t user = 0;  // 0 = anonymous
};

// Entry 0 is the log's mark for no user, which makes a zero index anonymous. The draw in
// GenerateLog covers entries 1 to 3, so a name added here also needs a wider range there.
constexpr std::array<std::string_view, 4> kUsers = {"-", "alice", "bob", "DOMAIN\\carol"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Civil date of days since 1970-01-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Counts from 1 March of year 0, which puts the leap day at the end of a year. Day 16861 becomes
  // 736329: era 5, day 5844 of the era, year 16 of the era, day 0 of that year, which gives 1
  // March 2016.
  z += 719468;
  // Rounds down for negative values too, so the day within the era stays in 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months run from 0 for March to 11 for February.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

// The match is exact and case-sensitive; any other name gives Invalid.
Result<LogFormatKind> LogFormatByName(const std::string& name) {
  if (name == "combined") return LogFormatKind::kCombined;
  if (name == "w3c") return LogFormatKind::kW3c;
  return Status::Invalid("unknown log format \"" + name + "\" (combined, w3c)");
}

Result<LogGenResult> GenerateLog(const LogGenOptions& options, const std::string& file_path) {
  // Mode "wb" empties an existing file and writes the line ends exactly as formatted.
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file_path.c_str(), "wb"));
  if (!out) return Status::Io("cannot write " + file_path);
  std::vector<char> buffer(1 << 20);
  // Has to come before the first write to the stream.
  std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());

  Rng rng(options.seed);
  // Visits average 6.5 lines, so a million lines make about 154,000 visits, some 38 for each
  // client.
  std::vector<Client> clients(4000);
  for (Client& c : clients) {
    // The first number lies in 10 to 209 and the last in 1 to 254.
    std::snprintf(c.ip.data(), c.ip.size(), "%u.%u.%u.%u", 10 + rng.Below(200), rng.Below(256),
                  rng.Below(256), 1 + rng.Below(254));
    c.agent = static_cast<std::uint8_t>(rng.Below(kAgents.size()));
    c.user = static_cast<std::uint8_t>(rng.Chance(5) ? 1 + rng.Below(3) : 0);
  }

  // 1 March 2016 00:00:00 UTC.
  std::int64_t seconds = 16861LL * 86400;
  // No real day here is -1, so the first W3C line is preceded by a header.
  std::int64_t current_day = -1;
  const bool w3c = options.format == LogFormatKind::kW3c;
  char line[1024];
  std::size_t client_idx = 0;
  int visit_left = 0;
  std::string_view last_page = "-";

  for (std::int64_t n = 0; n < options.lines; ++n) {
    seconds += rng.Below(3);  // 0..2 seconds between lines: about 3.5 days per million lines
    const std::int64_t day = seconds / 86400;
    int y = 0, mo = 0, d = 0;
    CivilFromDays(day, y, mo, d);
    // For example, 90061 seconds leave 3661 within the day, which gives 01:01:01.
    const int hh = static_cast<int>(seconds % 86400 / 3600);
    const int mi = static_cast<int>(seconds % 3600 / 60);
    const int ss = static_cast<int>(seconds % 60);
    // The header is repeated at every change of day and is not counted in options.lines. Its field
    // list has to keep the order of the W3C format string below.
    if (w3c && day != current_day) {
      current_day = day;
      std::fprintf(out.get(),
                   "#Software: Microsoft Internet Information Services 6.0\r\n#Version: 1.0\r\n"
                   "#Date: %04d-%02d-%02d %02d:%02d:%02d\r\n"
                   "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port "
                   "cs-username c-ip cs(User-Agent) cs(Referer) sc-status sc-substatus "
                   "sc-win32-status sc-bytes time-taken\r\n",
                   y, mo, d, hh, mi, ss);
    }
    // A visit lasts 1 to 12 lines, and clearing last_page keeps a new client from inheriting the
    // previous one's referer.
    if (visit_left <= 0) {
      client_idx = rng.Below(static_cast<std::uint32_t>(clients.size()));
      visit_left = 1 + static_cast<int>(rng.Below(12));
      last_page = "-";
    }
    --visit_left;
    const Client& c = clients[client_idx];

    const bool asset = rng.Chance(45);
    const std::string_view path =
        asset ? kAssets[rng.Below(kAssets.size())] : kPages[rng.Below(kPages.size())];
    // The chance is drawn for pages only, so the number of draws differs from line to line.
    const std::string_view query =
        !asset && rng.Chance(25) ? kQueries[rng.Below(kQueries.size())] : std::string_view();
    std::string_view referer = "-";
    // Room for the 22 characters of the host part, a path of up to 137 and the end mark.
    char internal_ref[160];
    // Here last_page is still the page before this request. A visit that opens with assets has
    // none yet, so each of those lines gets its own 40 percent chance of an outside referer.
    if (last_page != "-") {
      std::snprintf(internal_ref, sizeof internal_ref, "http://www.example.com%.*s",
                    static_cast<int>(last_page.size()), last_page.data());
      referer = internal_ref;
    } else if (rng.Chance(40)) {
      referer = kSearch[rng.Below(kSearch.size())];
    }
    // Assets leave it alone, so the images and scripts after a page all name that page.
    if (!asset) last_page = path;
    int status = 200;
    // In thousandths: 12% are 304, 3% are 404, 1% are 301, 0.3% are 500 and the rest 200. A roll
    // of 155 passes the first two tests and gives 301.
    const std::uint32_t roll = rng.Below(1000);
    if (roll < 120)
      status = 304;
    else if (roll < 150)
      status = 404;
    else if (roll < 160)
      status = 301;
    else if (roll < 163)
      status = 500;
    // A 304 has no body and takes no draw; assets get 200 to 80199 bytes, pages 1500 to 41499.
    const std::int64_t bytes =
        status == 304 ? 0 : (asset ? 200 + rng.Below(80000) : 1500 + rng.Below(40000));
    const std::string_view agent = kAgents[c.agent];
    const std::string_view user = kUsers[c.user];

    int len = 0;
    if (!w3c) {
      // The views are printed with explicit lengths because a string_view does not promise an end
      // mark.
      len = std::snprintf(line, sizeof line,
                          "%s - %.*s [%02d/%.*s/%04d:%02d:%02d:%02d +0100] \"GET %.*s%s%.*s "
                          "HTTP/1.1\" %d %lld \"%.*s\" \"%.*s\"\n",
                          c.ip.data(), static_cast<int>(user.size()), user.data(), d, 3,
                          kMonths[static_cast<std::size_t>(mo - 1)].data(), y, hh, mi, ss,
                          static_cast<int>(path.size()), path.data(), query.empty() ? "" : "?",
                          static_cast<int>(query.size()), query.data(), status,
                          static_cast<long long>(bytes), static_cast<int>(referer.size()),
                          referer.data(), static_cast<int>(agent.size()), agent.data());
    } else {
      char agent_plus[256];
      std::size_t k = 0;
      for (char ch : agent) {
        // Keeps one place for the end mark, so an agent is cut at 255 characters.
        if (k + 1 >= sizeof agent_plus) break;
        // Spaces separate the W3C fields, so those inside the agent have to be replaced.
        agent_plus[k++] = ch == ' ' ? '+' : ch;
      }
      agent_plus[k] = '\0';
      // An empty query is written as a dash to keep the column count. The last field takes a draw
      // that the combined format does not, so from the second line on the two formats hold
      // different requests for the same seed.
      len = std::snprintf(line, sizeof line,
                          "%04d-%02d-%02d %02d:%02d:%02d 10.0.0.1 GET %.*s %.*s 80 %.*s %s %s %.*s "
                          "%d 0 0 %lld %u\r\n",
                          y, mo, d, hh, mi, ss, static_cast<int>(path.size()), path.data(),
                          query.empty() ? 1 : static_cast<int>(query.size()),
                          query.empty() ? "-" : query.data(), static_cast<int>(user.size()),
                          user.data(), c.ip.data(), agent_plus, static_cast<int>(referer.size()),
                          referer.data(), status, static_cast<long long>(bytes), rng.Below(900));
    }
    // snprintf returns the length it needed, so 1024 or more means the line was cut.
    if (len <= 0 || static_cast<std::size_t>(len) >= sizeof line) {
      return Status::Invalid("generated line too long");
    }
    if (std::fwrite(line, 1, static_cast<std::size_t>(len), out.get()) !=
        static_cast<std::size_t>(len)) {
      return Status::Io("cannot write " + file_path);
    }
  }
  // Writes are buffered, so a full disk may only show here; the closer ignores what fclose
  // returns.
  if (std::fflush(out.get()) != 0) return Status::Io("cannot write " + file_path);
  LogGenResult result;
  result.lines = options.lines;
  // The position after the last write is the file's size, W3C headers included.
  result.size_bytes = static_cast<std::int64_t>(std::ftell(out.get()));
  return result;
}

}  // namespace orv::bench
