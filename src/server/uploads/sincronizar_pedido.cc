// SincronizarPedido: the sales documents a salesperson prepared on the device. Each document is
// created (no ERP number yet) or brought up to date, its item lists replaced, and the ERP's
// procedures recompute grade, taxes, totals and instalments; all in the upload frame's one
// transaction. The procedures are prepared once per call and addressed by position.
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "entities/ut_pedido.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/text_number.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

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

// The working objects of one call: the eight procedures, prepared once.
struct Procedimentos {
  explicit Procedimentos(db::Connection& c)
      : SP_Pedido(c.PrepareProcedure("PCK_GESTAO_WEB.P_GERA_PEDIDO")),
        SP_Itens_Pedido(c.PrepareProcedure("PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO")),
        SP_Itens_Servico(c.PrepareProcedure("PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO")),
        SP_Calcula_Imposto(c.PrepareProcedure("PCK_FISCAL.P_CALCULA_IMPOSTO")),
        SP_Apaga_Itens(c.PrepareProcedure("PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO")),
        SP_Gera_Vencimento(c.PrepareProcedure("PCK_FINANCEIRO.P_GERA_VENCIMENTO")),
        Sp_Atualiza_Grade_Acrescimo(c.PrepareProcedure("P_ATUALIZA_GRADE_ACRESCIMO")),
        SP_Encerra_Pedido(c.PrepareProcedure("PCK_GESTAO_WEB.P_ENCERRA_PEDIDO")) {}

  std::unique_ptr<db::Procedure> SP_Pedido;
  std::unique_ptr<db::Procedure> SP_Itens_Pedido;
  std::unique_ptr<db::Procedure> SP_Itens_Servico;
  std::unique_ptr<db::Procedure> SP_Calcula_Imposto;
  std::unique_ptr<db::Procedure> SP_Apaga_Itens;
  std::unique_ptr<db::Procedure> SP_Gera_Vencimento;
  std::unique_ptr<db::Procedure> Sp_Atualiza_Grade_Acrescimo;
  std::unique_ptr<db::Procedure> SP_Encerra_Pedido;
};

}  // namespace

