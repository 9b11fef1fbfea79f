// SincronizarPedido: the sales documents a salesperson prepared on the device. Each document is
// created (no ERP number yet) or brought up to date, its item lists replaced, and the ERP's
// procedures recompute grade, taxes, totals and instalments; all in the upload frame's one
// transaction. The procedures are prepared once per call; their parameters are named by the
// ERP's signature table.
#include <array>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/erp_procedures.h"
#include "db/value.h"
#include "entities/ut_pedido.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/upload_frame.h"
#include "text/number_text.h"

namespace server {
namespace {

namespace sig = db::procedures;
using entities::TPedido;

struct TipoPedido {
  std::string_view tipo;
  std::string_view label;
  std::string_view table;
  std::string_view key;
  std::string_view grade;                 // table argument of P_ATUALIZA_GRADE_ACRESCIMO
  std::array<std::string_view, 2> taxes;  // keys of P_CALCULA_IMPOSTO, in order; "" = none
  std::string_view payment_line;          // "Atualizando forma e tipo de pagamento ..."
};

// The grade argument, the table and the tax key of counter sales are three different names the
// ERP expects as they stand.
constexpr TipoPedido kTipos[] = {
    {"C",
     "Cotação",
     "COTACAO",
     "CD_COTACAO",
     "COTACAO",
     {"COTACAO-P", "COTACAO-S"},
     "Atualizando forma e tipo de pagamento da cotação: "},
    {"V",
     "Venda Balcão",
     "VENDAS_BALCAO",
     "NR_VENDA",
     "VENDA_BALCAO",
     {"VENDAS BALCAO", ""},
     "Atualizando forma e tipo de pagamento da venda: "},
    {"S",
     "Ctrl. Serviço",
     "COTACAO_NEW",
     "CD_COTACAO",
     "COTACAO_NEW",
     {"COTACAO_NEW-P", "COTACAO_NEW-S"},
     "Atualizando forma e tipo de pagamento do ctrl. Serviço: "},
    {"O",
     "Orçamento",
     "ORCAMENTO",
     "CD_ORCAMENTO",
     "ORCAMENTO",
     {"ORCAMENTO-P", "ORCAMENTO-S"},
     "Atualizando forma e tipo de pagamento do orçamento: "},
};
constexpr std::string_view kLabelOutros = "Orçamento";

const TipoPedido* FindTipo(std::string_view tipo) {
  for (const TipoPedido& t : kTipos) {
    if (t.tipo == tipo) return &t;
  }
  return nullptr;
}

db::Value Zero() { return db::Value(int64_t{0}); }
db::Value Text(std::string_view text) { return db::Value(std::string(text)); }
// A contract code "0" means no contract: the parameter stays null, also after an item that had
// one (the procedure object is reused).
db::Value Contrato(const std::string& codigo) { return codigo == "0" ? db::Value() : Text(codigo); }

// The working objects of one call: the eight procedures, prepared once.
struct Procedimentos {
  explicit Procedimentos(db::Connection& c)
      : SP_Pedido(c),
        SP_Itens_Pedido(c),
        SP_Itens_Servico(c),
        SP_Calcula_Imposto(c),
        SP_Apaga_Itens(c),
        SP_Gera_Vencimento(c),
        Sp_Atualiza_Grade_Acrescimo(c),
        SP_Encerra_Pedido(c) {}

