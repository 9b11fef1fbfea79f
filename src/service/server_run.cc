#include "service/server_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <ostream>
#include <thread>

#include "db/oracle/session_pool.h"
#include "infra/data_module.h"
#include "infra/startup.h"
#include "server/uploads/staged_files.h"
#include "service/ports.h"
#include "service/security_report.h"
#include "service/server_container.h"
#include "service/service_manager.h"

namespace service {
namespace {

int g_stop_pipe[2] = {-1, -1};

void OnStopSignal(int) {
  char byte = 1;
  ssize_t ignored = ::write(g_stop_pipe[1], &byte, 1);
  (void)ignored;
}

// SIGTERM and SIGINT wake WaitForStopSignal(); installed before the server says it listens so
// that an early signal is never lost.
bool InstallStopHandlers() {
  if (g_stop_pipe[0] < 0 && ::pipe2(g_stop_pipe, O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  return true;
}

// Blocks until a stop signal. The handlers are put back to the defaults afterwards, so a second
// signal during the drain ends the process at once.
void WaitForStopSignal() {
  char byte = 0;
  while (::read(g_stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// While it lives, interrupts the Oracle calls still running once `drain` has passed, so a call
// waiting on a row lock cannot hold the stop.
class DatabaseBreaker {
 public:
  explicit DatabaseBreaker(std::chrono::milliseconds drain)
      : thread_([this, drain] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_for(lock, drain, [this] { return done_; })) {
            db::oracle::SessionPool::BreakAll();
          }
        }) {}
  ~DatabaseBreaker() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_one();
    thread_.join();
  }
  DatabaseBreaker(const DatabaseBreaker&) = delete;
  DatabaseBreaker& operator=(const DatabaseBreaker&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;  // last: starts once the members it uses exist
};

}  // namespace

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

int RunServer(const RunOptions& options, infra::OperatorPrompt& prompt, std::ostream& out,
              std::ostream& err) {
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  infra::TDmDados dados(options.base_folder);
  TServerContainer1 container(dados);
  Ports ports;
  std::string address;
  infra::Startup* startup_running = nullptr;  // set once made; the restarts run inside it
  // As each attempt did: stop the server, then derive the ports (a bad text fails here and
  // leaves it stopped), then start it.
  auto restart = [&](const std::string& port_text) {
    try {
      ports = DerivePorts(port_text);
    } catch (...) {
      container.Stop(dados.settings.drain);
      throw;
    }
    address = options.listen_address.value_or(dados.settings.listen_address);
    if (startup_running) container.SetConfiguration(startup_running->ini());
    container.Restart(ports, address);
  };
  infra::Startup startup(dados, options.system_folder, restart, prompt);
  startup_running = &startup;
  if (!startup.ControlaCreate()) {
    err << "syncserver: start-up ended: " << startup.failure() << "\n";
    container.Stop(dados.settings.drain);
    return 1;
  }

  // Files of uploads a crash interrupted: moved into place when their call committed, removed
  // when it did not.
  try {
    server::uploads::RecoverStagedFiles(
        *dados.FdOracle, dados.base_folder() / server::uploads::kStagingFolder,
        [&dados](const std::string& line) { dados.P_Gera_Log(line); });
  } catch (const std::exception& e) {
    dados.P_Gera_Log(std::string("Erro: arquivos de envio não recuperados: ") + e.what());
  }

  if (options.action != RunAction::kServe) {
    UnitOutcome outcome = options.action == RunAction::kInstall
                              ? InstallUnit(options.unit_folder, options.exec_args)
                              : UninstallUnit(options.unit_folder);
    container.Stop(dados.settings.drain);
    if (!outcome.ok) {
      err << "syncserver: " << outcome.message << "\n";
      return 1;
    }
    if (!options.silent) out << outcome.message << "\n";
    return 0;
  }

  if (!InstallStopHandlers()) {
    err << "syncserver: cannot wait for stop signals\n";
    container.Stop(dados.settings.drain);
    return 1;
  }
  container.StartupEnded();
  if (const infra::IniFile* ini = startup.ini()) {
    for (const std::string& line :
         SecurityReport(dados.settings, infra::ReadCallerSettings(*ini).settings, ini->path())) {
      dados.P_Gera_Log(line);
    }
  }
  out << "syncserver: listening on " << address << ": HTTP/REST port " << ports.http
      << ", TCP port " << ports.tcp << "; folder " << dados.RetornaCaminhoEXE() << std::endl;
  NotifyReady("HTTP/REST port " + std::to_string(ports.http) + ", TCP port " +
              std::to_string(ports.tcp));
  {
    Watchdog watchdog([&container](auto timeout) { return container.Responsive(timeout); });
    WaitForStopSignal();
  }
  NotifyStopping();
  out << "syncserver: stopping" << std::endl;
  {
    DatabaseBreaker breaker(dados.settings.drain);
    container.Stop(dados.settings.drain);
  }
  dados.FdOracle->Close();
  // Oracle sessions log off once the last connection of their pool is gone.
  db::oracle::SessionPool::CloseAll();
  return 0;
}

}  // namespace service
