// Envelope throughput: the generic descriptor-driven writer against a bare hand-written
// streaming writer over the same customer records (both use the same string escaper, so the
// ratio is the cost of the generic machinery), and reading a large order upload.
#include <benchmark/benchmark.h>

// g++ 12 at -O3 reports a false -Wrestrict inside std::string assignment (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <boost/json/parse.hpp>
#include <string>

#include "entities/envelope_writer.h"
#include "entities/ut_cliente.h"
#include "entities/ut_pedido.h"
#include "text/json_string.h"

namespace {

using namespace entities;

// Builds count customers, each with two addresses and one contact. The texts contain accented
// characters and punctuation, so the escaper has work to do. Codes run from 1000 upward: customer
// i = 0 gets "1000".
TListaCliente Customers(int count) {
  TListaCliente list;
  list.FListaCliente.reserve(count);
  for (int i = 0; i < count; ++i) {
    TCliente& c = list.FListaCliente.emplace_back();
    std::string code = std::to_string(1000 + i);
    c.FCd_Cliente = code;
    c.FCd_Categoria = "3";
    c.FDs_Categoria = "Varejo";
    c.FNome_Cliente = "Mercado São João " + code + " Ltda";
    c.FApelido = "Mercado " + code;
    c.FCPF = "12.345.678/0001-90";
    c.FTelefone = "(11) 3456-7890";
    c.FCelular = "(11) 98765-4321";
    c.FEmail = "contato" + code + "@mercado.com.br";
    c.FConsumidorFinal = "N";
    c.FTabela_Preco = "1";
    c.FLimite_Desconto = "5,5";
    // Address 0 is the delivery address ("E") and address 1 the billing address ("C").
    for (int a = 0; a < 2; ++a) {
      TEnderecoCliente& e = c.FEnderecoCliente.emplace_back();
      e.FCd_Endereco = std::to_string(a + 1);
      e.FCd_Cliente = code;
      e.FDs_Endereco = std::string("Rua das Acácias, ").append(std::to_string(100 + a));
      e.FBairro = "Centro";
      e.FCidade = "São Paulo";
      e.FCEP = "01000-000";
      e.FEstado = "SP";
      e.FPonto_Ref = "Próximo à praça";
      e.FTp_Endereco = a == 0 ? "E" : "C";
      e.FDs_Tipo_Endereco = a == 0 ? "Entrega" : "Cobrança";
    }
    TContatoCliente& k = c.FContatoCliente.emplace_back();
    k.FCd_Contato = "1";
    k.FCd_Cliente = code;
    k.FNo_Contato = "José da Silva";
    k.FTelefone = "(11) 3456-7891";
    k.FRamal = "21";
    k.FEmail = "jose@mercado.com.br";
  }
  return list;
}

// The baseline: the same envelope written by hand, field by field.
void Field(std::string& out, const char* key, const std::string& value, bool first = false) {
  if (!first) out.push_back(',');
  out.push_back('"');
  out += key;
  out += "\":";
  text::AppendJsonString(out, value);
}
// Opens an object with its type and id and leaves the "fields" object open, so each caller closes
// both with "}}". The id is post-incremented, so ids follow write order, depth first: the list is
// 1, the first customer 2, its addresses 3 and 4, its contact 5, and the next customer 6.
void Head(std::string& out, const char* type, int64_t& id) {
  out += "{\"type\":\"";
  out += type;
  out += "\",\"id\":";
  out += std::to_string(id++);
  out += ",\"fields\":{";
}

void BareWrite(std::string& out, const TListaCliente& list) {
  int64_t id = 1;
  Head(out, "utCliente.TListaCliente", id);
  out += "\"FListaCliente\":";
  // An empty list is written as null with no brackets. The check at the end of this function must
  // stay in step with this one, so that the closing ']' is written only when '[' was.
  if (list.FListaCliente.empty())
    out += "null";
  else
    out.push_back('[');
  bool first_customer = true;
  for (const TCliente& c : list.FListaCliente) {
    if (!first_customer) out.push_back(',');
    first_customer = false;
    Head(out, "utCliente.TCliente", id);
    Field(out, "FCd_Cliente", c.FCd_Cliente, true);
    Field(out, "FCd_Categoria", c.FCd_Categoria);
    Field(out, "FDs_Categoria", c.FDs_Categoria);
    Field(out, "FNome_Cliente", c.FNome_Cliente);
    Field(out, "FApelido", c.FApelido);
    Field(out, "FCPF", c.FCPF);
    Field(out, "FTelefone", c.FTelefone);
    Field(out, "FCelular", c.FCelular);
    Field(out, "FEmail", c.FEmail);
    Field(out, "FConsumidorFinal", c.FConsumidorFinal);
    Field(out, "FTabela_Preco", c.FTabela_Preco);
    // FQtd_Registro is never set by Customers, so its default value is written here and by
    // WriteEnvelope alike.
    Field(out, "FQtd_Registro", c.FQtd_Registro);
    Field(out, "FLimite_Desconto", c.FLimite_Desconto);
    out += ",\"FEnderecoCliente\":";
    // Empty child lists also become null, matching the envelope format checked against
    // WriteEnvelope below.
    if (c.FEnderecoCliente.empty()) {
      out += "null";
    } else {
      out.push_back('[');
      for (size_t i = 0; i < c.FEnderecoCliente.size(); ++i) {
        const TEnderecoCliente& e = c.FEnderecoCliente[i];
        if (i) out.push_back(',');
        Head(out, "utCliente.TEnderecoCliente", id);
        Field(out, "FCd_Endereco", e.FCd_Endereco, true);
        Field(out, "FCd_Cliente", e.FCd_Cliente);
        Field(out, "FDs_Endereco", e.FDs_Endereco);
        Field(out, "FBairro", e.FBairro);
        Field(out, "FCidade", e.FCidade);
        Field(out, "FCEP", e.FCEP);
        Field(out, "FEstado", e.FEstado);
        Field(out, "FPonto_Ref", e.FPonto_Ref);
        Field(out, "FTp_Endereco", e.FTp_Endereco);
        Field(out, "FDs_Tipo_Endereco", e.FDs_Tipo_Endereco);
        out += "}}";
      }
      out.push_back(']');
    }
    out += ",\"FContatoCliente\":";
    if (c.FContatoCliente.empty()) {
      out += "null";
    } else {
      out.push_back('[');
      for (size_t i = 0; i < c.FContatoCliente.size(); ++i) {
        const TContatoCliente& k = c.FContatoCliente[i];
        if (i) out.push_back(',');
        Head(out, "utCliente.TContatoCliente", id);
        Field(out, "FCd_Contato", k.FCd_Contato, true);
        Field(out, "FCd_Cliente", k.FCd_Cliente);
        Field(out, "FNo_Contato", k.FNo_Contato);
        Field(out, "FTelefone", k.FTelefone);
        Field(out, "FRamal", k.FRamal);
        Field(out, "FEmail", k.FEmail);
        out += "}}";
      }
      out.push_back(']');
    }
    // Closes the customer's fields object and then the customer object opened by Head.
    out += "}}";
  }
  if (!list.FListaCliente.empty()) out.push_back(']');
  out += "}}";
}

void BM_WriteCustomers_Envelope(benchmark::State& state) {
  TListaCliente list = Customers(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the string's buffer in practice, so iterations after the first mostly measure
    // writing rather than growing the string.
    out.clear();
    WriteEnvelope(out, list);
    benchmark::DoNotOptimize(out.data());
  }
  // The bytes processed are the size of the last envelope times the iteration count. Every
  // iteration writes the same list, so this equals the total written.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
// Both writer benchmarks use 10000 customers, so the throughput figures compare directly.
BENCHMARK(BM_WriteCustomers_Envelope)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteCustomers_BareBaseline(benchmark::State& state) {
  TListaCliente list = Customers(static_cast<int>(state.range(0)));
  std::string out;
  BareWrite(out, list);
  std::string generic;
  WriteEnvelope(generic, list);
  // The untimed check before the loop compares the baseline with WriteEnvelope byte for byte. If
  // they differ, the benchmark is marked failed, since a timing ratio between different outputs
  // would mean nothing.
  if (generic != out) state.SkipWithError("baseline writes a different envelope");
  for (auto _ : state) {
    out.clear();
    BareWrite(out, list);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteCustomers_BareBaseline)->Arg(10000)->Unit(benchmark::kMillisecond);

// Builds orders orders with lines items each and serializes them with WriteEnvelope. The order
// notes hold quotes and accented letters, so reading must unescape them.
std::string OrderUpload(int orders, int lines) {
  TListaPedido list;
  for (int o = 0; o < orders; ++o) {
    TPedido& p = list.FListaPedido.emplace_back();
    p.FCd_Venda = std::to_string(o);
    p.FCd_Cliente = "1234";
    p.FData = "23/11/2021 14:05:09";
    p.FCd_Operador = "25";
    p.FVl_Total = "1234,56";
    // The embedded quotes and the accented letter are escaped when written, so the parser has to
    // undo that.
    p.FObservacao = "Entregar após as 14h, \"portão azul\"";
    for (int l = 0; l < lines; ++l) {
      TItensPedido& i = p.FItensPedido.emplace_back();
      i.FCd_Venda = p.FCd_Venda;
      i.FCd_Produto = std::string("PRD").append(std::to_string(l));
      i.FQtd_Produto = "2";
      i.FVl_Unitario = "12,34";
      i.FObservacao = "sem cebola";
    }
  }
  std::string text;
  WriteEnvelope(text, list);
  return text;
}

// Times only boost::json::parse of the upload. Subtracting this from the ParseAndRead time leaves
// the cost of JSONToPedido.
void BM_ReadOrderUpload_ParseOnly(benchmark::State& state) {
  std::string text = OrderUpload(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// 2000 orders × 10 lines gives 20000 items per upload.
BENCHMARK(BM_ReadOrderUpload_ParseOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReadOrderUpload_ParseAndRead(benchmark::State& state) {
  std::string text = OrderUpload(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) {
    auto result = JSONToPedido(boost::json::parse(text));
    // A failed read marks the benchmark as errored with the reader's message.
    if (!result.ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadOrderUpload_ParseAndRead)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