  db::ProcedureCall<sig::kGeraPedido> SP_Pedido;
  db::ProcedureCall<sig::kGeraItensPedido> SP_Itens_Pedido;
  db::ProcedureCall<sig::kGeraItensServico> SP_Itens_Servico;
  db::ProcedureCall<sig::kCalculaImposto> SP_Calcula_Imposto;
  db::ProcedureCall<sig::kExcluiItensPedido> SP_Apaga_Itens;
  db::ProcedureCall<sig::kGeraVencimento> SP_Gera_Vencimento;
  db::ProcedureCall<sig::kAtualizaGradeAcrescimo> Sp_Atualiza_Grade_Acrescimo;
  db::ProcedureCall<sig::kEncerraPedido> SP_Encerra_Pedido;
};

const uploads::Upload<entities::TListaPedido, Procedimentos> kPedido{
    .method = "SincronizarPedido",
    .opening = "Criando variáveis para receber pedido do mobile...",
    .missing = "Lista Pedido não associada!",
};

// The steps of one document, on the module's connection inside the frame's transaction.
class Documento {
 public:
  Documento(TServerMethods1& module, Procedimentos& sp, const TPedido& pedido)
      : module_(module),
        connection_(*module.FDConnection),
        sp_(sp),
        pedido_(pedido),
        tipo_(FindTipo(pedido.FTipo_Pedido)),
        label_(tipo_ ? tipo_->label : kLabelOutros) {}

  const std::string& label() const { return label_; }

  // An existing document: its payment terms, or a quote turned order with its notice.
  void Atualiza(const std::string& numero) {
    module_.P_Gera_Log("Atualizando " + label_ + ": " + numero);
    if (pedido_.FStatus != "E") {
      if (!tipo_) return;
      module_.P_Gera_Log(std::string(tipo_->payment_line) + numero);
      connection_.Execute("UPDATE " + std::string(tipo_->table) +
                          " SET CD_FORMA_PAGTO = " + q(pedido_.FCd_Forma_Pagto) +
                          ", CD_TIPO_PAGTO = " + q(pedido_.FCd_Tipo_Pagto) + " WHERE " +
                          std::string(tipo_->key) + " = " + q(numero));
    } else if (pedido_.FTipo_Pedido == "C") {
      connection_.Execute(
          "UPDATE COTACAO SET CD_STATUS = F_VERIFICA_PARAMETRO('CD_STATUS_COTACAO_MOBILE'), "
          "CD_FORMA_PAGTO = " +
          q(pedido_.FCd_Forma_Pagto) + ", CD_TIPO_PAGTO = " + q(pedido_.FCd_Tipo_Pagto) +
          " WHERE CD_COTACAO = " + q(numero));
      module_.P_Gera_Log("Atualizando status da cotação: " + numero);
      db::ProcedureCall<sig::kEnviaMensagemAvisoMobile> aviso(connection_);
      aviso.Set<"V_CHAVE">(Text(pedido_.FCodigo_Gestao));
      aviso.Set<"V_CD_OPERADOR">(Text(pedido_.FCd_Operador));
      aviso.Set<"V_MENSAGEM">(Text("A PROPOSTA número " + pedido_.FCodigo_Gestao +
                                   " se tornou um PEDIDO e foi enviado via ORVA Mobile"));
      aviso.Set<"V_TIPO">(Text("C"));
      aviso.Set<"V_PARAMETRO_DESTINO">(Text("CD_OPERADOR_MOBILE_AVISO"));
      aviso.Set<"V_CD_CLIENTE">(Text(pedido_.FCd_Cliente));
      aviso.Execute();
    }
  }

