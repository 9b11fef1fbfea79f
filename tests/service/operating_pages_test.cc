// The metrics page and the status page: as the container serves them, and the status page's
// login and data on their own.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <fstream>
#include <thread>

#include "base/event_counts.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/method_table.h"
#include "service/metrics_page.h"
#include "service/server_container.h"
#include "service/status_page.h"
#include "support/temp_dir.h"

namespace service {
namespace {

// A call that the server answers without touching the database.
const std::string kEcho = "/datasnap/rest/TServerMethods1/EchoString/abc";

TEST(OperatingPagesTest, TheSettingsTurnThePagesOnAndOff) {
  struct Case {
    bool metrics;
    bool login;
    int metrics_status;
    int status_status;
  };
  // Metrics on with no status login gives /metrics 200 and /status 404; metrics off with a login
  // gives the reverse, so the status page exists only when a login is set.
  const Case cases[] = {{true, false, 200, 404}, {false, true, 404, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metrics);
    testing_util::TempDir dir;
    // Each case gets a fresh folder and data module, so the counters start at zero and one echo
    // reads as 1.
    infra::TDmDados dados(dir.path());
    dados.vDataBase = "sqlite:" + (dir.path() / "erp.db").string();
    dados.settings.metrics = c.metrics;
    if (c.login) dados.settings.status_login = infra::MakeStatusLogin("ops", "pw");
    TServerContainer1 container(dados);
    // Restart starts the listeners, and HttpPort() gives the client the port to reach them on.
    container.Restart(Ports{}, "127.0.0.1");
    remote::HttpClient http("127.0.0.1", container.HttpPort());
    // After one successful echo the page reports one ok call, one session and one connection.
    EXPECT_EQ(http.Send("GET", kEcho).status, 200);
    remote::HttpReply metrics = http.Send("GET", "/metrics");
    EXPECT_EQ(metrics.status, c.metrics_status);
    remote::HttpReply status = http.Send("GET", "/status");
    EXPECT_EQ(status.status, c.status_status);
    if (c.metrics) {
      EXPECT_EQ(metrics.content_type, kMetricsContentType);
      EXPECT_NE(
          metrics.body.find("syncserver_calls_total{method=\"EchoString\",outcome=\"ok\"} 1\n"),
          std::string::npos)
          << metrics.body;
      EXPECT_NE(metrics.body.find("syncserver_sessions 1\n"), std::string::npos);
      EXPECT_NE(metrics.body.find("syncserver_connections 1\n"), std::string::npos);
    }
    if (c.login) {
      EXPECT_EQ(status.content_type, "text/html; charset=utf-8");
      EXPECT_NE(status.body.find("/status/status.js"), std::string::npos);
    }
  }
}

TEST(MetricsPageTest, HistogramBucketsAreCumulativeAndEventsAreReported) {
  struct Module {
    std::string EchoString(const std::string& v) { return v; }
  };
  static const remote::MethodEntry<Module> kEntries[] = {{"EchoString", &Module::EchoString}};
  // The table holds a single method, so Methods()[0] is EchoString.
  remote::MethodTable<Module> table(kEntries, [] { return std::make_unique<Module>(); });
  remote::CallStats stats(table);
  const remote::Method& echo = *table.Methods()[0];
  // Three samples: 100 microseconds falls in the 0.0005 bucket, 3 milliseconds in 0.005, and 60
  // seconds past 30, so the cumulative buckets read 1, 2, 2 and 3, with status 200 counted ok and
  // 500 failed.
  stats.Record(echo, 200, std::chrono::microseconds(100));
  stats.Record(echo, 200, std::chrono::milliseconds(3));
  stats.Record(echo, 500, std::chrono::seconds(60));
  // The two numbers after the stats become the sessions and connections lines, 2 and 3.
  std::string text = MetricsText({&stats, 2, 3});
  for (const char* line : {
           "syncserver_calls_total{method=\"EchoString\",outcome=\"ok\"} 2\n",
           "syncserver_calls_total{method=\"EchoString\",outcome=\"failed\"} 1\n",
           "syncserver_call_duration_seconds_bucket{method=\"EchoString\",le=\"0.0005\"} 1\n",
           "syncserver_call_duration_seconds_bucket{method=\"EchoString\",le=\"0.005\"} 2\n",
           "syncserver_call_duration_seconds_bucket{method=\"EchoString\",le=\"30\"} 2\n",
           "syncserver_call_duration_seconds_bucket{method=\"EchoString\",le=\"+Inf\"} 3\n",
           "syncserver_call_duration_seconds_count{method=\"EchoString\"} 3\n",
           "syncserver_sessions 2\n",
           "syncserver_connections 3\n",
           "syncserver_uploads_total{outcome=\"rolled_back\"} ",  // also when none happened
           "syncserver_log_lines_dropped_total ",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  EXPECT_EQ(text.find("outcome=\"rejected\""), std::string::npos);  // zero counts stay out
}

class StatusPageTest : public testing::Test {
 protected:
  struct Module {
    std::string EchoString(const std::string& v) { return v; }
  };

  // dir_ is declared before dados_, so it exists when the initializer reads its path.
  StatusPageTest() : dados_(dir_.path()) {
    static const remote::MethodEntry<Module> entries[] = {{"EchoString", &Module::EchoString}};
    dados_.vDataBase = "sqlite:/tmp/erp.db";
    auto table = std::make_shared<remote::MethodTable<Module>>(
        entries, [] { return std::make_unique<Module>(); });
    // The page gets the login ops/right, the data module, the method table, a null third source,
    // and fixed session and connection counts of 4 and 5.
    page_ = std::make_unique<StatusPage>(
        *infra::ParseStatusLogin(infra::MakeStatusLogin("ops", "right")),
        StatusSources{&dados_, table, nullptr, [] { return size_t{4}; }, [] { return size_t{5}; }});
  }

  remote::HttpAnswer Send(std::string_view method, std::string_view path,
                          std::string_view body = "", std::string_view cookie = "") {
    return page_->Answer({method, path, "", body, cookie, "127.0.0.1"});
  }

  // The cookie a login answer sets, as a browser would send it back.
  static std::string CookieOf(const remote::HttpAnswer& answer) {
    for (const auto& [name, value] : answer.headers) {
      if (name == "Set-Cookie") return value.substr(0, value.find(';'));
    }
    return {};
  }

  testing_util::TempDir dir_;
  infra::TDmDados dados_;
  std::unique_ptr<StatusPage> page_;
};

TEST_F(StatusPageTest, DataNeedsALogin) {
  // Without a cookie, or with one the page did not issue, data is refused with 401.
  EXPECT_EQ(Send("GET", "/status/data").status, 401);
  EXPECT_EQ(Send("GET", "/status/data", "", "syncstatus=forged").status, 401);
  struct Case {
    std::string body;
    int status;
  };
  // A wrong password or user gives 401, a missing password or a non-JSON body gives 400, and none
  // of them sets a cookie.
  const Case cases[] = {
      {R"({"user":"ops","password":"wrong"})", 401},
      {R"({"user":"other","password":"right"})", 401},
      {R"({"user":"ops"})", 400},
      {"not json", 400},
  };
  for (const Case& c : cases) {
    remote::HttpAnswer answer = Send("POST", "/status/login", c.body);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(CookieOf(answer), "") << c.body;
  }
  // Login accepts only POST.
  EXPECT_EQ(Send("GET", "/status/login").status, 405);

  remote::HttpAnswer login = Send("POST", "/status/login", R"({"user":"ops","password":"right"})");
  EXPECT_EQ(login.status, 204);
  std::string cookie = CookieOf(login);
  ASSERT_TRUE(cookie.starts_with("syncstatus=")) << cookie;
  // The session cookie is found even when other cookies precede it.
  EXPECT_EQ(Send("GET", "/status/data", "", "a=b; " + cookie).status, 200);

  EXPECT_EQ(Send("POST", "/status/logout", "", cookie).status, 204);
  // After logout the same cookie is no longer accepted.
  EXPECT_EQ(Send("GET", "/status/data", "", cookie).status, 401);
}

TEST_F(StatusPageTest, WrongLoginsHoldTheUserOffAndTheCookieIsSecureOverTls) {
  const std::string wrong = R"({"user":"ops","password":"wrong"})";
  const std::string right = R"({"user":"ops","password":"right"})";
  // Six wrong logins in a row trip the hold.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Send("POST", "/status/login", wrong).status, 401);
  // Even the right password waits now: guesses from many addresses meet one budget.
  remote::HttpAnswer held = page_->Answer({"POST", "/status/login", "", right, "", "10.0.0.9"});
  // The hold answers 429 with a Retry-After header as the only header.
  EXPECT_EQ(held.status, 429);
  ASSERT_EQ(held.headers.size(), 1u);
  EXPECT_EQ(held.headers[0].first, "Retry-After");
  // After 300 milliseconds the right login succeeds again, and over TLS the cookie carries the
  // Secure attribute.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  remote::HttpAnswer secure = page_->Answer({"POST", "/status/login", "", right, "", "", true});
  ASSERT_EQ(secure.status, 204);
  EXPECT_TRUE(secure.headers.at(0).second.ends_with("; Secure")) << secure.headers.at(0).second;
}

TEST_F(StatusPageTest, DataShowsTheServerTheCatalogueAndTheLastLogLines) {
  for (int i = 0; i < 60; ++i) dados_.P_Gera_Log("linha " + std::to_string(i));
  std::string cookie =
      CookieOf(Send("POST", "/status/login", R"({"user":"ops","password":"right"})"));
  remote::HttpAnswer data = Send("GET", "/status/data", "", cookie);
  ASSERT_EQ(data.status, 200);
  boost::json::object json = boost::json::parse(data.body).as_object();
  // Sessions and connections come from the two count callbacks, 4 and 5.
  EXPECT_EQ(json["sessions"], 4);
  EXPECT_EQ(json["connections"], 5);
  // A "sqlite:" database is reported as the embedded ERP, with the text after the prefix as its
  // name.
  EXPECT_EQ(json["database"].at("kind"), "embedded ERP (SQLite)");
  EXPECT_EQ(json["database"].at("name"), "/tmp/erp.db");
  EXPECT_EQ(json["methods"].at(0).at("name"), "EchoString");
  // The catalogue lists EchoString with one parameter, shown as "text".
  EXPECT_EQ(json["methods"].at(0).at("parameters"), boost::json::array{"text"});
  const boost::json::array& log = json["log"].as_array();
  ASSERT_EQ(log.size(), 50u);
  EXPECT_TRUE(log.back().as_string().ends_with(" - linha 59")) << log.back();
  EXPECT_TRUE(log.front().as_string().ends_with(" - linha 10")) << log.front();
}

TEST_F(StatusPageTest, ServesItsOwnFilesOnly) {
  struct Case {
    std::string path;
    int status;
    std::string content_type;
  };
  // Only the page's own files are served; a nested path or an unknown name gets 404 as plain text.
  const Case cases[] = {
      {"/status", 200, "text/html; charset=utf-8"},
      {"/status/status.js", 200, "text/javascript; charset=utf-8"},
      {"/status/dataset.js", 200, "text/javascript; charset=utf-8"},
      {"/status/status.css", 200, "text/css; charset=utf-8"},
      {"/status/index.html", 200, "text/html; charset=utf-8"},
      {"/status/x/status.js", 404, "text/plain; charset=utf-8"},
      {"/status/nothing.js", 404, "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    remote::HttpAnswer answer = Send("GET", c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.content_type, c.content_type) << c.path;
  }
}

}  // namespace
}  // namespace service
