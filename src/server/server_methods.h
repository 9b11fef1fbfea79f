// TServerMethods1: the server class. One instance per client session, created by the session's
// first call (DSServerModuleCreate runs right after construction) and destroyed when the session
// ends; the catalogue (catalogue.h) holds its remote methods: the members ModuleMethods()
// registers, and the lists and uploads, which run on it without being members. An instance is used
// by one call at a time (the transport runs a session's calls one after another), so its members
// need no lock. What a session keeps between calls lives in its members; its database connection
// is the current call's, borrowed from a pool (call_connection.h) and given back by EndCall().
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "infra/data_module.h"
#include "remote/json_writer.h"
#include "server/call_connection.h"

namespace server {

class TServerMethods1 {
 public:
  // `dados` must outlive the instance; the account is read from it on creation.
  explicit TServerMethods1(const infra::TDmDados& dados);
  ~TServerMethods1();
  TServerMethods1(const TServerMethods1&) = delete;
  TServerMethods1& operator=(const TServerMethods1&) = delete;

  // Creation handler: proves that DmDados's account reaches the database by borrowing a
  // connection (given back at once) and logs it. A failure is logged and the instance kept;
  // each later call that needs the database tries again and fails on its own if it still cannot.
  void DSServerModuleCreate();

  // The end of every call (the catalogue calls it, also when the call failed): the call's
  // connection goes back to the pool.
  void EndCall() noexcept { FDConnection.Release(); }

  // Remote methods.
  std::string FormataFone(const std::string& Fone, const std::string& Area);
  std::string EchoString(const std::string& Value);
  std::string ReverseString(const std::string& Value);
  void MudaSQL(const std::string& vSQL, const std::string& vOp);
  // Appends "<stamp> - Erro: <text>" to the log. Line breaks in the text become spaces, so one
  // call is one line whoever sends it.
  void P_Gera_Log(const std::string& vErro);

  // Orders: totals and cancellation (operations/order_totals.cc).
  // Recomputes the stored totals of quote "C", counter sale "V" or budget "O" `vCodigo` inside
  // the caller's transaction; other types change nothing. Database errors propagate.
  void AtualizaValoresTabelas(const std::string& vTipo, const std::string& vCodigo);
  // True when the ERP accepted the cancellation; its refusal or a database error is logged and
  // answers false.
  bool CancelaPedido(const std::string& vTipo, const std::string& vCodigo, const std::string& vSeq,
                     const std::string& vStatus, const std::string& vOperador,
                     const std::string& vObservacao);

  // Parameters and small utilities (operations/utilities.cc).
  // One row of the screen dataset Checa_Parametro fills for a settings screen.
  struct TParametroTela {
    std::string PARAMETRO;  // "Antigo" or "Novo": which table answered
    std::string CHAVE;
    std::string DS_PARAMETRO;
    std::string VALOR;
  };
  // The value of system parameter `Parametro` from PARAMETRO (or, with `Par_Antigo`, the column
  // of that name in PARAMETROS); the empty text when it does not exist, after logging the
  // notice (nobody is there to read a dialog). `vCDSParametroTela`, when given, gets one row.
  std::string Checa_Parametro(const std::string& Parametro, bool Par_Antigo = false,
                              std::vector<TParametroTela>* vCDSParametroTela = nullptr);
  // The remote form: a device has no screen dataset to hand over, so the third argument is
  // accepted and not used.
  std::string Checa_Parametro(const std::string& Parametro, bool Par_Antigo,
                              const boost::json::value& vCDSParametroTela);
  // The next value of sequence `vSequence` as text. The name must be a plain identifier
  // (optionally OWNER.NAME); anything else fails the call with std::invalid_argument.
  std::string ProximoCodigo(const std::string& vSequence);
  // Deletes the files (not the sub-folders) of folder `vCaminho`, which must be one of the
  // folders the server writes beside its executable ("Relatorio", "Imagem_Mobile",
  // "Erro_imagem") or below them; relative paths are taken from the executable's folder.
  // Anything else fails with std::invalid_argument. A missing folder deletes nothing.
  void RemoveArquivo(const std::string& vCaminho);

  // Documents (operations/gerar_pdf.cc).
  // Renders quote `vCodigo` as a PDF, writes it to "Relatorio/Operador_<vOperador>_Cotacao.pdf"
  // beside the executable and answers its bytes; `Size` gets their count. `vTipoPedido` and
  // `vTipoRelatorio` are accepted and not used. The operator code must be a plain code
  // (letters, digits, '_', '-'), else std::invalid_argument; database and file errors propagate.
  remote::Stream GerarPDF(const std::string& vTipoPedido, const std::string& vCodigo,
                          const std::string& vTipoRelatorio, const std::string& vOperador,
                          int64_t& Size);

