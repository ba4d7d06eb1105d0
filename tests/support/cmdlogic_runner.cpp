// Runs one file of dialect cases against the command server, in the manner of sqllogictest.
//
//   cmdlogic_runner <file.test>
//
// Directives (a record ends at a blank line; lines starting with "#" are comments):
//   table <Name>               creates a table of the folder with the table layer's conventions;
//   <FIELD KIND(w[,d]), ...>   the next line lists its fields (kinds C N I L D M B), and after a
//   ----                       "----" line come its rows, values tab-separated (C cut at width;
//   <rows>                     L as T/F; an extra last cell "D" marks the row deleted)
//   statement ok               the command must succeed
//   statement error            the command must fail; the text after "----" must occur in the
//   ----                       error message
//   query <kinds> [rowsort]    the query's rows must be the rows after "----", tab-separated;
//   ----                       kinds per column: T text ("(empty)" for ""), I integer, R real
//                              with three decimals
//   restart                    closes the server and opens the folder again
// Inside a command, lines "@text name=value", "@int name=5", "@real name=2.5", "@null name"
// give parameters (?name); ${FOLDER} stands for the folder of the tables.
// Exit code 0 when every record passed; failures are printed as file:line: message.

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "platform/foxpro/command_server.h"

namespace fs = std::filesystem;
using orv::foxpro::CommandServer;
using orv::foxpro::Param;
using orv::foxpro::Params;
using orv::foxpro::Value;

namespace {

struct Line {
  std::size_t number;
  std::string text;
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t j = s.find(sep, i);
    out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

std::string Trim(const std::string& s) { return std::string(orv::ascii::Trim(s)); }

std::string FormatCell(const Value& v, char kind) {
  if (v.is_null()) return "NULL";
  if (kind == 'T') {
    std::string t = v.ToText();
    return t.empty() ? "(empty)" : t;
  }
  if (kind == 'I') {
    if (v.is_text()) return v.text().empty() ? "(empty)" : v.text();
    const double d = v.AsDouble();
    if (d == std::floor(d)) return std::to_string(static_cast<long long>(d));
    return v.ToText();
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v.AsDouble(), std::chars_format::fixed, 3);
  return std::string(buf, res.ptr);
}

struct Field {
  std::string name;
  char kind = 'C';
  int width = 10;
  int decimals = 0;
};

class Runner {
 public:
  explicit Runner(std::string file) : file_(std::move(file)) {}

  int Run() {
    char tmpl[] = "/tmp/cmdlogic_XXXXXX";
    if (!mkdtemp(tmpl)) {
      std::cerr << "cannot make a temporary folder\n";
      return 2;
    }
    root_ = tmpl;
    folder_ = (fs::path(root_) / "Data").string();
    fs::create_directories(folder_);
    if (!Open()) return 2;
    std::ifstream in(file_);
    if (!in) {
      std::cerr << file_ << ": cannot read\n";
      return 2;
    }
    std::vector<Line> lines;
    std::string text;
    for (std::size_t n = 1; std::getline(in, text); ++n) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      lines.push_back(Line{n, text});
    }
    std::size_t i = 0;
    while (i < lines.size()) {
      if (Trim(lines[i].text).empty() || lines[i].text[0] == '#') {
        ++i;
        continue;
      }
      std::vector<Line> record;
      while (i < lines.size() && !Trim(lines[i].text).empty()) {
        if (lines[i].text[0] != '#') record.push_back(lines[i]);
        ++i;
      }
      RunRecord(record);
    }
    server_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
    std::cout << file_ << ": " << passed_ << " passed, " << failed_ << " failed\n";
    return failed_ == 0 ? 0 : 1;
  }

 private:
  bool Open() {
    server_ = std::make_unique<CommandServer>();
    orv::Status s = server_->SetDefault(folder_);
    if (!s.ok()) {
      std::cerr << "cannot open the folder: " << s.ToString() << "\n";
      return false;
    }
    return true;
  }

  void Fail(const Line& at, const std::string& what) {
    ++failed_;
    std::cerr << file_ << ":" << at.number << ": " << what << "\n";
  }