bool TServerMethods1::SincronizarPedido(const boost::json::value& JSONPedido,
                                        int64_t& vCodigoRetorno) {
  db::Connection& connection = *FDConnection;
  std::unique_ptr<Procedimentos> sp;
  std::optional<entities::TListaPedido> lista;

  auto rebuild = [&] {
    sp = std::make_unique<Procedimentos>(connection);
    entities::ReadResult<entities::TListaPedido> read = entities::JSONToPedido(JSONPedido);
    if (!read.ok()) throw std::runtime_error(read.error);
    lista = std::move(read.list);
    return lista.has_value();
  };

  auto write = [&](uploads::RecordedFiles&) {
    std::string label;
    std::string numero;
    std::string erro_criacao;
    std::string id;  // company of the last new document; existing documents reuse it

    for (const entities::TPedido& pedido : lista->FListaPedido) {
      const TipoPedido* tipo = FindTipo(pedido.FTipo_Pedido);
      label = tipo ? tipo->label : kLabelOutros;

      if (!pedido.FCodigo_Gestao.empty()) {
        numero = pedido.FCodigo_Gestao;
        P_Gera_Log("Atualizando " + label + ": " + numero);
        if (pedido.FStatus != "E") {
          if (tipo) {
            P_Gera_Log(std::string(tipo->payment_line) + numero);
            connection.Execute("UPDATE " + std::string(tipo->table) +
                               " SET CD_FORMA_PAGTO = " + q(pedido.FCd_Forma_Pagto) +
                               ", CD_TIPO_PAGTO = " + q(pedido.FCd_Tipo_Pagto) + " WHERE " +
                               std::string(tipo->key) + " = " + q(numero));
          }
        } else if (pedido.FTipo_Pedido == "C") {
          // A quote that became an order: the ERP's mobile status, and a notice to its operator.
          connection.Execute(
              "UPDATE COTACAO SET CD_STATUS = F_VERIFICA_PARAMETRO('CD_STATUS_COTACAO_MOBILE'), "
              "CD_FORMA_PAGTO = " +
              q(pedido.FCd_Forma_Pagto) + ", CD_TIPO_PAGTO = " + q(pedido.FCd_Tipo_Pagto) +
              " WHERE CD_COTACAO = " + q(numero));
          P_Gera_Log("Atualizando status da cotação: " + numero);
          auto SP_Envia_Mensagem =
              connection.PrepareProcedure("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE");
          SP_Envia_Mensagem->Set(0, Text(pedido.FCodigo_Gestao));
          SP_Envia_Mensagem->Set(1, Text(pedido.FCd_Operador));
          SP_Envia_Mensagem->Set(2, Text("A PROPOSTA número " + pedido.FCodigo_Gestao +
                                         " se tornou um PEDIDO e foi enviado via ORVA Mobile"));
          SP_Envia_Mensagem->Set(3, Text("C"));
          SP_Envia_Mensagem->Set(4, Text("CD_OPERADOR_MOBILE_AVISO"));
          SP_Envia_Mensagem->Set(5, Text(pedido.FCd_Cliente));
          SP_Envia_Mensagem->Execute();
        }
      } else {
        db::ResultSet empresa = connection.Query(
            "SELECT E.ID FROM ESTOQUE E, OPERADOR O WHERE E.CD_ESTOQUE = O.CD_ESTOQUE AND "
            "O.CD_OPERADOR = " +
            q(pedido.FCd_Operador));
        id = empresa.Empty() ? std::string() : empresa.Text(0, "ID");

        db::Procedure& p = *sp->SP_Pedido;
        p.Set(0, Text(pedido.FTipo_Pedido));
        p.Set(1, Text(pedido.FCd_Cliente));
        p.Set(2, Text(pedido.FObservacao.empty()
                          ? label + " realizada pelo ORVA Mobile"
                          : label + " realizada pelo ORVA Mobile - " + pedido.FObservacao));
        p.Set(3, Text(id));
        if (pedido.FVl_Total.empty()) {
          p.Set(4, Zero());
        } else {
          std::string total = pedido.FVl_Total;
          for (char& c : total) {
            if (c == '.') c = ',';
          }
          p.Set(4, db::Value(StrToFloat(total)));
        }
        p.Set(5, Zero());
        p.Set(6, Zero());
        p.Set(7, Zero());
        p.Set(8, Text(""));
        p.Set(9, Zero());
        p.Set(10, Text(""));
        p.Set(11, Text(pedido.FCd_Forma_Pagto));
        p.Set(12, Text(""));
        p.Set(15, Text("0"));
        p.Set(16, Text(pedido.FStatus == "E" ? "M" : "R"));
        p.Set(17, Text(pedido.FCd_Operador));
        p.Set(19, Text(pedido.FDinamico_Cliente));
        p.Set(20, Text(pedido.FDinamico1));
        p.Set(21, Text(pedido.FDinamico2));
        p.Set(22, Text(pedido.FCd_Tipo_Pagto));
        p.Set(24, Text(pedido.FCd_Estoque));
        p.Set(28, Text(pedido.FNr_Documento_Financeiro));
        p.Execute();
        erro_criacao = db::Render(p.Get(14));
        numero = db::Render(p.Get(13));
        if (!erro_criacao.empty()) {
          P_Gera_Log("Erro ao gerar " + label + ": " + erro_criacao);
        } else {
          P_Gera_Log("Gerando " + label + ": " + numero);
        }
      }

      // A refused creation skips this document, and every existing one after it in the call.
      if (!erro_criacao.empty()) continue;

      if (!pedido.FCodigo_Gestao.empty()) {
        db::Procedure& apaga = *sp->SP_Apaga_Itens;
        apaga.Set(0, Text(pedido.FTipo_Pedido));
        apaga.Set(1, Text(pedido.FCodigo_Gestao));
        apaga.Set(2, Zero());
        apaga.Execute();
      }

      db::Procedure& item = *sp->SP_Itens_Pedido;
      for (const entities::TItensPedido& produto : pedido.FItensPedido) {
        item.Set(0, Text(pedido.FTipo_Pedido));
        item.Set(1, Text(numero));
        item.Set(2, Text(produto.FCd_Produto));
        item.Set(3, Text(produto.FQtd_Produto));
        item.Set(4, Text(produto.FVl_Unitario));
        for (size_t pos : {5, 6, 7, 8}) item.Set(pos, Zero());
        item.Set(10, Text("M"));
        // "0" means no contract: the position stays null, also after an item that had one.
        item.Set(11, produto.FCd_Contrato == "0" ? db::Value() : Text(produto.FCd_Contrato));
        item.Set(12, Text(produto.FNreg_Escalonado));
        item.Set(13, Text(produto.FVl_Unitario_Escalonado));
        item.Set(14, Text(produto.FObservacao));
        item.Set(15, Text(produto.FTp_Contrato));
        item.Execute();
        const std::string erro = db::Render(item.Get(9));
        if (!erro.empty()) {
          P_Gera_Log("Erro ao inserir produto : " + produto.FCd_Produto + " - " + erro);
        }
      }

      db::Procedure& servico = *sp->SP_Itens_Servico;
      for (const entities::TItensPedidoServico& s : pedido.FItensPedidoServico) {
        servico.Set(0, Text(pedido.FTipo_Pedido));
        servico.Set(1, Text(numero));
        servico.Set(2, Text(s.FCd_Servico));
        servico.Set(3, Text(s.FQtd_Servico));
        servico.Set(4, Text(s.FVl_Unitario));
        servico.Set(5, s.FCd_Contrato == "0" ? db::Value() : Text(s.FCd_Contrato));
        servico.Set(6, Text(s.FObservacao));
        servico.Set(7, Text(s.FTp_Contrato));
        servico.Execute();
        const std::string erro = db::Render(servico.Get(7));
        if (!erro.empty()) {
          P_Gera_Log("Erro ao inserir serviço : " + s.FCd_Servico + " - " + erro);
        }
      }

      db::Procedure& grade = *sp->Sp_Atualiza_Grade_Acrescimo;
      grade.Set(0, Text(numero));
      grade.Set(1, Zero());
      grade.Set(2, Text(tipo ? tipo->grade : ""));
      grade.Set(3, Text(id));
      grade.Execute();

      if (tipo) {
        for (std::string_view chave : tipo->taxes) {
          if (chave.empty()) continue;
          db::Procedure& imposto = *sp->SP_Calcula_Imposto;
          imposto.Set(0, Text(chave));
          imposto.Set(1, Text(numero));
          imposto.Set(2, Zero());
          imposto.Set(3, Text(id));
          imposto.Execute();
        }
      }

      vCodigoRetorno = StrToInt(numero);

      AtualizaValoresTabelas(pedido.FTipo_Pedido, numero);

      if (tipo) {
        db::ResultSet pagto = connection.Query(
            "SELECT C.CD_FORMA_PAGTO, C.CD_TIPO_PAGTO, F.ENTRADA, C.CD_TRANSPORTADORA, "
            "C.VL_FRETE, TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA FROM " +
            std::string(tipo->table) +
            " C INNER JOIN FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO "
            "WHERE C." +
            std::string(tipo->key) + " = " + q(numero));
        if (!pagto.Empty()) {
          const auto& row = pagto.rows[0];
          db::Procedure& vencimento = *sp->SP_Gera_Vencimento;
          vencimento.Set(0, db::Value(AsInteger(row[0])));
          vencimento.Set(1, db::Value(AsInteger(row[1])));
          vencimento.Set(2, Text(pagto.Text(0, "DT_ENTRADA")));
          vencimento.Set(3, Text(pagto.Text(0, "CD_TRANSPORTADORA")));
          vencimento.Set(4, db::Value(AsFloat(row[4])));
          vencimento.Set(5, Text(numero));
          vencimento.Set(6, Zero());
          vencimento.Set(7, Text(pedido.FTipo_Pedido));
          vencimento.Execute();
        }
      }

      if (pedido.FEncerrarPedido == "S" && pedido.FStatus == "E") {
        db::Procedure& encerra = *sp->SP_Encerra_Pedido;
        encerra.Set(0, Text(pedido.FTipo_Pedido));
        encerra.Set(1, Text(numero));
        encerra.Set(2, Zero());
        encerra.Execute();
      }
    }

    uploads::UploadEnd end;
    end.commit = erro_criacao.empty();
    if (end.commit) end.commit_line = label + ": " + numero + " gerada com sucesso !";
    return end;
  };

  return uploads::RunUpload(
      connection, [this](const std::string& line) { P_Gera_Log(line); },
      {"SincronizarPedido", "Criando variáveis para receber pedido do mobile...",
       "Lista Pedido não associada!"},
      rebuild, write);
}

}  // namespace server
