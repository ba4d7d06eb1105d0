// The command server: connection, work areas, FoxPro commands, SELECT with its INTO, Evaluate.
// The table-building operations are in result_tables.cpp.
#include "platform/foxpro/command_server.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "base/ascii.h"
#include "platform/foxpro/catalogue.h"
#include "platform/foxpro/folder.h"
#include "platform/foxpro/functions.h"
#include "platform/foxpro/messages.h"
#include "platform/foxpro/parser.h"
#include "platform/foxpro/sqlite_util.h"
#include "platform/xbase/lock_file.h"

namespace orv::foxpro {

namespace {
constexpr std::string_view kServerTables = "orvfox_result_tables";

std::string ColumnDef(const OutputColumn& c) {
  std::string def = QuoteName(c.name);
  if (!c.decl_type.empty()) {
    def += " " + c.decl_type;
    if (c.decl_type.find("CHAR") != std::string::npos ||
        c.decl_type.find("TEXT") != std::string::npos)
      def += " DEFAULT ''";
    else if (c.decl_type != "BLOB")
      def += " DEFAULT 0";
  }
  return def;
}

std::string Qualified(bool temp, std::string_view table) {
  return std::string(temp ? "temp." : "main.") + QuoteName(table);
}

}  // namespace

CommandServer::CommandServer(ServerOptions options) : options_(std::move(options)) {}

CommandServer::~CommandServer() {
  if (db_) {
    CloseAllAreas();
    sqlite3_close_v2(db_);
  }
}

Status CommandServer::NeedDb() const {
  if (!db_) return Status::Invalid(std::string(msg::kNoFolder));
  return Status::Ok();
}

Status CommandServer::SetDefault(std::string_view folder) {
  auto resolved = ResolveFolder(folder, options_.base_folder);
  if (!resolved.ok()) return resolved.status();
  const std::string path = FolderDatabase(*resolved);
  if (db_ && path == db_path_) {
    folder_ = *resolved;
    return Status::Ok();
  }
  std::error_code ec;
  if (!options_.create_databases && !std::filesystem::is_regular_file(path, ec))
    return Status::NotFound("the folder " + *resolved + " holds no database");
  sqlite3* db = nullptr;
  const int create = options_.create_databases ? SQLITE_OPEN_CREATE : 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | create, nullptr) != SQLITE_OK) {
    Status s = Status::Io("cannot open the database " + path + ": " +
                          (db ? sqlite3_errmsg(db) : "out of memory"));
    if (db) sqlite3_close_v2(db);
    return s;
  }
  sqlite3_busy_timeout(db, options_.busy_timeout_ms);
  if (Status s = RegisterFoxFunctions(db); !s.ok()) {
    sqlite3_close_v2(db);
    return s;
  }
  if (db_) {
    CloseAllAreas();
    sqlite3_close_v2(db_);
  }
  db_ = db;
  folder_ = *resolved;
  db_path_ = path;
  return Status::Ok();
}

Result<Value> CommandServer::RunCommand(std::string_view command, const Params& params) {
  auto cmd = ParseCommand(command);
  if (!cmd.ok()) return cmd.status();
  ORV_RETURN_IF_ERROR(RunParsed(*cmd, params, false, nullptr));
  return Value();
}

Result<ResultSet> CommandServer::Execute(std::string_view command, const Params& params) {
  auto cmd = ParseCommand(command);
  if (!cmd.ok()) return cmd.status();
  ResultSet rows;
  ORV_RETURN_IF_ERROR(RunParsed(*cmd, params, true, &rows));
  return rows;
}

CommandServer::Area* CommandServer::CurrentArea() {
  if (current_ < 0 || current_ >= static_cast<int>(areas_.size())) return nullptr;
  return &areas_[static_cast<std::size_t>(current_)];
}

Status CommandServer::DropTemp(const std::string& name) {
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (areas_[i].temp && ascii::EqualsIgnoreCase(areas_[i].table, name)) {
      areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(i));
      if (current_ == static_cast<int>(i))
        current_ = -1;
      else if (current_ > static_cast<int>(i))
        --current_;
      break;
    }
  }
  return ExecSql(db_, "DROP TABLE IF EXISTS " + Qualified(true, name));
}