  // Splits a record body into the command (with its parameters) and the part after "----".
  void Body(const std::vector<Line>& record, std::string& command, Params& params,
            std::vector<std::string>& after) {
    bool past = false;
    for (std::size_t k = 1; k < record.size(); ++k) {
      const std::string& t = record[k].text;
      if (!past && t == "----") {
        past = true;
        continue;
      }
      if (past) {
        after.push_back(t);
        continue;
      }
      if (t.rfind("@", 0) == 0) {
        const std::size_t sp = t.find(' ');
        const std::string kind = t.substr(1, sp - 1);
        const std::string rest = sp == std::string::npos ? "" : t.substr(sp + 1);
        const std::size_t eq = rest.find('=');
        const std::string name = rest.substr(0, eq);
        const std::string val = eq == std::string::npos ? "" : rest.substr(eq + 1);
        Value v;
        if (kind == "int")
          v = Value::Integer(std::stoll(val));
        else if (kind == "real")
          v = Value::Real(std::stod(val));
        else if (kind == "null")
          v = Value::Null();
        else
          v = Value::Text(val);
        params.push_back(Param{name, v});
        continue;
      }
      if (!command.empty()) command += "\n";
      command += t;
    }
    for (std::size_t p; (p = command.find("${FOLDER}")) != std::string::npos;)
      command.replace(p, 9, folder_);
  }

  void RunRecord(const std::vector<Line>& record) {
    const Line& head = record.front();
    const std::vector<std::string> words = Split(Trim(head.text), ' ');
    if (words[0] == "restart") {
      server_.reset();
      if (Open())
        ++passed_;
      else
        Fail(head, "restart failed");
      return;
    }
    if (words[0] == "table") {
      if (words.size() < 2 || record.size() < 2) return Fail(head, "table needs a name and fields");
      MakeTable(head, words[1], record);
      return;
    }
    std::string command;
    Params params;
    std::vector<std::string> after;
    Body(record, command, params, after);
    if (words[0] == "statement" && words.size() > 1) {
      auto res = server_->Execute(command, params);
      if (words[1] == "ok") {
        if (!res.ok()) return Fail(head, "statement failed: " + res.status().ToString());
        ++passed_;
        return;
      }
      if (words[1] == "error") {
        if (res.ok()) return Fail(head, "statement succeeded, an error was expected");
        std::string expected;
        for (const std::string& a : after) expected += (expected.empty() ? "" : "\n") + a;
        if (res.status().message().find(expected) == std::string::npos)
          return Fail(head, "wrong error: got \"" + res.status().message() + "\", expected \"" +
                                expected + "\"");
        ++passed_;
        return;
      }
    }
    if (words[0] == "query" && words.size() > 1) {
      const std::string kinds = words[1];
      const bool rowsort = words.size() > 2 && words[2] == "rowsort";
      auto res = server_->Execute(command, params);
      if (!res.ok()) return Fail(head, "query failed: " + res.status().ToString());
      if (res->columns.size() != kinds.size())
        return Fail(head, "query gave " + std::to_string(res->columns.size()) +
                              " columns, the kinds name " + std::to_string(kinds.size()));
      std::vector<std::string> got;
      for (const auto& row : res->rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c)
          line += (c ? "\t" : "") + FormatCell(row[c], kinds[c]);
        got.push_back(line);
      }
      std::vector<std::string> want = after;
      if (rowsort) {
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
      }
      if (got != want) {
        std::string msg = "wrong rows\n  expected:";
        for (const auto& w : want) msg += "\n    " + w;
        msg += "\n  got:";
        for (const auto& g : got) msg += "\n    " + g;
        return Fail(head, msg);
      }
      ++passed_;
      return;
    }
    Fail(head, "unknown directive: " + head.text);
  }

