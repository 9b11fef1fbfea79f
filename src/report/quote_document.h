// The quote document: the data one printed quote shows, and its rendering as a PDF.
//
// Layout (A4 portrait, 10 mm margins, Helvetica standing in for Arial, WinAnsi text so that
// Portuguese accents print), in print order:
//   1. title band, first page only: the heading, the company block (logo, name, address, phone
//      and CNPJ), the quote block (number and date, centred) and the customer block;
//   2. page header, every page: a 2-point rule and the column captions;
//   3. one line per item: product, original product, description, quantity (centred), unit
//      price and line total (currency, right-aligned);
//   4. summary after the last item: captions right-aligned before their values;
//   5. page footer, every page: a rule, print date and time on the left, "Página N" right.
// Items that do not fit start a new page; the summary moves whole to a new page when it does not
// fit under the last item.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Money as the database gave it; absent prints nothing.
using Money = std::optional<double>;

// The quote's header row. Texts are UTF-8, printed as they stand.
struct QuoteHeader {
  std::string cd_cotacao;
  std::string dt_cotacao;
  std::string nome_cliente;
  std::string rg;
  std::string cpf;
  std::string email;
  std::string telefone;
  std::string celular;
  std::string ds_endereco;
  std::string nr_endereco;
  std::string bairro;
  std::string cidade;
  std::string estado;
  std::string nome_empresa;
  std::string endereco_empresa;
  std::string dados_empresa;
  std::string descricao;      // payment form
  std::string ds_tipo_pagto;  // payment type
  Money vl_frete;
  Money vl_total_desconto;
  Money valor_total_proposta;
  // The company logo as PNG or JPEG bytes; empty for none. A picture that does not decode is
  // left out rather than failing the document.
  std::string logo;
};

struct QuoteItem {
  std::string cd_produto;
  std::string cd_produto_original;
  std::string no_produto;
  std::string quantidade;
  Money vl_unitario_acres;
  Money vl_total_liquido;
  Money vl_ipi;
  Money vl_icms_sub;
};

struct QuoteDocument {
  QuoteHeader header;
  std::vector<QuoteItem> items;
  // Printed in the page footer, e.g. "13/12/2026 09:41:07".
  std::string printed_at;
};

// A failure of the PDF writer.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The document as PDF bytes. Throws report::Error when the writer fails.
std::string RenderQuotePdf(const QuoteDocument& document);

// UTF-8 to Windows-1252 (what the WinAnsi encoding of the standard fonts prints). Characters
// outside it, and bytes that are not valid UTF-8, become '?'.
std::string Utf8ToWinAnsi(std::string_view text);

}  // namespace report
