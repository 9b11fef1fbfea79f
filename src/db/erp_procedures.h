// The ERP's stored procedures the server calls, each with its parameters by name, in the order
// (zero-based position) the procedure declares them. Callers bind by position, as a prepared
// Oracle call does, but name the parameter; the position comes from this one table:
//
//   db::ProcedureCall<db::procedures::kGeraPedido> pedido(connection);
//   pedido.Set<"V_CD_CLIENTE">(db::Value(codigo));
//   pedido.Execute();
//   const db::Value& numero = pedido.Get<"V_CODIGO">();
//
// A parameter name the procedure does not declare does not compile. The embedded ERP registers
// its procedures from the same signatures, and a driver that prepares calls (Oracle) can check
// the dictionary's parameter list against them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "db/connection.h"
#include "db/result_set.h"

namespace db {

enum class ParamMode { kIn, kOut, kInOut };

struct ProcedureParam {
  size_t position;  // zero-based, equal to the index in the signature's list
  std::string_view name;
  ColumnType type;
  ParamMode mode;
};

struct ProcedureSignature {
  std::string_view name;  // package-qualified when the procedure lives in a package
  std::span<const ProcedureParam> params;

  // The position of the parameter called `param`; only usable while compiling, so a name the
  // procedure does not declare is a compile error.
  consteval size_t operator[](std::string_view param) const {
    for (const ProcedureParam& p : params) {
      if (p.name == param) return p.position;
    }
    throw "unknown parameter";  // not a constant expression: the call does not compile
  }
  // True when every parameter's position is its index (checked for each table entry below).
  constexpr bool PositionsInOrder() const {
    for (size_t i = 0; i < params.size(); ++i) {
      if (params[i].position != i) return false;
    }
    return true;
  }
};

namespace procedures {

constexpr ColumnType kNumber = ColumnType::kNumber;
constexpr ColumnType kText = ColumnType::kText;
constexpr ColumnType kDate = ColumnType::kDate;
constexpr ParamMode kIn = ParamMode::kIn;
constexpr ParamMode kOut = ParamMode::kOut;
constexpr ParamMode kInOut = ParamMode::kInOut;

// PCK_GESTAO_WEB.P_GERA_PEDIDO: creates a sales document; V_CODIGO answers its number,
// V_ERRO the reason it was refused (empty on success).
inline constexpr ProcedureParam kGeraPedidoParams[] = {
    {0, "V_TIPO_PEDIDO", kText, kIn},
    {1, "V_CD_CLIENTE", kNumber, kIn},
    {2, "V_OBSERVACAO", kText, kIn},
    {3, "V_ID", kNumber, kIn},
    {4, "V_VL_TOTAL", kNumber, kIn},
    {5, "V_VL_DESCONTO", kNumber, kIn},
    {6, "V_VL_ACRESCIMO", kNumber, kIn},
    {7, "V_VL_FRETE", kNumber, kIn},
    {8, "V_PLACA", kText, kIn},
    {9, "V_CD_TRANSPORTADORA", kNumber, kIn},
    {10, "V_CD_CONTATO", kText, kIn},
    {11, "V_CD_FORMA_PAGTO", kNumber, kIn},
    {12, "V_CD_VENDEDOR", kText, kIn},
    {13, "V_CODIGO", kNumber, kOut},
    {14, "V_ERRO", kText, kOut},
    {15, "V_CD_ORCAMENTO", kText, kIn},
    {16, "V_TIPO_STATUS", kText, kIn},
    {17, "V_CD_OPERADOR", kNumber, kIn},
    {18, "V_NREG_ENDERECO", kNumber, kIn},
    {19, "V_DINAMICO_CLIENTE", kText, kIn},
    {20, "V_DINAMICO1", kText, kIn},
    {21, "V_DINAMICO2", kText, kIn},
    {22, "V_CD_TIPO_PAGTO", kNumber, kIn},
    {23, "V_CD_CATEGORIA", kNumber, kIn},
    {24, "V_CD_ESTOQUE", kNumber, kIn},
    {25, "V_PREVISAO_ENTREGA", kDate, kIn},
    {26, "V_HORARIO_ENTREGA", kDate, kIn},
    {27, "V_TIPO_COLETA_REC", kText, kIn},
    {28, "V_NR_DOCUMENTO_FINANCEIRO", kText, kIn},
};
inline constexpr ProcedureSignature kGeraPedido{"PCK_GESTAO_WEB.P_GERA_PEDIDO", kGeraPedidoParams};

// PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO: one product line; V_ERRO answers why it was refused.
inline constexpr ProcedureParam kGeraItensPedidoParams[] = {
    {0, "V_TIPO_PEDIDO", kText, kIn},
    {1, "V_CODIGO", kNumber, kIn},
    {2, "V_CD_PRODUTO", kText, kIn},
    {3, "V_QUANTIDADE", kNumber, kIn},
    {4, "V_VL_UNITARIO", kNumber, kIn},
    {5, "V_VL_DESCONTO", kNumber, kIn},
    {6, "V_VL_ACRESCIMO", kNumber, kIn},
    {7, "V_VL_AGENCIAMENTO", kNumber, kIn},
    {8, "V_VL_INFO_AGENCIAMENTO", kNumber, kIn},
    {9, "V_ERRO", kText, kOut},
    {10, "V_ORIGEM", kText, kIn},
    {11, "V_CD_CONTRATO", kNumber, kIn},
    {12, "V_NREG_ESCALONADO", kNumber, kIn},
    {13, "V_VL_UNITARIO_ESCALONADO", kNumber, kIn},
    {14, "V_OBSERVACAO", kText, kIn},
    {15, "V_TP_CONTRATO", kText, kIn},
};
inline constexpr ProcedureSignature kGeraItensPedido{"PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO",
                                                     kGeraItensPedidoParams};

// PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO: one service line. The last parameter carries the
// contract kind in and the error text out.
inline constexpr ProcedureParam kGeraItensServicoParams[] = {
    {0, "V_TIPO_PEDIDO", kText, kIn},   {1, "V_CODIGO", kNumber, kIn},
    {2, "V_CD_SERVICO", kNumber, kIn},  {3, "V_QTD_HORAS", kNumber, kIn},
    {4, "V_VL_UNITARIO", kNumber, kIn}, {5, "V_CD_CONTRATO", kNumber, kIn},
    {6, "V_OBSERVACAO", kText, kIn},    {7, "V_TP_CONTRATO_ERRO", kText, kInOut},
};
inline constexpr ProcedureSignature kGeraItensServico{"PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO",
                                                      kGeraItensServicoParams};

// PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO and P_ENCERRA_PEDIDO: a document's lines removed, a
// document closed. V_SEQUENCIA is the budget's sequence (0 = the first).
inline constexpr ProcedureParam kDocumentoParams[] = {
    {0, "V_TIPO_PEDIDO", kText, kIn},
    {1, "V_CODIGO", kNumber, kIn},
    {2, "V_SEQUENCIA", kNumber, kIn},
};
inline constexpr ProcedureSignature kExcluiItensPedido{"PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO",
                                                       kDocumentoParams};
inline constexpr ProcedureSignature kEncerraPedido{"PCK_GESTAO_WEB.P_ENCERRA_PEDIDO",
                                                   kDocumentoParams};

// PCK_GESTAO_WEB.P_CANCELA_PEDIDO: V_ERRO answers why the cancellation was refused.
inline constexpr ProcedureParam kCancelaPedidoParams[] = {
    {0, "V_TIPO", kText, kIn},        {1, "V_CODIGO", kNumber, kIn},
    {2, "V_SEQUENCIA", kNumber, kIn}, {3, "V_STATUS", kText, kIn},
    {4, "V_OBSERVACAO", kText, kIn},  {5, "V_CD_OPERADOR", kNumber, kIn},
    {6, "V_ERRO", kText, kOut},
};
inline constexpr ProcedureSignature kCancelaPedido{"PCK_GESTAO_WEB.P_CANCELA_PEDIDO",
                                                   kCancelaPedidoParams};

// P_ATUALIZA_GRADE_ACRESCIMO (stand-alone): V_TABELA names the document's grade table.
inline constexpr ProcedureParam kAtualizaGradeAcrescimoParams[] = {
    {0, "V_CODIGO", kNumber, kIn},
    {1, "V_SEQUENCIA", kNumber, kIn},
    {2, "V_TABELA", kText, kIn},
    {3, "V_ID", kNumber, kIn},
};
inline constexpr ProcedureSignature kAtualizaGradeAcrescimo{"P_ATUALIZA_GRADE_ACRESCIMO",
                                                            kAtualizaGradeAcrescimoParams};

// PCK_FISCAL.P_CALCULA_IMPOSTO: V_TIPO is the tax key ("COTACAO-P", "VENDAS BALCAO", ...).
inline constexpr ProcedureParam kCalculaImpostoParams[] = {
    {0, "V_TIPO", kText, kIn},
    {1, "V_CODIGO", kNumber, kIn},
    {2, "V_SEQUENCIA", kNumber, kIn},
    {3, "V_ID", kNumber, kIn},
};
inline constexpr ProcedureSignature kCalculaImposto{"PCK_FISCAL.P_CALCULA_IMPOSTO",
                                                    kCalculaImpostoParams};

// PCK_FINANCEIRO.P_GERA_VENCIMENTO: a document's instalments.
inline constexpr ProcedureParam kGeraVencimentoParams[] = {
    {0, "V_CD_FORMA_PAGTO", kNumber, kIn}, {1, "V_CD_TIPO_PAGTO", kNumber, kIn},
    {2, "V_DT_ENTRADA", kText, kIn},       {3, "V_CD_TRANSPORTADORA", kText, kIn},
    {4, "V_VL_FRETE", kNumber, kIn},       {5, "V_CODIGO", kNumber, kIn},
    {6, "V_SEQUENCIA", kNumber, kIn},      {7, "V_TIPO_PEDIDO", kText, kIn},
};
inline constexpr ProcedureSignature kGeraVencimento{"PCK_FINANCEIRO.P_GERA_VENCIMENTO",
                                                    kGeraVencimentoParams};

// PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE: V_PARAMETRO_DESTINO names the ERP parameter that
// holds the operator to notify.
inline constexpr ProcedureParam kEnviaMensagemAvisoMobileParams[] = {
    {0, "V_CHAVE", kText, kIn},
    {1, "V_CD_OPERADOR", kNumber, kIn},
    {2, "V_MENSAGEM", kText, kIn},
    {3, "V_TIPO", kText, kIn},
    {4, "V_PARAMETRO_DESTINO", kText, kIn},
    {5, "V_CD_CLIENTE", kNumber, kIn},
};
inline constexpr ProcedureSignature kEnviaMensagemAvisoMobile{
    "PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE", kEnviaMensagemAvisoMobileParams};

// PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM: the end of a span of working seconds.
inline constexpr ProcedureParam kEncontraDataFimParams[] = {
    {0, "V_CD_OPERADOR", kNumber, kIn},
    {1, "V_DATA_INI", kDate, kIn},
    {2, "V_SEGUNDOS", kNumber, kIn},
    {3, "V_DATA_FIM", kDate, kOut},
};
inline constexpr ProcedureSignature kEncontraDataFim{"PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM",
                                                     kEncontraDataFimParams};

// PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE: one movement of a serial-numbered unit.
inline constexpr ProcedureParam kMovimentaNumeroDeSerieParams[] = {
    {0, "V_NREG_NUMERO_SERIE", kNumber, kIn},
    {1, "V_TIPO_MOV", kText, kIn},
    {2, "V_ID", kNumber, kIn},
    {3, "V_CD_ESTOQUE", kNumber, kIn},
    {4, "V_CD_CLIENTE", kNumber, kIn},
    {5, "V_CHAVE", kNumber, kIn},
    {6, "V_SEQUENCIA", kNumber, kIn},
    {7, "V_TIPO", kText, kIn},
    {8, "V_CD_OPERADOR", kNumber, kIn},
    {9, "V_NR_LOTE", kText, kIn},
    {10, "V_NREG_CONF", kNumber, kIn},
    {11, "V_CD_ITENS_PROD", kNumber, kIn},
    {12, "V_NREG_ENDERECAMENTO", kNumber, kIn},
    {13, "V_NREG_ENDERECAMENTO_SAIDA", kNumber, kIn},
    {14, "V_CD_OPERADOR_SAIDA_CTL", kNumber, kIn},
    {15, "V_CHAVE_DEST_CTL", kNumber, kIn},
    {16, "V_SEQ_DEST_CTL", kNumber, kIn},
    {17, "V_OBSERVACAO", kText, kIn},
};
inline constexpr ProcedureSignature kMovimentaNumeroDeSerie{
    "PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE", kMovimentaNumeroDeSerieParams};

// Every signature above, for look-up by procedure name.
inline constexpr const ProcedureSignature* kAll[] = {
    &kGeraPedido,
    &kGeraItensPedido,
    &kGeraItensServico,
    &kExcluiItensPedido,
    &kEncerraPedido,
    &kCancelaPedido,
    &kAtualizaGradeAcrescimo,
    &kCalculaImposto,
    &kGeraVencimento,
    &kEnviaMensagemAvisoMobile,
    &kEncontraDataFim,
    &kMovimentaNumeroDeSerie,
};

consteval bool AllPositionsInOrder() {
  return std::all_of(std::begin(kAll), std::end(kAll),
                     [](const ProcedureSignature* s) { return s->PositionsInOrder(); });
}
static_assert(AllPositionsInOrder(), "a parameter's position must be its index in the list");

}  // namespace procedures

// A parameter name as a template argument: ProcedureCall<...>::Set<"V_CODIGO">(...).
template <size_t N>
struct ParamName {
  char text[N];
  consteval ParamName(const char (&name)[N]) { std::copy_n(name, N, text); }
  consteval std::string_view view() const { return {text, N - 1}; }
};

// One procedure of the table, prepared on a connection once and executed as often as needed;
// parameters keep their values between executions until set again.
template <const ProcedureSignature& kSignature>
class ProcedureCall {
 public:
  explicit ProcedureCall(Connection& connection)
      : procedure_(connection.PrepareProcedure(kSignature.name)) {}

  template <ParamName kName>
  void Set(Value value) {
    procedure_->Set(Position<kName>(), std::move(value));
  }
  template <ParamName kName>
  const Value& Get() const {
    return procedure_->Get(Position<kName>());
  }
  void Execute() { procedure_->Execute(); }

 private:
  template <ParamName kName>
  static consteval size_t Position() {
    return kSignature[kName.view()];
  }

  std::unique_ptr<Procedure> procedure_;
};

}  // namespace db