  void MakeTable(const Line& head, const std::string& name, const std::vector<Line>& record) {
    std::vector<Field> fields;
    for (const std::string& spec : Split(record[1].text, ',')) {
      // NAME KIND(w,d) with the comma inside parentheses rejoined below.
      const std::string s = Trim(spec);
      if (s.empty()) continue;
      if (!fields.empty() && s.find(' ') == std::string::npos && s.back() == ')' &&
          fields.back().kind == 'N' && fields.back().decimals == -1) {
        fields.back().decimals = std::stoi(s);
        continue;
      }
      Field f;
      const std::size_t sp = s.find(' ');
      f.name = orv::ascii::Upper(s.substr(0, sp));
      const std::string kind = sp == std::string::npos ? "C" : Trim(s.substr(sp + 1));
      f.kind = orv::ascii::ToUpper(kind[0]);
      const std::size_t lp = kind.find('(');
      if (lp != std::string::npos) {
        f.width = std::stoi(kind.substr(lp + 1));
        if (kind.find(')') == std::string::npos) f.decimals = -1;  // "N(10" of "N(10,2)"
      }
      fields.push_back(f);
    }
    std::string sql = "CREATE TABLE \"" + name + "\" (";
    for (const Field& f : fields) {
      std::string type = "TEXT DEFAULT ''";
      if (f.kind == 'N') type = f.decimals > 0 ? "REAL DEFAULT 0" : "INTEGER DEFAULT 0";
      if (f.kind == 'I' || f.kind == 'L') type = "INTEGER DEFAULT 0";
      if (f.kind == 'B') type = "BLOB";
      sql += "\"" + f.name + "\" " + type + ", ";
    }
    sql += "_DELETED INTEGER NOT NULL DEFAULT 0)";
    sqlite3* db = nullptr;
    const std::string path = (fs::path(folder_) / "statistics.db").string();
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return Fail(head, "cannot open " + path);
    auto exec = [&](const std::string& q) {
      char* err = nullptr;
      const int rc = sqlite3_exec(db, q.c_str(), nullptr, nullptr, &err);
      std::string e = err ? err : "";
      sqlite3_free(err);
      return rc == SQLITE_OK ? std::string() : e.empty() ? "error" : e;
    };
    std::string err = exec(sql);
    bool past = false;
    for (std::size_t k = 2; err.empty() && k < record.size(); ++k) {
      if (!past) {
        if (record[k].text == "----") past = true;
        continue;
      }
      std::vector<std::string> cells = Split(record[k].text, '\t');
      bool deleted = false;
      if (cells.size() == fields.size() + 1 && cells.back() == "D") {
        deleted = true;
        cells.pop_back();
      }
      if (cells.size() != fields.size()) {
        err = "row has " + std::to_string(cells.size()) + " values for " +
              std::to_string(fields.size()) + " fields";
        break;
      }
      sqlite3_stmt* st = nullptr;
      std::string ins = "INSERT INTO \"" + name + "\" VALUES (";
      for (std::size_t c = 0; c <= fields.size(); ++c) ins += c ? ", ?" : "?";
      ins += ")";
      sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr);
      for (std::size_t c = 0; c < fields.size(); ++c) {
        const Field& f = fields[c];
        std::string v = cells[c];
        const int idx = static_cast<int>(c + 1);
        if (f.kind == 'N' || f.kind == 'I') {
          if (f.kind == 'N' && f.decimals > 0)
            sqlite3_bind_double(st, idx, v.empty() ? 0 : std::stod(v));
          else
            sqlite3_bind_int64(st, idx, v.empty() ? 0 : std::stoll(v));
        } else if (f.kind == 'L') {
          sqlite3_bind_int(st, idx, (v == "T" || v == ".T." || v == "1") ? 1 : 0);
        } else {
          if (f.kind == 'C' && static_cast<int>(v.size()) > f.width)
            v.resize(static_cast<std::size_t>(f.width));
          if (f.kind == 'C') v = std::string(orv::ascii::TrimRight(v));
          sqlite3_bind_text(
              st, idx, v.c_str(), -1,
              reinterpret_cast<sqlite3_destructor_type>(static_cast<std::intptr_t>(-1)));
        }
      }
      sqlite3_bind_int(st, static_cast<int>(fields.size() + 1), deleted ? 1 : 0);
      if (sqlite3_step(st) != SQLITE_DONE) err = sqlite3_errmsg(db);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (!err.empty()) return Fail(head, "table " + name + ": " + err);
    ++passed_;
  }

  std::string file_;
  std::string root_;
  std::string folder_;
  std::unique_ptr<CommandServer> server_;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: cmdlogic_runner <file.test>\n";
    return 2;
  }
  return Runner(argv[1]).Run();
}