void CommandServer::DropStage(const Outcome& o) {
  if (o.staged) DropTemp(o.table).IgnoreOnPurpose();  // a left-over staging cursor goes at close
}

void CommandServer::CloseAllAreas() {
  for (const Area& a : areas_)
    if (a.temp)
      ExecSql(db_, "DROP TABLE IF EXISTS " + Qualified(true, a.table))
          .IgnoreOnPurpose();  // closing a cursor deletes it; nothing to report
  areas_.clear();
  current_ = -1;
}

Status CommandServer::Position(Area& area, bool top) {
  Catalogue cat(db_);
  auto info = cat.FindIn(area.table, area.temp);
  if (!info.ok()) return info.status();
  if (!info->has_value()) return Status::NotFound(msg::UnknownTable(area.table));
  std::string sql = "SELECT rowid FROM " + Qualified(area.temp, (*info)->name);
  if ((*info)->has_deleted) sql += " WHERE " + QuoteName(kDeletedColumn) + " = 0";
  sql += top ? " ORDER BY rowid LIMIT 1" : " ORDER BY rowid DESC LIMIT 1";
  auto rs = QuerySql(db_, sql, {});
  if (!rs.ok()) return rs.status();
  if (rs->rows.empty())
    area.recno.reset();
  else
    area.recno = rs->rows[0][0].integer();
  return Status::Ok();
}

Result<std::shared_ptr<xbase::detail::LockFile>> CommandServer::LockTable(const std::string& table,
                                                                          bool exclusive) {
  auto lock = std::make_shared<xbase::detail::LockFile>();
  ORV_RETURN_IF_ERROR(
      lock->Open(std::filesystem::path(folder_) / ".locks" / (ascii::Lower(table) + ".lck")));
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto got = lock->TryLock(0, exclusive);
    if (!got.ok()) return got.status();
    if (*got) return lock;
  }
  return Status::Busy(
      "table " + table + " is in use by another program" +
      (exclusive ? " (it cannot be opened exclusively)" : " (it is open exclusively)"));
}

Status CommandServer::OpenArea(const std::string& alias, const std::string& table, bool temp,
                               bool exclusive, std::shared_ptr<xbase::detail::LockFile> lock) {
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (ascii::EqualsIgnoreCase(areas_[i].alias, alias)) {
      areas_[i].table = table;
      areas_[i].temp = temp;
      areas_[i].exclusive = exclusive;
      areas_[i].lock = std::move(lock);
      current_ = static_cast<int>(i);
      return Position(areas_[i], true);
    }
  }
  areas_.push_back(Area{alias, table, temp, exclusive, std::nullopt, std::move(lock)});
  current_ = static_cast<int>(areas_.size()) - 1;
  return Position(areas_.back(), true);
}

Result<bool> CommandServer::IsServerTable(std::string_view name) {
  Catalogue cat(db_);
  auto has_list = cat.Exists(kServerTables, false);
  if (!has_list.ok()) return has_list.status();
  if (!*has_list) return false;
  auto rs = QuerySql(db_, "SELECT 1 FROM main." + QuoteName(kServerTables) + " WHERE name = ?1",
                     {Value::Text(std::string(name))});
  if (!rs.ok()) return rs.status();
  return !rs->rows.empty();
}

Status CommandServer::CreateTable(const std::string& name, bool temp,
                                  const std::vector<OutputColumn>& columns) {
  if (temp) {
    ORV_RETURN_IF_ERROR(DropTemp(name));
  } else {
    Catalogue cat(db_);
    auto exists = cat.Exists(name, false);
    if (!exists.ok()) return exists.status();
    if (*exists) {
      auto ours = IsServerTable(name);
      if (!ours.ok()) return ours.status();
      if (!*ours) return Status::Refused(msg::TableNotOurs(name));
      ORV_RETURN_IF_ERROR(ExecSql(db_, "DROP TABLE " + Qualified(false, name)));
    }
  }
  std::string sql = "CREATE TABLE " + Qualified(temp, name) + " (";
  for (const OutputColumn& c : columns) sql += ColumnDef(c) + ", ";
  sql += QuoteName(kDeletedColumn) + " INTEGER NOT NULL DEFAULT 0)";
  ORV_RETURN_IF_ERROR(ExecSql(db_, sql));
  if (!temp) {
    ORV_RETURN_IF_ERROR(ExecSql(db_, "CREATE TABLE IF NOT EXISTS main." + QuoteName(kServerTables) +
                                         " (name TEXT PRIMARY KEY COLLATE NOCASE, made_at TEXT)"));
    ORV_RETURN_IF_ERROR(RunSql(db_,
                               "INSERT OR REPLACE INTO main." + QuoteName(kServerTables) +
                                   " (name, made_at) VALUES (?1, datetime('now'))",
                               {Value::Text(name)}));
  }
  return Status::Ok();
}

