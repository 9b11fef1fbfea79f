// GerarPDF: the quote document as a PDF file beside the executable, streamed back to the device.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/input_error.h"
#include "report/picture.h"
#include "report/quote_document.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// QPedido: the quote's header row with its customer, address, payment and company, and the
// proposal total computed by the ERP's rounding over the lines that were not rejected.
const std::string& QPedido() {
  static const std::string sql = R"sql(
SELECT C.CD_COTACAO, C.CD_FORMA_PAGTO, FP.DESCRICAO, C.CD_TIPO_PAGTO, TP.DS_TIPO_PAGTO,
       C.CD_CLIENTE, C.DT_COTACAO, C.NREG_ENDERECO_CLI,
       CL.NO_CLIENTE||' '||CL.SOBRENOME AS NOME_CLIENTE,
       CL.RG, CL.CPF, CL.EMAIL, CL.TELEFONE, CL.CELULAR,
       E.DS_ENDERECO, E.NR_ENDERECO, E.BAIRRO, E.CIDADE, E.ESTADO,
       C.VL_TOTAL_PECAS, C.VL_TOTAL_LIQUIDO, C.VL_FRETE, C.VL_TOTAL_DESCONTO,
       C.VL_TOTAL_PRODUTO_ACRESCIMO, EMP.NOME_EMPRESA,
       EMP.ENDERECO_EMPRESA||' - '||EMP.BAIRRO_EMPRESA||' - '||EMP.CIDADE_EMPRESA||' /'||
         EMP.ESTADO_EMPRESA AS ENDERECO_EMPRESA,
       EMP.TELEFONE_EMPRESA||' - CNPJ: '||EMP.CGC_EMPRESA AS DADOS_EMPRESA,
       EMP.LOGOTIPO,
       (SELECT NVL(T.PECAS_ACRES, 0)
               + NVL((SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO)
                        FROM SERVICOS_COTACAO SC
                       WHERE SC.CD_COTACAO = :COD AND SC.ITEM_REJEITADO = 'N'), 0)
               + NVL(T.VL_ICMS_SUB, 0) + NVL(T.VL_IPI, 0)
               - NVL(T.VL_ICMS_ZF, 0) - NVL(T.VL_PIS_ZF, 0) - NVL(T.VL_COFINS_ZF, 0)
          FROM ()sql" + DocumentProductTotals(kQuoteLines) +
                                 R"sql() T) AS VALOR_TOTAL_PROPOSTA
  FROM COTACAO C, CLIENTE CL, ENDERECO E, FORMAS_DE_PAGAMENTO FP, TIPO_DE_PAGAMENTO TP, EMPRESA EMP
 WHERE C.CD_CLIENTE = CL.CD_CLIENTE
   AND C.NREG_ENDERECO_CLI = E.NREG
   AND C.CD_FORMA_PAGTO = FP.CD_FORMA_PAGTO
   AND C.CD_TIPO_PAGTO = TP.CD_TIPO_PAGTO
   AND CL.CD_CLIENTE = E.CD_CLIENTE
   AND C.ID = EMP.ID
   AND C.CD_COTACAO = :COD
)sql";
  return sql;
}

// QItensPedido: the quote's product lines as the ERP's view lists them.
constexpr char kQItensPedido[] =
    "SELECT * FROM V_PECAS_COTACAO WHERE CD_COTACAO = :COD ORDER BY CD_SEQUENCIA";

// The operator code names the file, so it must be a plain code: letters, digits, '_' and '-'.
bool IsPlainCode(std::string_view code) {
  if (code.empty() || code.size() > 64) return false;
  for (char c : code) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The quote number is bound as an integer: text that is not one is the device's
// fault and fails the call before anything runs.
int64_t QuoteNumber(const std::string& text) {
  const std::optional<int64_t> number = text::ParseInteger(text);
  if (!number) throw text::ConversionError("GerarPDF: número da cotação inválido '" + text + "'");
  return *number;
}

std::string Cell(const db::ResultSet& rows, size_t row, std::string_view column) {
  int index = rows.ColumnIndex(column);
  return index < 0 ? std::string() : rows.Text(row, static_cast<size_t>(index));
}

report::Money MoneyCell(const db::ResultSet& rows, size_t row, std::string_view column) {
  int index = rows.ColumnIndex(column);
  if (index < 0) return std::nullopt;
  const db::Value& value = rows.rows.at(row).at(static_cast<size_t>(index));
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) {
    return text::ParseDecimal(*s, text::DecimalMark::kEither);
  }
  return std::nullopt;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return in ? bytes.str() : std::string();
}

// LOGOTIPO holds the picture itself or, as the ERP's screens store it, the path of a picture
// file (Windows separators allowed). A missing or unreadable file prints no logo.
std::string LogoBytes(const std::string& logotipo) {
  if (logotipo.empty()) return {};
  if (report::LooksLikePng(logotipo) || report::LooksLikeJpeg(logotipo)) return logotipo;
  std::string path = logotipo;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return {};
  return ReadFile(path);
}

