// A fleet of sales-app devices against one server on the demo ERP. Each device has its own
// connection and session and repeats a sales round: the customer list (count, then two
// windows), the product list (count, then a window), an order upload of a quote with five lines
// and the quote's PDF. Prints calls per second, p50/p99 latency (over all calls and per kind of
// call), errors and the resident size; with CHECKPOINT, also the resident size when that many
// calls have been made (to compare memory after 100 k and after 1 M calls in one run).
//
//   fleet_bench [DEVICES=8] [SECONDS=10] [CHECKPOINT=0]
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

// The operator code used in the list calls, in the uploaded quote and in the PDF request.
const std::string kOperador = "2";

// Reads /proc/self/statm, whose second field is the resident size in pages, and multiplies it by
// the page size. If the file cannot be read, the result stays 0.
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

// Latencies in fixed buckets (1 us wide up to 1 ms, 10 us up to 10 ms, 100 us up to 100 ms,
// 1 ms beyond), so that a run of millions of calls keeps a constant memory.
class Histogram {
 public:
  // Maps a latency to its bucket. For example, 0.5 ms = 500 µs goes to bucket 500, 2.5 ms goes to
  // 1000 + 150 = 1150, 50 ms to 1900 + 400 = 2300, and 200 ms to 2800 + 100 = 2900.
  void Add(double ms) {
    const double us = ms * 1000;
    size_t b = us < 1000     ? static_cast<size_t>(us)
               : us < 10000  ? 1000 + static_cast<size_t>((us - 1000) / 10)
               : us < 100000 ? 1900 + static_cast<size_t>((us - 10000) / 100)
                             : 2800 + static_cast<size_t>((us - 100000) / 1000);
    // Bucket 12799 covers up to 100000 + 10000 × 1000 µs (10.1 s). Any slower call is clamped into
    // that last bucket.
    ++counts_[std::min(b, counts_.size() - 1)];
    ++total_;
  }
  // Both histograms have the same 12800 buckets, so merging adds them index by index.
  void Merge(const Histogram& other) {
    for (size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
    total_ += other.total_;
  }
  size_t total() const { return total_; }
  // The upper edge of the bucket holding quantile q, in milliseconds.
  double Quantile(double q) const {
    // rank is floor(q × total). The answer is the first bucket whose running count exceeds rank.
    // With 100 calls and q = 0.99, rank is 99, so this is the bucket of the slowest call. An empty
    // histogram returns 0.
    size_t rank = static_cast<size_t>(q * static_cast<double>(total_));
    size_t seen = 0;
    for (size_t b = 0; b < counts_.size(); ++b) {
      seen += counts_[b];
      if (seen > rank) return UpperEdgeUs(b) / 1000.0;
    }
    return 0;
  }

 private:
  // The inverse of Add's bucketing. Bucket 1150 covers 2500–2510 µs, and its upper edge is 1000 +
  // 151 × 10 = 2510 µs.
  static double UpperEdgeUs(size_t b) {
    return b < 1000   ? b + 1.0
           : b < 1900 ? 1000 + (b - 1000 + 1) * 10.0
           : b < 2800 ? 10000 + (b - 1900 + 1) * 100.0
                      : 100000 + (b - 2800 + 1) * 1000.0;
  }
  // 12800 four-byte counters, about 50 KB, whatever the number of calls.
  std::vector<uint32_t> counts_ = std::vector<uint32_t>(12800);
  size_t total_ = 0;
};

// The calls of a sales round, in order.
enum Kind { kCount, kWindow1, kWindow2, kProductCount, kProductWindow, kUpload, kPdf, kKinds };
// The names are indexed by Kind, so their order must match the enum.
constexpr const char* kKindNames[kKinds] = {"customer count", "customers 1-50", "customers 51-100",
                                            "product count",  "products 1-50",  "order upload",
                                            "quote PDF"};

// The mutex guards the histograms and first_error, which are touched only in each device's final
// merge. calls is atomic because main polls it for the checkpoint while the devices run.
struct Tally {
  std::mutex mutex;
  Histogram all;
  Histogram kinds[kKinds];
  std::atomic<long> calls{0};
  std::atomic<long> errors{0};
  std::string first_error;
};

// Each device records into its own histograms and merges them under the lock only once, at the
// end, so the threads take no shared lock per call.
void Device(uint16_t port, Clock::time_point until, const std::string& quote, Tally& tally) {
  Histogram all;
  Histogram kinds[kKinds];
  long errors = 0;
  std::string first_error;
  try {
    remote::HttpClient client("127.0.0.1", port);
    std::string pragma;
    auto call = [&](Kind kind, const char* verb, const std::string& target,
                    const std::string& body = {}) {
      auto start = Clock::now();
      remote::HttpReply reply = client.Send(verb, target, body, pragma);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      all.Add(ms);
      kinds[kind].Add(ms);
      // Counted per call, with relaxed ordering: only the total is read, by the checkpoint loop.
      tally.calls.fetch_add(1, std::memory_order_relaxed);
      // A call fails on a non-200 status, on a body that is an error object, or on a result whose
      // first element is false.
      bool failed = reply.status != 200 || reply.body.starts_with("{\"error\"") ||
                    reply.body.starts_with("{\"result\":[false");
      if (failed) {
        if (first_error.empty()) first_error = target + ": " + reply.body.substr(0, 200);
        ++errors;
      }
      // The session id is taken from the first reply, up to the first comma, and sent with every
      // later call, so each device keeps a single session.
      if (pragma.empty()) pragma = reply.pragma.substr(0, reply.pragma.find(','));
      return reply;
    };
    auto list = [&](Kind kind, const char* method, const char* mode, int from, int to) {
      return call(kind, "GET",
                  remote::RestTarget(
                      method, {"", kOperador, mode, std::to_string(from), std::to_string(to)}));
    };
    while (Clock::now() < until) {
      list(kCount, "GetJSONListaCliente", "T", 0, 0);
      list(kWindow1, "GetJSONListaCliente", "I", 1, 50);
      list(kWindow2, "GetJSONListaCliente", "I", 51, 100);
      list(kProductCount, "GetJSONListaProduto", "T", 0, 0);
      list(kProductWindow, "GetJSONListaProduto", "I", 1, 50);
      // Each round uploads the same quote body.
      auto upload =
          call(kUpload, "POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22", quote);
      // The quote code sent to GerarPDF is the serialized second element of the upload's result.
      // If the reply lacks it, "0" is sent.
      std::string code = "0";
      boost::system::error_code ec;
      auto json = boost::json::parse(upload.body, ec);
      if (!ec && json.is_object() && json.as_object().contains("result") &&
          json.at("result").as_array().size() > 1) {
        code = boost::json::serialize(json.at("result").at(1));
      }
      call(kPdf, "GET", remote::RestTarget("GerarPDF", {"C", code, "", kOperador}));
    }
  } catch (const std::exception& e) {
    ++errors;
    if (first_error.empty()) first_error = e.what();
  }
  std::lock_guard lock(tally.mutex);
  tally.all.Merge(all);
  for (int k = 0; k < kKinds; ++k) tally.kinds[k].Merge(kinds[k]);
  // A plain loop counter accumulated locally and added to the shared atomic once here.
  tally.errors += errors;
  if (tally.first_error.empty()) tally.first_error = first_error;
}

}  // namespace