  // A new document through P_GERA_PEDIDO. Answers the ERP's refusal (empty on success) and
  // sets `numero`; `id` becomes the operator's company.
  std::string Gera(std::string& numero, std::string& id) {
    const db::ResultSet empresa = connection_.Query(
        "SELECT E.ID FROM ESTOQUE E, OPERADOR O WHERE E.CD_ESTOQUE = O.CD_ESTOQUE AND "
        "O.CD_OPERADOR = " +
        q(pedido_.FCd_Operador));
    id = empresa.Empty() ? std::string() : empresa.Text(0, "ID");

    auto& p = sp_.SP_Pedido;
    p.Set<"V_TIPO_PEDIDO">(Text(pedido_.FTipo_Pedido));
    p.Set<"V_CD_CLIENTE">(Text(pedido_.FCd_Cliente));
    p.Set<"V_OBSERVACAO">(
        Text(pedido_.FObservacao.empty()
                 ? label_ + " realizada pelo ORVA Mobile"
                 : label_ + " realizada pelo ORVA Mobile - " + pedido_.FObservacao));
    p.Set<"V_ID">(Text(id));
    p.Set<"V_VL_TOTAL">(Total());
    p.Set<"V_VL_DESCONTO">(Zero());
    p.Set<"V_VL_ACRESCIMO">(Zero());
    p.Set<"V_VL_FRETE">(Zero());
    p.Set<"V_PLACA">(Text(""));
    p.Set<"V_CD_TRANSPORTADORA">(Zero());
    p.Set<"V_CD_CONTATO">(Text(""));
    p.Set<"V_CD_FORMA_PAGTO">(Text(pedido_.FCd_Forma_Pagto));
    p.Set<"V_CD_VENDEDOR">(Text(""));
    p.Set<"V_CD_ORCAMENTO">(Text("0"));
    p.Set<"V_TIPO_STATUS">(Text(pedido_.FStatus == "E" ? "M" : "R"));
    p.Set<"V_CD_OPERADOR">(Text(pedido_.FCd_Operador));
    p.Set<"V_DINAMICO_CLIENTE">(Text(pedido_.FDinamico_Cliente));
    p.Set<"V_DINAMICO1">(Text(pedido_.FDinamico1));
    p.Set<"V_DINAMICO2">(Text(pedido_.FDinamico2));
    p.Set<"V_CD_TIPO_PAGTO">(Text(pedido_.FCd_Tipo_Pagto));
    p.Set<"V_CD_ESTOQUE">(Text(pedido_.FCd_Estoque));
    p.Set<"V_NR_DOCUMENTO_FINANCEIRO">(Text(pedido_.FNr_Documento_Financeiro));
    p.Execute();
    const std::string erro = db::Render(p.Get<"V_ERRO">());
    numero = db::Render(p.Get<"V_CODIGO">());
    if (!erro.empty()) {
      module_.P_Gera_Log("Erro ao gerar " + label_ + ": " + erro);
    } else {
      module_.P_Gera_Log("Gerando " + label_ + ": " + numero);
    }
    return erro;
  }

