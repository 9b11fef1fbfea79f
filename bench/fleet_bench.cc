// A fleet of sales-app devices against one server on the demo ERP. Each device has its own
// connection and session and repeats a sales round: the customer list (count, then two
// windows), the product list (count, then a window), an order upload of a quote with five lines
// and the quote's PDF. Prints calls per second, p50/p99 latency, errors and the resident size.
//
//   fleet_bench [DEVICES=8] [SECONDS=10]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "entities/envelope_writer.h"
#include "entities/ut_pedido.h"
#include "erp/demo_database.h"
#include "erp/routines.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kOperador = "2";

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// One quote of five product lines, as the sales app uploads it.
std::string QuoteEnvelope() {
  entities::TListaPedido lista;
  entities::TPedido p;
  p.FTipo_Pedido = "C";
  p.FCd_Cliente = "101";
  p.FCd_Operador = kOperador;
  p.FCd_Forma_Pagto = "2";
  p.FCd_Tipo_Pagto = "2";
  p.FCd_Estoque = "1";
  for (int i = 0; i < 5; ++i) {
    entities::TItensPedido item;
    item.FCd_Produto = std::to_string(1 + i);
    item.FQtd_Produto = "2";
    item.FVl_Unitario = "10,5";
    item.FCd_Contrato = "0";
    p.FItensPedido.push_back(item);
  }
  lista.FListaPedido.push_back(p);
  std::string text;
  entities::WriteEnvelope(text, lista);
  return text;
}

struct Tally {
  std::mutex mutex;
  std::vector<double> ms;
  std::atomic<long> errors{0};
  std::string first_error;
};

void Device(uint16_t port, Clock::time_point until, const std::string& quote, Tally& tally) {
  std::vector<double> ms;
  long errors = 0;
  std::string first_error;
  try {
    remote::HttpClient client("127.0.0.1", port);
    std::string pragma;
    auto call = [&](const char* verb, const std::string& target, const std::string& body = {}) {
      auto start = Clock::now();
      remote::HttpReply reply = client.Send(verb, target, body, pragma);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      bool failed = reply.status != 200 || reply.body.starts_with("{\"error\"") ||
                    reply.body.starts_with("{\"result\":[false");
      if (failed) {
        if (first_error.empty()) first_error = target + ": " + reply.body.substr(0, 200);
        ++errors;
      }
      if (pragma.empty()) pragma = reply.pragma.substr(0, reply.pragma.find(','));
      return reply;
    };
    auto list = [&](const char* method, const char* mode, int from, int to) {
      return call("GET", remote::RestTarget(method, {"", kOperador, mode, std::to_string(from),
                                                     std::to_string(to)}));
    };
    while (Clock::now() < until) {
      list("GetJSONListaCliente", "T", 0, 0);
      list("GetJSONListaCliente", "I", 1, 50);
      list("GetJSONListaCliente", "I", 51, 100);
      list("GetJSONListaProduto", "T", 0, 0);
      list("GetJSONListaProduto", "I", 1, 50);
      auto upload = call("POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22", quote);
      std::string code = "0";
      boost::system::error_code ec;
      auto json = boost::json::parse(upload.body, ec);
      if (!ec && json.is_object() && json.as_object().contains("result") &&
          json.at("result").as_array().size() > 1) {
        code = boost::json::serialize(json.at("result").at(1));
      }
      call("GET", remote::RestTarget("GerarPDF", {"C", code, "", kOperador}));
    }
  } catch (const std::exception& e) {
    ++errors;
    if (first_error.empty()) first_error = e.what();
  }
  std::lock_guard lock(tally.mutex);
  tally.ms.insert(tally.ms.end(), ms.begin(), ms.end());
  tally.errors += errors;
  if (tally.first_error.empty()) tally.first_error = first_error;
}

}  // namespace

int main(int argc, char** argv) {
  int devices = argc > 1 ? std::atoi(argv[1]) : 8;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  if (devices < 1 || seconds < 1) {
    std::fprintf(stderr, "usage: fleet_bench [DEVICES] [SECONDS]\n");
    return 2;
  }
  erp::EnsureRoutinesRegistered();
  std::string pattern = (fs::temp_directory_path() / "fleet_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  fs::path folder = pattern;
  erp::EnsureDemoDatabase(folder / "erp.db");
  int status = 0;
  {
    infra::TDmDados dados(folder);
    dados.vDataBase = "sqlite:" + (folder / "erp.db").string();
    remote::Server server(remote::Settings{}, server::MakeDispatcher(dados));
    server.Start("127.0.0.1", 0, 0);
    const std::string quote = QuoteEnvelope();
    Tally tally;
    auto start = Clock::now();
    auto until = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < devices; ++i) {
      threads.emplace_back(Device, server.http_port(), until, std::cref(quote), std::ref(tally));
    }
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(tally.ms.begin(), tally.ms.end());
    size_t n = tally.ms.size();
    std::printf(
        "devices=%d seconds=%.1f calls=%zu calls_per_s=%.1f p50_ms=%.2f p99_ms=%.2f "
        "errors=%ld rss_mb=%.1f\n",
        devices, elapsed, n, n / elapsed, n ? tally.ms[n / 2] : 0.0,
        n ? tally.ms[n * 99 / 100] : 0.0, tally.errors.load(), ResidentBytes() / 1048576.0);
    if (!tally.first_error.empty()) std::printf("first error: %s\n", tally.first_error.c_str());
    status = tally.errors == 0 ? 0 : 1;
    server.Stop(std::chrono::seconds(5));
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
