#include "platform/paths/paths.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "base/ascii.h"

namespace orv::paths {
namespace {

bool HasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

bool IsDrive(std::string_view comp) {
  return comp.size() == 2 && ascii::IsAlpha(comp[0]) && comp[1] == ':';
}

// True when `inner` equals `outer` or lies below it (both already normal and absolute).
bool LexicallyWithin(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing "/" of outer
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

fs::path RealOrLexical(const fs::path& p) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(p, ec);
  if (ec) return p.lexically_normal();
  return real;
}

// The entry of `dir` named `want`: the exact name when present, else the first name in byte order
// that matches without ASCII case; empty when none.
std::string MatchEntry(const fs::path& dir, const std::string& want) {
  std::error_code ec;
  if (fs::symlink_status(dir / want, ec).type() != fs::file_type::not_found && !ec) return want;
  std::string best;
  fs::directory_iterator it(dir, ec);
  if (ec) return best;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (ascii::EqualsIgnoreCase(name, want) && (best.empty() || name < best))
      best = std::move(name);
  }
  return best;
}

Status Refuse(std::string_view path, std::string_view why) {
  return Status::Refused("The path \"" + std::string(path) + "\" is refused: " + std::string(why) +
                         ".");
}

}  // namespace

std::string ToSlashes(std::string_view windows_path) {
  std::string out(windows_path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string Join(std::string_view a, std::string_view b) {
  std::string left = ToSlashes(a);
  std::string right = ToSlashes(b);
  if (left.empty()) return right;
  if (right.empty()) return left;
  while (left.size() > 1 && left.back() == '/') left.pop_back();
  std::size_t start = 0;
  while (start < right.size() && right[start] == '/') ++start;
  if (left.back() != '/') left.push_back('/');
  left.append(right, start);
  return left;
}

fs::path InstallRootFrom(const char* env_value) {
  if (env_value != nullptr && !ascii::Trim(env_value).empty())
    return fs::path(std::string(ascii::Trim(env_value)));
  return fs::path(std::string(kDefaultRoot));
}

fs::path InstallRoot() { return InstallRootFrom(std::getenv(std::string(kRootEnv).c_str())); }

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : exe.parent_path();
}

Status CheckComponentName(std::string_view name, std::string_view what) {
  auto refuse = [&](std::string_view why) {
    std::string shown;
    for (char c : name) shown.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    return Status::Refused("The " + std::string(what) + " \"" + shown +
                           "\" cannot be used: " + std::string(why) + ".");
  };
  if (ascii::Trim(name).empty()) return refuse("it is empty");
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return refuse("it holds a folder separator");
  if (HasControl(name)) return refuse("it holds a control character");
  if (name.find("..") != std::string_view::npos) return refuse("it holds \"..\"");
  if (name.front() == '.') return refuse("it begins with \".\"");
  return Status::Ok();
}

Result<fs::path> Resolve(const fs::path& base_in, std::string_view path_in) {
  if (HasControl(path_in)) return Refuse(ToSlashes(path_in), "it holds a control character");
  std::error_code ec;
  const fs::path base = fs::absolute(base_in, ec).lexically_normal();
  if (ec)
    return Status::Io("The base folder \"" + base_in.string() + "\" cannot be found.", ec.value());
  const fs::path real_base = RealOrLexical(base);

  std::string path = ToSlashes(path_in);
  if (path.rfind("//", 0) == 0) return Refuse(path, "a server path lies outside the base folder");
  std::string_view rel = path;
  if (!path.empty() && path.front() == '/') {
    const fs::path abs = fs::path(path).lexically_normal();
    fs::path inside;
    if (LexicallyWithin(base, abs)) {
      inside = abs.lexically_relative(base);
    } else if (LexicallyWithin(real_base, abs)) {
      inside = abs.lexically_relative(real_base);
    } else {
      return Refuse(path, "it lies outside the base folder " + base.string());
    }
    path = inside.string();
    if (path == ".") path.clear();
    rel = path;
  }

  // Split into components, dropping empty ones and ".".
  std::vector<std::string> comps;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view comp = rel.substr(start, end - start);
    if (comp == "..") return Refuse(ToSlashes(path_in), "\"..\" may not be used");
    if (comps.empty() && IsDrive(comp))
      return Refuse(ToSlashes(path_in), "a drive path lies outside the base folder");
    if (!comp.empty() && comp != ".") comps.emplace_back(comp);
    start = end + 1;
  }

  fs::path result = base;
  fs::path real = real_base;           // real location of the existing prefix
  bool exists = fs::exists(real, ec);  // below a missing folder nothing exists
  for (const std::string& comp : comps) {
    if (exists) {
      const std::string name = MatchEntry(real, comp);
      if (!name.empty()) {
        result /= name;
        const fs::path next = real / name;
        const fs::file_status link_status = fs::symlink_status(next, ec);
        if (fs::is_symlink(link_status)) {
          fs::path target = fs::canonical(next, ec);
          if (ec) return Refuse(ToSlashes(path_in), "the link " + next.string() + " leads nowhere");
          if (!LexicallyWithin(real_base, target))
            return Refuse(ToSlashes(path_in),
                          "the link " + next.string() + " leads outside the base folder");
          real = std::move(target);
        } else {
          real = next;
        }
        continue;
      }
      exists = false;
    }
    result /= comp;
    real /= comp;
  }
  return result;
}

Result<fs::path> MakeFolders(const fs::path& base, std::string_view path) {
  Result<fs::path> resolved = Resolve(base, path);
  if (!resolved.ok()) return resolved;
  std::error_code ec;
  fs::create_directories(*resolved, ec);
  if (ec || !fs::is_directory(*resolved)) {
    const int err = ec ? ec.value() : ENOTDIR;
    return Status::Io("The folder \"" + resolved->string() +
                          "\" cannot be created: " + std::generic_category().message(err) + ".",
                      err);
  }
  return resolved;
}

bool IsWithin(const fs::path& base, const fs::path& path) {
  std::error_code ec;
  const fs::path real_base = RealOrLexical(fs::absolute(base, ec));
  const fs::path real = RealOrLexical(fs::absolute(path, ec));
  return LexicallyWithin(real_base, real);
}

}  // namespace orv::paths