  // The item lists: an existing document loses its current ones first. A refused item is
  // logged and the rest goes on.
  void GravaItens(const std::string& numero) {
    if (!pedido_.FCodigo_Gestao.empty()) {
      auto& apaga = sp_.SP_Apaga_Itens;
      apaga.Set<"V_TIPO_PEDIDO">(Text(pedido_.FTipo_Pedido));
      apaga.Set<"V_CODIGO">(Text(pedido_.FCodigo_Gestao));
      apaga.Set<"V_SEQUENCIA">(Zero());
      apaga.Execute();
    }
    auto& item = sp_.SP_Itens_Pedido;
    for (const entities::TItensPedido& produto : pedido_.FItensPedido) {
      item.Set<"V_TIPO_PEDIDO">(Text(pedido_.FTipo_Pedido));
      item.Set<"V_CODIGO">(Text(numero));
      item.Set<"V_CD_PRODUTO">(Text(produto.FCd_Produto));
      item.Set<"V_QUANTIDADE">(Text(produto.FQtd_Produto));
      item.Set<"V_VL_UNITARIO">(Text(produto.FVl_Unitario));
      item.Set<"V_VL_DESCONTO">(Zero());
      item.Set<"V_VL_ACRESCIMO">(Zero());
      item.Set<"V_VL_AGENCIAMENTO">(Zero());
      item.Set<"V_VL_INFO_AGENCIAMENTO">(Zero());
      item.Set<"V_ORIGEM">(Text("M"));
      item.Set<"V_CD_CONTRATO">(Contrato(produto.FCd_Contrato));
      item.Set<"V_NREG_ESCALONADO">(Text(produto.FNreg_Escalonado));
      item.Set<"V_VL_UNITARIO_ESCALONADO">(Text(produto.FVl_Unitario_Escalonado));
      item.Set<"V_OBSERVACAO">(Text(produto.FObservacao));
      item.Set<"V_TP_CONTRATO">(Text(produto.FTp_Contrato));
      item.Execute();
      const std::string erro = db::Render(item.Get<"V_ERRO">());
      if (!erro.empty()) {
        module_.P_Gera_Log("Erro ao inserir produto : " + produto.FCd_Produto + " - " + erro);
      }
    }
    auto& servico = sp_.SP_Itens_Servico;
    for (const entities::TItensPedidoServico& s : pedido_.FItensPedidoServico) {
      servico.Set<"V_TIPO_PEDIDO">(Text(pedido_.FTipo_Pedido));
      servico.Set<"V_CODIGO">(Text(numero));
      servico.Set<"V_CD_SERVICO">(Text(s.FCd_Servico));
      servico.Set<"V_QTD_HORAS">(Text(s.FQtd_Servico));
      servico.Set<"V_VL_UNITARIO">(Text(s.FVl_Unitario));
      servico.Set<"V_CD_CONTRATO">(Contrato(s.FCd_Contrato));
      servico.Set<"V_OBSERVACAO">(Text(s.FObservacao));
      // In: the contract kind; out: the item's error text.
      servico.Set<"V_TP_CONTRATO_ERRO">(Text(s.FTp_Contrato));
      servico.Execute();
      const std::string erro = db::Render(servico.Get<"V_TP_CONTRATO_ERRO">());
      if (!erro.empty()) {
        module_.P_Gera_Log("Erro ao inserir serviço : " + s.FCd_Servico + " - " + erro);
      }
    }
  }

  // Surcharge grade, then taxes ("-P" before "-S"), with the company `id`.
  void CalculaGradeEImpostos(const std::string& numero, const std::string& id) {
    auto& grade = sp_.Sp_Atualiza_Grade_Acrescimo;
    grade.Set<"V_CODIGO">(Text(numero));
    grade.Set<"V_SEQUENCIA">(Zero());
    grade.Set<"V_TABELA">(Text(tipo_ ? tipo_->grade : ""));
    grade.Set<"V_ID">(Text(id));
    grade.Execute();
    if (!tipo_) return;
    for (std::string_view chave : tipo_->taxes) {
      if (chave.empty()) continue;
      auto& imposto = sp_.SP_Calcula_Imposto;
      imposto.Set<"V_TIPO">(Text(chave));
      imposto.Set<"V_CODIGO">(Text(numero));
      imposto.Set<"V_SEQUENCIA">(Zero());
      imposto.Set<"V_ID">(Text(id));
      imposto.Execute();
    }
  }

  // The instalments from the document's payment terms (the first one ENTRADA days from today).
  void GeraVencimentos(const std::string& numero) {
    if (!tipo_) return;
    const db::ResultSet pagto = connection_.Query(
        "SELECT C.CD_FORMA_PAGTO, C.CD_TIPO_PAGTO, F.ENTRADA, C.CD_TRANSPORTADORA, "
        "C.VL_FRETE, TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA FROM " +
        std::string(tipo_->table) +
        " C INNER JOIN FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO "
        "WHERE C." +
        std::string(tipo_->key) + " = " + q(numero));
    if (pagto.Empty()) return;
    const auto& row = pagto.rows[0];
    auto& vencimento = sp_.SP_Gera_Vencimento;
    vencimento.Set<"V_CD_FORMA_PAGTO">(db::Value(db::AsInteger(row[0])));
    vencimento.Set<"V_CD_TIPO_PAGTO">(db::Value(db::AsInteger(row[1])));
    vencimento.Set<"V_DT_ENTRADA">(Text(pagto.Text(0, "DT_ENTRADA")));
    vencimento.Set<"V_CD_TRANSPORTADORA">(Text(pagto.Text(0, "CD_TRANSPORTADORA")));
    vencimento.Set<"V_VL_FRETE">(db::Value(db::AsFloat(row[4])));
    vencimento.Set<"V_CODIGO">(Text(numero));
    vencimento.Set<"V_SEQUENCIA">(Zero());
    vencimento.Set<"V_TIPO_PEDIDO">(Text(pedido_.FTipo_Pedido));
    vencimento.Execute();
  }