Status CommandServer::Materialise(const SqlQuery& q, const std::string& name, bool temp) {
  return Atomically(db_, [&]() -> Status {
    ORV_RETURN_IF_ERROR(CreateTable(name, temp, q.columns));
    std::string cols;
    for (const OutputColumn& c : q.columns) cols += (cols.empty() ? "" : ", ") + QuoteName(c.name);
    return RunSql(db_, "INSERT INTO " + Qualified(temp, name) + " (" + cols + ") " + q.sql,
                  q.binds);
  });
}

Result<CommandServer::Outcome> CommandServer::RunSelect(const SelectStmt& stmt,
                                                        const Params& params, bool want_rows,
                                                        std::string_view supplied_table, bool stage,
                                                        std::string_view avoid_table) {
  ORV_RETURN_IF_ERROR(NeedDb());
  Catalogue cat(db_);
  TranslateOptions opt;
  opt.params = &params;
  opt.point = point_;
  auto q = TranslateSelect(stmt, cat, opt);
  if (!q.ok()) return q.status();
  Outcome out;
  const IntoKind kind = stmt.into.kind;
  std::string name = stmt.into.name;
  if (kind == IntoKind::kTable && name.empty()) name = std::string(supplied_table);
  const bool to_stage =
      stage &&
      (kind == IntoKind::kNone || kind == IntoKind::kArray ||
       (kind == IntoKind::kTable && (name.empty() || ascii::EqualsIgnoreCase(name, avoid_table))));
  if (kind == IntoKind::kArray || (kind == IntoKind::kNone && !to_stage)) {
    auto rs = QuerySql(db_, q->sql, q->binds);
    if (!rs.ok()) return rs.status();
    for (std::size_t i = 0; i < q->columns.size() && i < rs->columns.size(); ++i)
      rs->columns[i] = q->columns[i].name;
    if (kind == IntoKind::kArray) arrays_[ascii::Upper(stmt.into.name)] = *rs;
    if (!to_stage) {
      if (want_rows) out.rows = std::move(*rs);
      return out;
    }
  }
  if (to_stage) {
    name = "orvfox_stage_" + std::to_string(++stage_counter_);
    ORV_RETURN_IF_ERROR(Materialise(*q, name, true));
    out.table = name;
    out.temp = true;
    out.staged = true;
  } else {
    if (name.empty()) return Status::Invalid(msg::At(msg::kIntoTableNeedsName, stmt.into.pos));
    const bool temp = kind == IntoKind::kCursor;
    ORV_RETURN_IF_ERROR(Materialise(*q, name, temp));
    ORV_RETURN_IF_ERROR(OpenArea(name, name, temp, false));
    out.table = name;
    out.temp = temp;
  }
  if (want_rows) {
    std::string cols;
    for (const OutputColumn& c : q->columns) cols += (cols.empty() ? "" : ", ") + QuoteName(c.name);
    auto rs = QuerySql(db_,
                       "SELECT " + cols + " FROM " + Qualified(out.temp, out.table) + " WHERE " +
                           QuoteName(kDeletedColumn) + " = 0 ORDER BY rowid",
                       {});
    if (!rs.ok()) return rs.status();
    out.rows = std::move(*rs);
  }
  return out;
}

