#include "server/server_methods.h"

#include <exception>
#include <vector>

#include "infra/byte_budget.h"
#include "remote/call_context.h"
#include "remote/call_error.h"
#include "server/families.h"
#include "text/utf8.h"

namespace server {
namespace {

// Bytes a device's own log lines (P_Gera_Log called remotely) may write per minute, for one
// session and for one client address; past them the call is refused and nothing is written,
// so a flood neither fills LOG/ nor pushes the server's own lines off the status page.
constexpr size_t kDeviceLogBytesPerSession = 256 * 1024;
constexpr size_t kDeviceLogBytesPerAddress = 1024 * 1024;

void CheckDeviceLogBudget(const void* server, const remote::CallContext& call, size_t size) {
  static infra::ByteBudget budget;
  // A line costs at least a time stamp's worth, so empty lines are budgeted too. Keys are per
  // data module: servers of one process (tests) keep apart.
  const std::string owner = std::to_string(reinterpret_cast<uintptr_t>(server)) + ' ';
  const size_t bytes = size + 32;
  if (!budget.Take(owner + "s " + std::string(call.session), bytes, kDeviceLogBytesPerSession) ||
      !budget.Take(owner + "a " + std::string(call.address), bytes, kDeviceLogBytesPerAddress)) {
    throw remote::CallError(remote::Status::kTooManyRequests,
                            "Limite de registros no log excedido; tente novamente em um minuto");
  }
}

// Characters [from, to) of `chars`, clipped to what exists.
std::string Slice(const std::vector<std::string_view>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
  return out;
}

// Concatenates the parts (appending, which also keeps GCC 12's -Wrestrict false positive on
// chained operator+ away from optimised builds).
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

}  // namespace

std::string ReverseUtf8(std::string_view text) {
  auto chars = text::Utf8Characters(text);
  std::string out;
  out.reserve(text.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
  return out;
}

TServerMethods1::TServerMethods1(const infra::TDmDados& dados)
    : DmDados(dados), FDConnection(dados) {}

TServerMethods1::~TServerMethods1() = default;

void TServerMethods1::DSServerModuleCreate() {
  P_Gera_Log("ServerMethods - Criando FDPrincipal");
  try {
    FDConnection.Borrow();
    FDConnection.Release();
    P_Gera_Log("ServerMethods - FDPrincipal conectado");
  } catch (const std::exception& e) {
    P_Gera_Log(std::string("Problema ao se conectar no banco de dados - FDConnection! Erro: ") +
               e.what());
  }
}

std::string TServerMethods1::FormataFone(const std::string& Fone, const std::string& Area) {
  enum class Part { kNone, kArea, kNumber, kSuffix };
  Part state = Part::kNone;
  std::string area;
  std::string number;
  std::string suffix;
  auto chars = text::Utf8Characters(Fone);
  for (std::string_view c : chars) {
    if (c == "(") {
      state = Part::kArea;
    } else if (c == ")") {
      if (state == Part::kArea) state = Part::kNumber;
    } else if (c == "-") {
      if (state == Part::kNumber) state = Part::kSuffix;
    } else if (state == Part::kArea) {
      area += c;
    } else if (state == Part::kNumber) {
      number += c;
    } else if (state == Part::kSuffix) {
      suffix += c;
    }
  }
  if (state == Part::kNone) {
    if (chars.size() >= 10) {
      return Join({"(", Slice(chars, 0, 2), ") ", Slice(chars, 2, 6), "-", Slice(chars, 6, 11)});
    }
    if (chars.size() == 8) {
      return Join({"(", Area, ") ", Slice(chars, 0, 4), "-", Slice(chars, 4, 8)});
    }
    return Fone;
  }
  if (area.empty()) area = Area;
  if (suffix.empty()) return Join({"(", area, ") ", number});
  return Join({"(", area, ") ", number, "-", suffix});
}

std::string TServerMethods1::EchoString(const std::string& Value) { return Value; }

std::string TServerMethods1::ReverseString(const std::string& Value) { return ReverseUtf8(Value); }

void TServerMethods1::MudaSQL(const std::string&, const std::string&) {}

void TServerMethods1::P_Gera_Log(const std::string& vErro) {
  if (const remote::CallContext& call = remote::CurrentCall(); call.method == "P_Gera_Log") {
    CheckDeviceLogBudget(&DmDados, call, vErro.size());
  }
  // The log keeps each text on one line (line breaks become spaces) and caps its length.
  if (log_batch_) {
    log_batch_->Module(vErro);
  } else {
    DmDados.log().Module(vErro);
  }
}

std::shared_ptr<void> TServerMethods1::GatherLog() {
  if (log_batch_) return nullptr;
  log_batch_ = std::make_unique<infra::Log::Batch>(DmDados.log());
  return std::shared_ptr<void>(nullptr, [this](void*) { log_batch_.reset(); });
}

Entries ModuleMethods() {
  using M = TServerMethods1;
  Entries entries;
  entries.emplace_back("FormataFone", &M::FormataFone, remote::Blocking::kCannotBlock);
  entries.emplace_back("EchoString", &M::EchoString, remote::Blocking::kCannotBlock);
  entries.emplace_back("ReverseString", &M::ReverseString, remote::Blocking::kCannotBlock);
  entries.emplace_back("MudaSQL", &M::MudaSQL);
  entries.emplace_back("P_Gera_Log", &M::P_Gera_Log);
  // Orders and small utilities.
  entries.emplace_back("CancelaPedido", &M::CancelaPedido);
  entries.emplace_back(
      "Checa_Parametro",
      static_cast<std::string (M::*)(const std::string&, bool, const boost::json::value&)>(
          &M::Checa_Parametro));
  entries.emplace_back("ProximoCodigo", &M::ProximoCodigo);
  entries.emplace_back("RemoveArquivo", &M::RemoveArquivo);
  // Documents.
  entries.emplace_back("GerarPDF", &M::GerarPDF);
  // Service orders and inventory counting.
  entries.emplace_back("RetornaQtdProdutoInventario", &M::RetornaQtdProdutoInventario);
  entries.emplace_back("AtualizaProdutoInventario", &M::AtualizaProdutoInventario);
  // Serial numbers, lots; quote, mirror, inventory and purchase uploads.
  entries.emplace_back(
      "F_Movimenta_Numero_de_Serie",
      static_cast<bool (M::*)(
          const std::string&, const std::string&, const std::string&, const std::string&,
          const std::string&, const std::string&, const std::string&, const std::string&,
          const std::string&, const std::string&, const std::string&, const std::string&,
          const std::string&, const std::string&, const std::string&, const std::string&,
          const std::string&, const std::string&)>(&M::F_Movimenta_Numero_de_Serie));
  entries.emplace_back("F_Gera_Lote", &M::F_Gera_Lote);
  // Logistics.
  entries.emplace_back("RetornaSQLItensLogistica", &M::RetornaSQLItensLogistica);
  entries.emplace_back("DesignaLogisticaTransportadora", &M::DesignaLogisticaTransportadora);
  // Collection.
  // Restaurant: postings, customer ties, closings and the checks before them.
  entries.emplace_back("SolicitaFechamentoRestaurante", &M::SolicitaFechamentoRestaurante);
  entries.emplace_back("VerificaStatusComandaMesa", &M::VerificaStatusComandaMesa);
  // Named read queries (the reply is a dataset list).
  entries.emplace_back("RetornaSelect", &M::RetornaSelect);
  return entries;
}

}  // namespace server