int main(int argc, char** argv) {
  int devices = argc > 1 ? std::atoi(argv[1]) : 8;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  long checkpoint = argc > 3 ? std::atol(argv[3]) : 0;
  // The device count and the seconds must be at least 1; the checkpoint may be 0 to turn it off.
  if (devices < 1 || seconds < 1 || checkpoint < 0) {
    std::fprintf(stderr, "usage: fleet_bench [DEVICES] [SECONDS] [CHECKPOINT]\n");
    return 2;
  }
  // The routines are registered before the demo database and the dispatcher are built.
  erp::EnsureRoutinesRegistered();
  std::string pattern = (fs::temp_directory_path() / "fleet_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  fs::path folder = pattern;
  erp::EnsureDemoDatabase(folder / "erp.db");
  int status = 0;
  {
    // This scope destroys the server and the data module before the folder is removed.
    infra::TDmDados dados(folder);
    dados.vDataBase = "sqlite:" + (folder / "erp.db").string();
    remote::Server server(remote::Settings{}, server::MakeDispatcher(dados));
    // Started on port 0, and the port actually taken is read back with http_port() for the
    // devices.
    server.Start("127.0.0.1", 0, 0);
    const std::string quote = QuoteEnvelope();
    Tally tally;
    auto start = Clock::now();
    auto until = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < devices; ++i) {
      // std::cref and std::ref pass the quote and the tally by reference, since std::thread copies
      // its arguments otherwise and Tally holds a mutex.
      threads.emplace_back(Device, server.http_port(), until, std::cref(quote), std::ref(tally));
    }
    if (checkpoint > 0) {
      // Polls every 20 ms, so the printed call count can run past the checkpoint. If the run ends
      // first, it reports at the end instead.
      while (tally.calls.load() < checkpoint && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      std::printf("checkpoint calls=%ld seconds=%.1f rss_mb=%.1f\n", tally.calls.load(),
                  std::chrono::duration<double>(Clock::now() - start).count(),
                  ResidentBytes() / 1048576.0);
      std::fflush(stdout);
    }
    for (auto& thread : threads) thread.join();
    // Each device finishes the round it was in when the deadline passed, so the elapsed time can
    // exceed the requested seconds.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The count comes from the merged histogram, so failed calls are included in calls and
    // calls_per_s.
    size_t n = tally.all.total();
    std::printf(
        "devices=%d seconds=%.1f calls=%zu calls_per_s=%.1f p50_ms=%.3f p99_ms=%.3f "
        "errors=%ld rss_mb=%.1f\n",
        devices, elapsed, n, n / elapsed, tally.all.Quantile(0.5), tally.all.Quantile(0.99),
        tally.errors.load(), ResidentBytes() / 1048576.0);
    for (int k = 0; k < kKinds; ++k) {
      std::printf("  %-17s calls=%zu p50_ms=%.3f p99_ms=%.3f\n", kKindNames[k],
                  tally.kinds[k].total(), tally.kinds[k].Quantile(0.5),
                  tally.kinds[k].Quantile(0.99));
    }
    if (!tally.first_error.empty()) std::printf("first error: %s\n", tally.first_error.c_str());
    // The exit status is 1 if any call failed or any device threw.
    status = tally.errors == 0 ? 0 : 1;
    server.Stop(std::chrono::seconds(5));
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