Result<CommandServer::Outcome> CommandServer::RunQueryText(std::string_view query,
                                                           const Params& params, bool want_rows,
                                                           bool stage,
                                                           std::string_view avoid_table) {
  auto cmd = ParseCommand(query);
  if (!cmd.ok()) return cmd.status();
  auto* stmt = std::get_if<SelectStmt>(&*cmd);
  if (!stmt) return Status::Invalid("A SELECT statement was expected: " + std::string(query));
  return RunSelect(*stmt, params, want_rows, "", stage, avoid_table);
}

Status CommandServer::RunParsed(Command& cmd, const Params& params, bool want_rows,
                                ResultSet* rows) {
  if (auto* s = std::get_if<SelectStmt>(&cmd)) {
    auto out = RunSelect(*s, params, want_rows, "", false, "");
    if (!out.ok()) return out.status();
    if (rows) *rows = std::move(out->rows);
    return Status::Ok();
  }
  if (auto* s = std::get_if<SetCommand>(&cmd)) {
    if (s->option == "default") return SetDefault(s->value);
    if (s->option == "deleted")
      set_deleted_ = s->value == "on";
    else if (s->option == "sysformats")
      sysformats_ = s->value == "on";
    else if (s->option == "point")
      point_ = s->value.empty() ? '.' : s->value[0];
    return Status::Ok();
  }
  if (std::holds_alternative<ClearMemoryCommand>(cmd)) {
    variables_.clear();
    arrays_.clear();
    return Status::Ok();
  }
  if (std::holds_alternative<CloseCommand>(cmd)) {
    if (db_) CloseAllAreas();
    return Status::Ok();
  }
  ORV_RETURN_IF_ERROR(NeedDb());
  if (auto* s = std::get_if<SelectAreaCommand>(&cmd)) {
    for (std::size_t i = 0; i < areas_.size(); ++i) {
      if (ascii::EqualsIgnoreCase(areas_[i].alias, s->alias)) {
        current_ = static_cast<int>(i);
        return Status::Ok();
      }
    }
    return Status::NotFound(msg::UnknownAlias(s->alias));
  }
  if (auto* s = std::get_if<GoCommand>(&cmd)) {
    Area* area = CurrentArea();
    if (!area) return Status::Invalid(std::string(msg::kNoTableInArea));
    return Position(*area, s->top);
  }
  if (auto* s = std::get_if<UseCommand>(&cmd)) {
    Area* area = CurrentArea();
    if (s->table.empty()) {
      if (area) {
        if (area->temp) return DropTemp(area->table);
        areas_.erase(areas_.begin() + current_);
        current_ = -1;
      }
      return Status::Ok();
    }
    Catalogue cat(db_);
    auto info = cat.Find(s->table);
    if (!info.ok()) return info.status();
    if (!info->has_value()) return Status::NotFound(msg::UnknownTable(s->table));
    const TableInfo& t = **info;
    std::shared_ptr<xbase::detail::LockFile> lock;
    auto take_lock = [&]() -> Status {
      if (t.temp) return Status::Ok();
      auto got = LockTable(t.name, s->exclusive);
      if (!got.ok()) return got.status();
      lock = std::move(*got);
      return Status::Ok();
    };
    for (Area& a : areas_) {
      if (ascii::EqualsIgnoreCase(a.alias, s->table)) {
        a.lock.reset();  // reopened, perhaps in the other mode
        ORV_RETURN_IF_ERROR(take_lock());
        return OpenArea(a.alias, t.name, t.temp, s->exclusive, std::move(lock));
      }
    }
    ORV_RETURN_IF_ERROR(take_lock());
    if (area) {
      // The table replaces what the current work area held; a cursor closed so is deleted.
      if (area->temp)
        ORV_RETURN_IF_ERROR(ExecSql(db_, "DROP TABLE IF EXISTS " + Qualified(true, area->table)));
      area->alias = s->table;
    }
    return OpenArea(s->table, t.name, t.temp, s->exclusive, std::move(lock));
  }
  if (auto* s = std::get_if<DeleteForCommand>(&cmd)) {
    Area* area = CurrentArea();
    if (!area) return Status::Invalid(std::string(msg::kNoTableInArea));
    Catalogue cat(db_);
    auto info = cat.FindIn(area->table, area->temp);
    if (!info.ok()) return info.status();
    if (!info->has_value()) return Status::NotFound(msg::UnknownTable(area->table));
    if (!(*info)->has_deleted)
      return Status::Invalid("Table " + msg::Quoted(area->table) + " has no deleted flag");
    TranslateOptions opt;
    opt.params = &params;
    opt.point = point_;
    auto cond = TranslateCondition(*s->condition, **info, opt);
    if (!cond.ok()) return cond.status();
    const std::string del = QuoteName(kDeletedColumn);
    ORV_RETURN_IF_ERROR(RunSql(db_,
                               "UPDATE " + Qualified(area->temp, (*info)->name) + " SET " + del +
                                   " = 1 WHERE " + del + " = 0 AND " + cond->sql,
                               cond->binds));
    area->recno.reset();  // a FOR scope ends at the end of the table
    return Status::Ok();
  }
  if (std::holds_alternative<PackCommand>(cmd)) {
    Area* area = CurrentArea();
    if (!area) return Status::Invalid(std::string(msg::kNoTableInArea));
    if (!area->exclusive) return Status::Refused(std::string(msg::kPackNeedsExclusive));
    Catalogue cat(db_);
    auto info = cat.FindIn(area->table, area->temp);
    if (!info.ok()) return info.status();
    if (!info->has_value()) return Status::NotFound(msg::UnknownTable(area->table));
    if (!(*info)->has_deleted) return Status::Ok();
    const std::string table = Qualified(area->temp, (*info)->name);
    const std::string del = QuoteName(kDeletedColumn);
    // The kept records are written again from record 1 on, so record numbers stay dense.
    Status packed = Atomically(db_, [&]() -> Status {
      ORV_RETURN_IF_ERROR(ExecSql(db_, "DROP TABLE IF EXISTS temp.orvfox_pack"));
      ORV_RETURN_IF_ERROR(ExecSql(db_, "CREATE TEMP TABLE orvfox_pack AS SELECT * FROM " + table +
                                           " WHERE " + del + " = 0 ORDER BY rowid"));
      ORV_RETURN_IF_ERROR(ExecSql(db_, "DELETE FROM " + table));
      ORV_RETURN_IF_ERROR(ExecSql(db_, "INSERT INTO " + table + " SELECT * FROM temp.orvfox_pack"));
      return ExecSql(db_, "DROP TABLE temp.orvfox_pack");
    });
    if (!packed.ok()) return packed;
    return Position(*area, true);
  }
  return Status::Invalid("Unknown command");
}