  // A closing asked for on an order (status "E").
  void Encerra(const std::string& numero) {
    if (pedido_.FEncerrarPedido != "S" || pedido_.FStatus != "E") return;
    auto& encerra = sp_.SP_Encerra_Pedido;
    encerra.Set<"V_TIPO_PEDIDO">(Text(pedido_.FTipo_Pedido));
    encerra.Set<"V_CODIGO">(Text(numero));
    encerra.Set<"V_SEQUENCIA">(Zero());
    encerra.Execute();
  }

 private:
  // FVl_Total with every point made a comma, read under the decimal comma; 0 when empty.
  db::Value Total() const {
    if (pedido_.FVl_Total.empty()) return Zero();
    std::string total = pedido_.FVl_Total;
    for (char& c : total) {
      if (c == '.') c = ',';
    }
    return db::Value(text::StrToFloat(total));
  }

  TServerMethods1& module_;
  db::Connection& connection_;
  Procedimentos& sp_;
  const TPedido& pedido_;
  const TipoPedido* tipo_;
  std::string label_;
};

}  // namespace

namespace {

// Creates or updates every document of the list in one transaction; true when the list was
// processed to its end and committed, false for no list, a failure, or a refused last creation
// (everything rolled back). After a true answer `vCodigoRetorno` holds the number of the last
// document that got its taxes; otherwise it keeps the value sent.
bool SincronizarPedido(TServerMethods1& module, const boost::json::value& JSONPedido,
                       int64_t& vCodigoRetorno) {
  // The device learns a number only from a call that committed it.
  int64_t codigo = vCodigoRetorno;
  const bool ok = uploads::RunUpload(
      module, kPedido, JSONPedido,
      [&](Procedimentos& sp, const entities::TListaPedido& lista, uploads::RecordedFiles&) {
        std::string label;
        std::string numero;
        std::string erro_criacao;
        std::string id;  // company of the last new document; existing documents reuse it
        for (const TPedido& pedido : lista.FListaPedido) {
          Documento documento(module, sp, pedido);
          label = documento.label();
          if (!pedido.FCodigo_Gestao.empty()) {
            numero = pedido.FCodigo_Gestao;
            documento.Atualiza(numero);
          } else {
            erro_criacao = documento.Gera(numero, id);
          }
          // A refused creation skips this document, and every existing one after it.
          if (!erro_criacao.empty()) continue;
          documento.GravaItens(numero);
          documento.CalculaGradeEImpostos(numero, id);
          codigo = text::StrToInt(numero);
          module.AtualizaValoresTabelas(pedido.FTipo_Pedido, numero);
          documento.GeraVencimentos(numero);
          documento.Encerra(numero);
        }
        if (!erro_criacao.empty()) {
          // The last creation was refused: everything of the call is undone, so the call
          // must not answer true nor hand out a number that was never committed.
          return uploads::UploadEnd::Rollback("Alterações desfeitas após erro ao gerar " + label +
                                              ": " + erro_criacao);
        }
        return uploads::UploadEnd::Commit(label + ": " + numero + " gerada com sucesso !");
      });
  if (ok) vCodigoRetorno = codigo;
  return ok;
}

}  // namespace

namespace uploads {

Entries PedidoUploads() {
  Entries entries;
  entries.emplace_back("SincronizarPedido", &SincronizarPedido);
  return entries;
}

}  // namespace uploads

}  // namespace server
