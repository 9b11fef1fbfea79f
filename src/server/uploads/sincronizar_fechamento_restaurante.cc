// SincronizarFechamentoRestaurante: a waiter asks for the bill of one or more tabs or tables.
// Each closing gets a bar code "@$<n>" (the text the cashier's reader scans; n from a sequence
// that never hands out a number twice, also to closings running at the same moment), lists the
// tabs or tables it groups and blocks them for further postings, all in the upload frame's one
// transaction: a closing is recorded and blocks all its tabs, or nothing.
#include <string>

#include "db/connection.h"
#include "entities/ut_fechamento_restaurante.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

using entities::TFechamentoRestaurante;
using entities::TItensFechamentoRestaurante;

const uploads::Upload<entities::TListaFechamentoRestaurante> kFechamento{
    .method = "SincronizarFechamentoRestaurante",
    .opening = "Criando variáveis para receber fechamentos do restaurante...",
    .missing = "Lista Fechamento Restaurante não associada!",
};

// The block of one tab or table by its number, by the restaurant's control type: "C" and "A"
// work with tabs, "M" with tables; any other type blocks nothing (empty text).
std::string_view BloqueioPorTipo(std::string_view tipo_controle) {
  if (tipo_controle == "C" || tipo_controle == "A") {
    return "UPDATE COMANDA C SET C.AO_BLOQUEADA = 'S' WHERE C.NR_COMANDA = :vCOD";
  }
  if (tipo_controle == "M") {
    return "UPDATE LOCAL_REST C SET C.AO_BLOQUEADA = 'S' WHERE C.NR_LOCAL_REST = :vCOD";
  }
  return {};
}

}  // namespace

namespace {

bool SincronizarFechamentoRestaurante(TServerMethods1& module,
                                      const boost::json::value& JSONFechamentoRestaurante) {
  return uploads::RunUpload(
      module, kFechamento, JSONFechamentoRestaurante,
      [&](const entities::TListaFechamentoRestaurante& lista, uploads::RecordedFiles&) {
        db::Connection& connection = *module.FDConnection;
        const std::string tipo_controle = module.Checa_Parametro("AO_TIPO_CONTROLE_RESTAURANTE");
        const std::string_view bloqueio = BloqueioPorTipo(tipo_controle);
        std::string codigo;
        for (const TFechamentoRestaurante& fechamento : lista.FListaFechamentoRestaurante) {
          codigo = "@$" + module.ProximoCodigo("SEQ_COMESA_CODIGO_BARRA");
          connection.Execute(
              "INSERT INTO COMESA_CODIGO_BARRA (CODIGO, DT_GERACAO, AO_MOBILE, AO_COBRA_COUVERT, "
              "AO_COBRA_TX, QTD_PESSOA) VALUES (" +
              q(codigo) + ", SYSDATE, 'S', " + q(fechamento.FAo_Cobra_Couvert) + ", " +
              q(fechamento.FAo_Cobra_Taxa) + ", " + q(fechamento.FQtd_Pessoa) + ")");
          for (const TItensFechamentoRestaurante& item : fechamento.FItensFechamentoRestaurante) {
            connection.Execute("INSERT INTO COMESA_CODIGO_BARRA_ITEM (CODIGO, COMESA) VALUES (" +
                               q(codigo) + ", " + q(item.FCodigo) + ")");
            if (!bloqueio.empty()) {
              connection.Execute(bloqueio, {{"vCOD", db::Value(item.FCodigo)}});
            }
          }
        }
        return uploads::UploadEnd::Commit("Commit - Fechamento Restaurante " + codigo +
                                          " solicitado com êxito !");
      });
}

}  // namespace

namespace uploads {

Entries FechamentoRestauranteUploads() {
  Entries entries;
  entries.emplace_back("SincronizarFechamentoRestaurante", &SincronizarFechamentoRestaurante);
  return entries;
}

}  // namespace uploads

}  // namespace server