Result<Value> CommandServer::Evaluate(std::string_view expression, const Params& params) {
  ORV_RETURN_IF_ERROR(NeedDb());
  auto expr = ParseExpression(expression);
  if (!expr.ok()) return expr.status();
  TranslateOptions opt;
  opt.params = &params;
  opt.point = point_;
  opt.variables = [this](std::string_view name) -> std::optional<Value> {
    auto it = variables_.find(ascii::Upper(name));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
  };
  Area* area = CurrentArea();
  std::optional<TableInfo> info;
  if (area) {
    Catalogue cat(db_);
    auto found = cat.FindIn(area->table, area->temp);
    if (!found.ok()) return found.status();
    if (!found->has_value()) return Status::NotFound(msg::UnknownTable(area->table));
    info = std::move(**found);
    opt.eof = !area->recno.has_value();
  }
  auto q = TranslateEvaluate(**expr, info ? &*info : nullptr, area ? area->alias : "",
                             area ? area->recno : std::nullopt, opt);
  if (!q.ok()) return q.status();
  auto rs = QuerySql(db_, q->sql, q->binds);
  if (!rs.ok()) return rs.status();
  if (rs->rows.empty()) return Value();
  Value v = rs->rows[0][0];
  if (q->columns[0].decl_type == "LOGICAL") return Value::Logical(v.AsDouble() != 0);
  return v;
}

const ResultSet* CommandServer::Array(std::string_view name) const {
  auto it = arrays_.find(ascii::Upper(name));
  return it == arrays_.end() ? nullptr : &it->second;
}

}  // namespace orv::foxpro
