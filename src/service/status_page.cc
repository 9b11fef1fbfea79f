/*
 * Serves the /status page: StatusPage::Answer routes each path to the login, the logout, the JSON
 * figures or an embedded asset. Login checks one password at a time under login_mutex_ and records
 * failures in two hold counters. On success it stores a random token in page_sessions_, which
 * LoggedIn consults for /status/data. DataJson gathers its figures from StatusSources and the tail
 * of the current log file. mutex_ guards the sessions and the counters; sources_ and login_ are
 * const after construction.
 */
#include "service/status_page.h"

#include <openssl/rand.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <fstream>
#include <vector>

#include "infra/data_module.h"
#include "service/embedded_file.h"

#ifndef SYNC_VERSION
// A build that does not define the version reports "dev".
#define SYNC_VERSION "dev"
#endif

namespace service {
namespace {

constexpr std::string_view kCookieName = "syncstatus";
// The tail of the month's log the page shows.
constexpr size_t kLogLines = 50;
// Only the last 64 KiB of the file is read, so a large log costs at most that much per request.
constexpr std::streamoff kLogTailBytes = 64 * 1024;

remote::HttpAnswer Plain(int status, std::string body) {
  return remote::HttpAnswer{status, "text/plain; charset=utf-8", std::move(body), {}};
}

// Any asset that is neither .html nor .css is served as JavaScript.
std::string_view ContentType(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  return "text/javascript; charset=utf-8";
}

std::string NewToken() {
  unsigned char bytes[32];
  // On a failed draw the token is empty, and Login answers 500 rather than issuing a weak session.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  // Each byte becomes two hex digits, giving a 64-character token.
  for (unsigned char c : bytes) {
    token += kDigits[c >> 4];
    token += kDigits[c & 0xF];
  }
  return token;
}

// The value of cookie `name` in a Cookie header ("a=1; b=2"), or empty.
std::string_view CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The '=' check keeps a cookie such as "syncstatusX=1" from matching; with duplicate names the
    // first one wins.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

// The last lines of the log file, oldest first.
boost::json::array LastLogLines(const std::filesystem::path& file) {
  boost::json::array lines;
  std::ifstream in(file, std::ios::binary);
  if (!in) return lines;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  std::streamoff start = std::max<std::streamoff>(0, size - kLogTailBytes);
  in.seekg(start);
  std::string tail(static_cast<size_t>(size - start), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  std::vector<std::string_view> all;
  std::string_view rest(tail);
  // A read that starts mid-file drops text up to the first newline; if there is none, find gives
  // npos, npos + 1 wraps to 0 and nothing is dropped.
  if (start > 0) rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // a cut line
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Lines written with CRLF endings lose their '\r'.
    if (line.ends_with('\r')) line.remove_suffix(1);
    all.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // With 120 lines read, first is 70, and the last 50 are returned in file order.
  size_t first = all.size() > kLogLines ? all.size() - kLogLines : 0;
  for (size_t i = first; i < all.size(); ++i) lines.emplace_back(all[i]);
  return lines;
}

}  // namespace

StatusPage::StatusPage(infra::StatusLogin login, StatusSources sources)
    : login_(std::move(login)),
      sources_(std::move(sources)),
      started_(std::chrono::steady_clock::now()) {}

remote::HttpAnswer StatusPage::Answer(const remote::HttpRequestView& request) {
  std::string_view path = request.path;
  // "/status" maps to "index.html", and "/status/app.js" maps to "app.js".
  std::string_view name = path == "/status" ? "index.html" : path.substr(path.rfind('/') + 1);
  if (path == "/status/login") {
    if (request.method != "POST") return Plain(405, "POST only");
    return Login(request);
  }
  if (path == "/status/logout") {
    if (request.method != "POST") return Plain(405, "POST only");
    std::lock_guard lock(mutex_);
    // A missing or unknown cookie erases nothing, but the answer is still 204.
    page_sessions_.erase(std::string(CookieValue(request.cookie, kCookieName)));
    return remote::HttpAnswer{204, "text/plain", "", {}};
  }
  if (path == "/status/data") {
    if (!LoggedIn(request)) return Plain(401, "Login required");
    remote::HttpAnswer answer{200, "application/json", DataJson(), {}};
    answer.headers.emplace_back("Cache-Control", "no-store");
    return answer;
  }
  if (request.method != "GET") return Plain(405, "GET only");
  for (const EmbeddedFile& file : StatusAssets()) {
    // Requiring the exact path "/status/<name>" rejects a nested path such as "/status/x/app.js",
    // even though its last segment names an asset.
    if (file.name == name && (path == "/status" || path == "/status/" + std::string(name))) {
      remote::HttpAnswer answer{200, std::string(ContentType(name)), std::string(file.text()), {}};
      // The page runs only its own files.
      answer.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'self'; frame-ancestors 'none'");
      answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
      return answer;
    }
  }
  return Plain(404, "Not found");
}

remote::HttpAnswer StatusPage::Login(const remote::HttpRequestView& request) {
  boost::system::error_code ec;
  boost::json::value body = boost::json::parse(request.body, ec);
  // A body that is not valid JSON, or not an object, leaves fields null and ends in the 400 below.
  const boost::json::object* fields = ec ? nullptr : body.if_object();
  const boost::json::value* user = fields ? fields->if_contains("user") : nullptr;
  const boost::json::value* password = fields ? fields->if_contains("password") : nullptr;
  if (!user || !password || !user->is_string() || !password->is_string()) {
    return Plain(400, "Expected {\"user\": ..., \"password\": ...}");
  }
  // Failures hold off the user name tried and, past a larger count, every login: guesses
  // spread over many addresses meet the same budget.
  std::string name(user->as_string());
  // The hold key is lower-cased so that "Admin" and "admin" share one budget; the check itself
  // still receives the name as sent.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    // overall_ keeps all its counts under the single key "", so every login shares it; the longer
    // of the two waits decides.
    auto wait = std::max(by_user_.Wait(name, now), overall_.Wait("", now));
    if (wait.count() > 0) {
      remote::HttpAnswer held = Plain(429, "Too many failed logins; try again later");
      held.headers.emplace_back(
          "Retry-After", std::to_string(std::chrono::ceil<std::chrono::seconds>(wait).count()));
      return held;
    }
  }
  // One check at a time: each costs tens of milliseconds of a worker thread, so a flood of
  // logins holds one worker at most, and guessing stays slow.
  std::unique_lock checking(login_mutex_, std::try_to_lock);
  // A concurrent login gets 429 at once instead of queuing behind the check.
  if (!checking.owns_lock()) return Plain(429, "Another login is being checked; try again");
  bool ok = false;
  try {
    ok = infra::CheckStatusLogin(login_, user->as_string(), password->as_string());
  } catch (const std::exception&) {
    // When the check throws, the unique_lock releases login_mutex_ on return, and no success or
    // failure is recorded for either counter.
    return Plain(500, "The login could not be checked");
  }
  checking.unlock();
  {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    by_user_.End(name, now, !ok);
    overall_.End("", now, !ok);
    // A success clears that name's failures, but not the shared count.
    if (ok) by_user_.Forget(name);
  }
  if (!ok) {
    sources_.dados->P_Gera_Log("Status: login recusado de " + std::string(request.address));
    return Plain(401, "Wrong user or password");
  }
  std::string token = NewToken();
  if (token.empty()) return Plain(500, "No random bytes for a session");
  auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    // Expired sessions are purged first, so the cap evicts a live session only when 32 unexpired
    // ones exist.
    std::erase_if(page_sessions_, [&](const auto& entry) { return entry.second <= now; });
    if (page_sessions_.size() >= kMaxPageSessions) {
      // Every session lives the same span, so the earliest expiry is the oldest login.
      page_sessions_.erase(
          std::min_element(page_sessions_.begin(), page_sessions_.end(),
                           [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
    page_sessions_[token] = now + kPageSessionLife;
  }
  remote::HttpAnswer answer{204, "text/plain", "", {}};
  answer.headers.emplace_back("Set-Cookie", std::string(kCookieName) + "=" + token +
                                                "; Path=/status; HttpOnly; SameSite=Strict" +
                                                (request.secure ? "; Secure" : ""));
  return answer;
}

bool StatusPage::LoggedIn(const remote::HttpRequestView& request) {
  std::string_view token = CookieValue(request.cookie, kCookieName);
  if (token.empty()) return false;
  std::lock_guard lock(mutex_);
  auto it = page_sessions_.find(std::string(token));
  if (it == page_sessions_.end()) return false;
  // An expired session is erased when it is seen, besides the purge at each login.
  if (it->second <= std::chrono::steady_clock::now()) {
    page_sessions_.erase(it);
    return false;
  }
  return true;
}

std::string StatusPage::DataJson() const {
  const infra::TDmDados& dados = *sources_.dados;
  boost::json::object data;
  data["version"] = SYNC_VERSION;
  data["uptime_seconds"] =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_)
          .count();
  // A "sqlite:" prefix marks the embedded database; the name drops those 7 characters, so
  // "sqlite:/srv/erp.db" shows "/srv/erp.db".
  bool embedded = dados.vDataBase.starts_with("sqlite:");
  data["database"] = {{"kind", embedded ? "embedded ERP (SQLite)" : "Oracle"},
                      {"name", embedded ? dados.vDataBase.substr(7) : dados.vDataBase},
                      {"connected", dados.FdOracle && dados.FdOracle->IsConnected()}};
  // Sources that were not provided report 0.
  data["sessions"] = sources_.sessions ? sources_.sessions() : 0;
  data["connections"] = sources_.connections ? sources_.connections() : 0;
  std::vector<remote::MethodCounts> counts;
  if (sources_.stats) counts = sources_.stats->Read();
  boost::json::array methods;
  size_t i = 0;
  for (const remote::Method* method : sources_.dispatcher->Methods()) {
    boost::json::object entry;
    entry["name"] = method->name();
    boost::json::array kinds;
    for (std::string_view kind : method->parameter_kinds()) kinds.emplace_back(kind);
    entry["parameters"] = std::move(kinds);
    // The statistics list the methods in the same catalogue order.
    if (i < counts.size() && counts[i].method == method->name()) {
      const auto& calls = counts[i].calls;
      entry["ok"] = calls[0];
      // calls[0] is reported as successes; calls[1] and calls[2] are summed as errors.
      entry["errors"] = calls[1] + calls[2];
    }
    methods.push_back(std::move(entry));
    ++i;
  }
  data["methods"] = std::move(methods);
  data["log"] = LastLogLines(dados.log().FileFor(std::chrono::system_clock::now()));
  return boost::json::serialize(data);
}

}  // namespace service