  // Serial numbers and lots (operations/serie_lote.cc).
  // One movement of a serial-numbered unit through PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE on
  // `vConexao`, inside whatever transaction is open there. True when the procedure ran; a
  // database error is logged ("Erro: F_Movimenta_Numero_de_Serie - ...") and answers false.
  bool F_Movimenta_Numero_de_Serie(
      db::Connection& vConexao, const std::string& vNREG_NUMERO_SERIE, const std::string& vTIPO_MOV,
      const std::string& vID, const std::string& vCD_ESTOQUE, const std::string& vCD_CLIENTE,
      const std::string& vCHAVE, const std::string& vSEQUENCIA, const std::string& vTIPO,
      const std::string& vCD_OPERADOR, const std::string& vOBSERVACAO, const std::string& vNR_LOTE,
      const std::string& vNREG_CONF, const std::string& vCD_ITENS_PROD,
      const std::string& vNREG_ENDERECAMENTO, const std::string& vNREG_ENDERECAMENTO_SAIDA,
      const std::string& vCD_OPERADOR_SAIDA_CTL, const std::string& vCHAVE_DEST_CTL,
      const std::string& vSEQ_DEST_CTL);
  // The remote form: a device cannot send a connection, so the movement runs on the call's own
  // connection as a transaction of its own (committed when the procedure ran).
  bool F_Movimenta_Numero_de_Serie(
      const std::string& vNREG_NUMERO_SERIE, const std::string& vTIPO_MOV, const std::string& vID,
      const std::string& vCD_ESTOQUE, const std::string& vCD_CLIENTE, const std::string& vCHAVE,
      const std::string& vSEQUENCIA, const std::string& vTIPO, const std::string& vCD_OPERADOR,
      const std::string& vOBSERVACAO, const std::string& vNR_LOTE, const std::string& vNREG_CONF,
      const std::string& vCD_ITENS_PROD, const std::string& vNREG_ENDERECAMENTO,
      const std::string& vNREG_ENDERECAMENTO_SAIDA, const std::string& vCD_OPERADOR_SAIDA_CTL,
      const std::string& vCHAVE_DEST_CTL, const std::string& vSEQ_DEST_CTL);
  // A new lot number for product `CodProduto`: parameter MASCARA_LOTE with every placeholder of
  // LOTE_MASCARA (in SIGLA order) replaced by the first column of its formula, run read-only
  // (the product code as its first bind, when it has one). A failing formula throws db::Error
  // naming the placeholder; it runs inside the caller's transaction when one is open.
  std::string F_Gera_Lote(const std::string& CodProduto);
  // Restaurant closings and checks (operations/restaurante_status.cc).
  // Notifies the cashier's operator (ERP parameter CD_OPERADOR_MOBILE_AVISO); false on any error.
  bool SolicitaFechamentoRestaurante(const std::string& vCdOperador, const std::string& vMensagem);
  // The empty text when tab or table `vCodigo` may take a posting ("LANCAMENTO") or a customer
  // tie ("VINCULO"), else the reason shown to the waiter. Database errors propagate.
  std::string VerificaStatusComandaMesa(const std::string& vTipoMov, const std::string& vTipo,
                                        const std::string& vCodigo);

  // The named read queries: one dataset "QSQL" in a dataset list.
  remote::RawJson RetornaSelect(const std::string& vTipo, const std::string& vWhere,
                                const std::string& vOperador, const std::string& vOutrasInformacoes,
                                const std::string& vOutrasInformacoes2,
                                const std::string& vOutrasInformacoes3);

  // Service-order hours (uploads/sincronizar_apropriacao.cc) and inventory counting
  // (operations/inventario.cc).
  // The moment `vTotalHoras` hours of work starting at `vDataIni` end for operator `vOperador`,
  // by the ERP's working calendar. Database errors propagate.
  db::Date F_Retorna_Data_Fim_Apropriacao(int32_t vOperador, double vTotalHoras,
                                          const db::Date& vDataIni);
  // Finds the product of a scanned code (package bar code, bar code, serial number, product
  // code, in this order; a search with more than one product is passed over) and adds its
  // quantity to the inventory line, which is created on the first scan. Each scan is counted
  // exactly once even when several counters scan the same product at once. True when a product
  // was counted. Database errors propagate.
  bool RetornaQtdProdutoInventario(const std::string& vCodigoBusca,
                                   const std::string& vNrInventario);
  // Replaces the counted quantity of inventory line `vNreg`; false on any error.
  bool AtualizaProdutoInventario(const std::string& vNreg, const std::string& vNrInventario,
                                 const std::string& vCdProduto, const std::string& vQuantidade);
  // Logistics (lists/logistica_lists.cc, operations/designa_logistica.cc).
  // The statement of one delivery's items (the three values enter quoted).
  std::string RetornaSQLItensLogistica(const std::string& vCdLogistica,
                                       const std::string& vTipoVenda, const std::string& vNrVenda);
  // Assigns the deliveries a scanned key finds to carrier `vCdTransportadora`: "0<message>" when
  // some were found, "1<message>" when none.
  std::string DesignaLogisticaTransportadora(const std::string& vCdTransportadora,
                                             const std::string& vChave);

  // Until the returned guard is released, P_Gera_Log gathers its lines and the guard appends
  // them together (infra::Log::Batch): a list writes one line per row. A guard taken while
  // another is held changes nothing.
  std::shared_ptr<void> GatherLog();

  // A document the order history listed in this session; the order-items list reads them.
  struct TPedidoRegistrado {
    std::string TIPO;
    std::string CODIGO;
    std::string SEQUENCIA;
    std::string CD_CLIENTE;
  };
  // Emptied by every history call, kept between calls of the session.
  std::vector<TPedidoRegistrado> CDSPedidos;

  const infra::TDmDados& DmDados;
  // The current call's connection: `*FDConnection`, `FDConnection->Query(...)`.
  CallConnection FDConnection;

 private:
  std::unique_ptr<infra::Log::Batch> log_batch_;
};

// Reverses `text` by Unicode code points (UTF-8), never splitting one; bytes that are not valid
// UTF-8 count as one character each.
std::string ReverseUtf8(std::string_view text);

// The bytes of standard Base64 `text` (line breaks and blanks ignored). Text that is not
// Base64 throws std::invalid_argument("Arquivo Base64 inválido"), so an upload fails and rolls
// back instead of storing a broken file.
std::string DecodeFile(std::string_view text);

}  // namespace server