report::QuoteHeader HeaderFrom(const db::ResultSet& rows) {
  report::QuoteHeader h;
  if (rows.Empty()) return h;  // no such quote: the header fields print empty
  struct TextColumn {
    const char* column;
    std::string report::QuoteHeader::*field;
  };
  static constexpr TextColumn kTexts[] = {
      {"CD_COTACAO", &report::QuoteHeader::cd_cotacao},
      {"DT_COTACAO", &report::QuoteHeader::dt_cotacao},
      {"NOME_CLIENTE", &report::QuoteHeader::nome_cliente},
      {"RG", &report::QuoteHeader::rg},
      {"CPF", &report::QuoteHeader::cpf},
      {"EMAIL", &report::QuoteHeader::email},
      {"TELEFONE", &report::QuoteHeader::telefone},
      {"CELULAR", &report::QuoteHeader::celular},
      {"DS_ENDERECO", &report::QuoteHeader::ds_endereco},
      {"NR_ENDERECO", &report::QuoteHeader::nr_endereco},
      {"BAIRRO", &report::QuoteHeader::bairro},
      {"CIDADE", &report::QuoteHeader::cidade},
      {"ESTADO", &report::QuoteHeader::estado},
      {"NOME_EMPRESA", &report::QuoteHeader::nome_empresa},
      {"ENDERECO_EMPRESA", &report::QuoteHeader::endereco_empresa},
      {"DADOS_EMPRESA", &report::QuoteHeader::dados_empresa},
      {"DESCRICAO", &report::QuoteHeader::descricao},
      {"DS_TIPO_PAGTO", &report::QuoteHeader::ds_tipo_pagto},
  };
  for (const TextColumn& text : kTexts) h.*text.field = Cell(rows, 0, text.column);
  h.vl_frete = MoneyCell(rows, 0, "VL_FRETE");
  h.vl_total_desconto = MoneyCell(rows, 0, "VL_TOTAL_DESCONTO");
  h.valor_total_proposta = MoneyCell(rows, 0, "VALOR_TOTAL_PROPOSTA");
  h.logo = LogoBytes(Cell(rows, 0, "LOGOTIPO"));
  return h;
}

std::vector<report::QuoteItem> ItemsFrom(const db::ResultSet& rows) {
  std::vector<report::QuoteItem> items;
  items.reserve(rows.RowCount());
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    report::QuoteItem item;
    item.cd_produto = Cell(rows, r, "CD_PRODUTO");
    item.cd_produto_original = Cell(rows, r, "CD_PRODUTO_ORIGINAL");
    item.no_produto = Cell(rows, r, "NO_PRODUTO");
    item.quantidade = Cell(rows, r, "QUANTIDADE");
    item.vl_unitario_acres = MoneyCell(rows, r, "VL_UNITARIO_ACRES");
    item.vl_total_liquido = MoneyCell(rows, r, "VL_TOTAL_LIQUIDO");
    item.vl_ipi = MoneyCell(rows, r, "VL_IPI");
    item.vl_icms_sub = MoneyCell(rows, r, "VL_ICMS_SUB");
    items.push_back(std::move(item));
  }
  return items;
}

// Local date and time as the page footer prints them.
std::string Now() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return text;
}

// Writes `bytes` to `path` through a temporary file renamed over it, so that a reader (or a
// second call for the same operator) never sees a half-written document.
void WriteFileAtomically(const fs::path& path, const std::string& bytes) {
  fs::path temporary = path;
  static std::atomic<unsigned> counter{0};
  temporary += ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::runtime_error("Cannot write " + path.string());
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    throw std::runtime_error("Cannot write " + path.string());
  }
}

}  // namespace

remote::Stream TServerMethods1::GerarPDF(const std::string& /*vTipoPedido*/,
                                         const std::string& vCodigo,
                                         const std::string& /*vTipoRelatorio*/,
                                         const std::string& vOperador, int64_t& Size) {
  if (!IsPlainCode(vOperador)) {
    throw base::InputError("GerarPDF: código de operador inválido '" + vOperador + "'");
  }
  const db::Binds binds = {{"COD", db::Value(QuoteNumber(vCodigo))}};

  report::QuoteDocument document;
  document.header = HeaderFrom(FDConnection->Query(QPedido(), binds));
  document.items = ItemsFrom(FDConnection->Query(kQItensPedido, binds));
  document.printed_at = Now();

  const fs::path folder = fs::path(DmDados.RetornaCaminhoEXE()) / "Relatorio";
  fs::create_directories(folder);
  const fs::path file = folder / ("Operador_" + vOperador + "_Cotacao.pdf");
  DmDados.log().Module("Gerando PDF: " + file.string());

  // The bytes sent are the ones this call wrote: another session of the same operator may
  // replace the file before it could be read back.
  remote::Stream stream{report::RenderQuotePdf(document)};
  WriteFileAtomically(file, stream.bytes);
  Size = static_cast<int64_t>(stream.bytes.size());
  return stream;
}

}  // namespace server
