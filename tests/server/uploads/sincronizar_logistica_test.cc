/*
 * Tests the three logistics uploads: deliveries, with their items, signature and photos; absences,
 * with photos; and vehicle odometer readings, with an optional photo. SetUp points CAMINHO_IMAGEM
 * at the test folder, so every file lands under Imagens/Logistica/<sub>, and FilesIn counts what
 * each sub-folder holds. Entrega, Item and Foto build delivery 1 of carrier 1, and Upload sends a
 * list of deliveries through EnvelopeOf. The cases check the status and validation flags, the
 * withdrawal copy made for undelivered quantities, rollback that also deletes written files,
 * resends that write nothing twice, quantity bounds, and the HTTP route.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entities/envelope_writer.h"
#include "entities/ut_km_informado.h"
#include "entities/ut_logistica.h"
#include "entities/ut_logistica_ausencia.h"
#include "erp_module_fixture.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using entities::TItensLogistica;
using entities::TLogistica;

// Every signature and photo in these tests uses this same text, so uploads are told apart by file
// counts and names, not by their contents.
constexpr char kJpegBase64[] = "/9j/4AAQSkZJRgABAQ==";  // the bytes are stored as sent

// Writes the list as envelope text and parses it back, giving the JSON value the method receives,
// which is also what the HTTP test posts inside "_parameters".
template <class L>
boost::json::value EnvelopeOf(const L& list) {
  std::string text;
  entities::WriteEnvelope(text, list);
  return boost::json::parse(text);
}

class SincronizarLogisticaTest : public ErpModuleTest {
 protected:
  void SetUp() override {
    // The base SetUp must run first, because it creates module_ and folder_, which the parameter
    // update below uses.
    ErpModuleTest::SetUp();
    // The ERP keeps a Windows path with a trailing "\", as its desktop programs write it.
    module_->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + folder_.string() +
                                   "\\Imagens\\' WHERE CHAVE = 'CAMINHO_IMAGEM'");
  }
  // The upload builds this path from CAMINHO_IMAGEM plus "Logistica" and a sub-folder per file
  // kind.
  fs::path Pasta(const std::string& sub) const { return folder_ / "Imagens" / "Logistica" / sub; }
  size_t FilesIn(const std::string& sub) const {
    // A folder that was never created counts as empty, so tests expecting no files do not depend
    // on it existing.
    if (!fs::exists(Pasta(sub))) return 0;
    // Counts every entry in the folder, so a stray leftover file would break the exact counts.
    return static_cast<size_t>(std::distance(fs::directory_iterator(Pasta(sub)), {}));
  }
  std::string Read(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Count(const std::string& table, const std::string& where) {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }

  // Delivery 1 of carrier 1 as the device finishes it: 2 of 1001, 7 of the 10 of 1005 (the rest
  // goes to a new withdrawal), 4 of 1010.
  static TLogistica Entrega() {
    TLogistica l;
    l.FCd_Logistica = "1";
    l.FStatus = "F";
    l.FCd_Transportadora = "1";
    l.FCd_Retirada = "1";
    l.FLatitude = "-22,9";
    l.FLongitude = "-47,06";
    l.FObs_Entrega = "Recebido no canteiro";
    // The apostrophe checks the value is quoted safely in SQL; it is stored upper-cased.
    l.FAssinatura_Romaneio = "d'ávila";
    l.FAssinatura_Imagem = kJpegBase64;
    l.FDt_Entrega = "10/03/2026 14:30:00";
    // Arguments are item NREG, conference NREG, product, delivered quantity and original quantity,
    // so 1005 leaves 3 of its 10 undelivered.
    l.FItensLogistica = {Item("50011", "1", "1001", "2", "2"),
                         Item("50012", "2", "1005", "7", "10"),
                         Item("50013", "3", "1010", "4", "4")};
    l.FLogisticaFoto = {Foto(), Foto()};
    return l;
  }
  static TItensLogistica Item(std::string nreg, std::string conferencia, std::string produto,
                              std::string qtd, std::string original) {
    TItensLogistica i;
    i.FNreg_Itens = nreg;
    i.FNreg_Conferencia = conferencia;
    i.FCd_Produto = produto;
    i.FQuantidade = qtd;
    i.FQuantidade_Original = original;
    return i;
  }
  static entities::TLogisticaFoto Foto() {
    entities::TLogisticaFoto f;
    f.FFoto = kJpegBase64;
    f.FDt_Foto = "10/03/2026 14:31:00";
    f.FLatitude = "-22,9";
    f.FLongitude = "-47,06";
    f.FTipo_Foto = "E";
    return f;
  }
  bool Upload(const std::vector<TLogistica>& entregas) {
    entities::TListaLogistica lista;
    lista.FListaLogistica = entregas;
    return server::Call<bool>(*module_, "SincronizarLogistica", EnvelopeOf(lista));
  }
};

TEST_F(SincronizarLogisticaTest, FinishedDeliveryWithSignaturePhotosAndARestWithdrawal) {
  TLogistica entrega = Entrega();
  // 3,5 of the 4 ordered leaves 0,5 of item 1010 for the rest withdrawal, next to the 3 of item
  // 1005.
  entrega.FItensLogistica[2].FQuantidade = "3,5";  // decimal comma, as the device writes it
  ASSERT_TRUE(Upload({entrega}));
  // Status F as sent, with VALIDADO set to S under the default parameter.
  EXPECT_EQ(Scalar("SELECT STATUS || VALIDADO FROM LOGISTICA WHERE CD_LOGISTICA = 1"), "FS");
  EXPECT_EQ(Scalar("SELECT ASSINATURA_ROMANEIO FROM LOGISTICA WHERE CD_LOGISTICA = 1"), "D'ÁVILA");
  EXPECT_EQ(Scalar("SELECT TO_CHAR(DT_ENTREGA, 'DD/MM/YYYY HH24:MI:SS') FROM LOGISTICA WHERE "
                   "CD_LOGISTICA = 1"),
            "10/03/2026 14:30:00");
  // The signature file is named after the delivery number: delivery 1 gives Assinatura_1.jpg.
  EXPECT_EQ(Scalar("SELECT IMAGEM_ASSINATURA FROM LOGISTICA WHERE CD_LOGISTICA = 1"),
            "Assinatura_1.jpg");
  EXPECT_EQ(Scalar("SELECT QTD FROM ITENS_LOGISTICA WHERE CD_LOGISTICA = 1 AND CD_ITEM = '1005'"),
            "7");
  EXPECT_EQ(Scalar("SELECT QTD FROM ITENS_LOGISTICA WHERE CD_LOGISTICA = 1 AND CD_ITEM = '1010'"),
            "3,5");

  // The rest: a copy of withdrawal 1, whose delivery the ERP made, carries the 3 not delivered.
  const std::string nova = Scalar("SELECT MAX(NREG) FROM RETIRADA_PEDIDO");
  // The copy keeps the header of withdrawal 1, including its null RG.
  EXPECT_EQ(Scalar("SELECT CHAVE || '/' || TIPO || '/' || NO_CLIENTE || '/' || CPF || '/' || "
                   "NVL(RG, 'nulo') FROM RETIRADA_PEDIDO WHERE NREG = " +
                   nova),
            "5001/V/Ricardo Mendes/321.654.987-00/nulo");
  const std::string resto =
      Scalar("SELECT CD_LOGISTICA FROM LOGISTICA WHERE CD_RETIRADA = " + nova);
  const db::ResultSet rest = module_->FDConnection->Query(
      "SELECT CD_ITEM || ':' || QTD || ':' || NREG_CONFERENCIA FROM ITENS_LOGISTICA WHERE "
      "CD_LOGISTICA = " +
      resto + " ORDER BY CD_ITEM");
  ASSERT_EQ(rest.RowCount(), 2u);
  // Each rest line is product, missing quantity and the conference NREG carried over from its
  // item: 10-7 gives 3 for item 2, and 4-3,5 gives 0,5 for item 3.
  EXPECT_EQ(rest.Text(0, 0), "1005:3:2");
  EXPECT_EQ(rest.Text(1, 0), "1010:,5:3");  // Oracle writes 0,5 as ",5" in a concatenation

  // Both device photos were stored with the delivery's type E and written as two files.
  EXPECT_EQ(Count("LOGISTICA_FOTO", "CD_LOGISTICA = 1 AND TIPO_FOTO = 'E'"), "2");
  EXPECT_EQ(FilesIn("Assinatura"), 1u);
  EXPECT_EQ(FilesIn("Fotos"), 2u);
  const std::string foto =
      Scalar("SELECT MIN(ARQUIVO_FOTO) FROM LOGISTICA_FOTO WHERE CD_LOGISTICA = 1");
  EXPECT_TRUE(fs::exists(Pasta("Fotos") / foto)) << foto;
  EXPECT_TRUE(Logged("Commit - Logística 1 processada com êxito !"));
}

TEST_F(SincronizarLogisticaTest, WhatTheDeliveryStatusAndParametersDecide) {
  struct Case {
    std::string name, status, romaneio;
    bool partial;
    std::string status_validado;
    std::string withdrawals;
  };
  // Both cases run in one fixture, so the withdrawal count accumulates. The first adds the rest
  // copy, which takes the baseline of 8 to 9; the second delivers everything and adds none, so it
  // still reads 9. In these cases VALIDADO is S only when the status is F and the parameter is on.
  const Case cases[] = {
      {"not finished: rest only", "D", "S", true, "DN", "9"},
      {"all delivered, validation off", "F", "N", false, "FN", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module_->FDConnection->Execute("UPDATE PARAMETRO SET VALOR = '" + c.romaneio +
                                   "' WHERE CHAVE = 'AO_UTILIZA_CONTROLE_ROMANEIO'");
    TLogistica l = Entrega();
    l.FStatus = c.status;
    // 10 of 10 for item 1005; the other items are already complete, so nothing is left for a rest.
    if (!c.partial) l.FItensLogistica[1].FQuantidade = "10";
    ASSERT_TRUE(Upload({l}));
    EXPECT_EQ(Scalar("SELECT STATUS || VALIDADO FROM LOGISTICA WHERE CD_LOGISTICA = 1"),
              c.status_validado);
    EXPECT_EQ(Count("RETIRADA_PEDIDO", "1 = 1"), c.withdrawals);
  }
}

TEST_F(SincronizarLogisticaTest, AFailureRollsBackAndRemovesTheFilesWritten) {
  struct Case {
    std::string name;
    TLogistica (*change)(TLogistica);
  };
  // Each change breaks delivery 1 at a different step: a file write, number parsing, the signature
  // file name, or the copy of the withdrawal.
  const Case cases[] = {
      {"second photo is not Base64",
       [](TLogistica l) {
         l.FLogisticaFoto[1].FFoto = "***";
         return l;
       }},
      {"quantity does not parse",
       [](TLogistica l) {
         l.FItensLogistica[2].FQuantidade = "4x";
         return l;
       }},
      // The delivery number names the signature file: only a plain number may.
      {"delivery number is a path",
       [](TLogistica l) {
         l.FCd_Logistica = "../../1";
         return l;
       }},
      // A rest without the withdrawal to copy writes no empty copy.
      {"withdrawal does not exist",
       [](TLogistica l) {
         l.FCd_Retirada = "999";
         return l;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLogistica ok = Entrega();
    ok.FCd_Logistica = "2";
    ok.FCd_Retirada = "2";
    ok.FItensLogistica = {Item("60011", "4", "1010", "15", "20")};
    // The good delivery 2 comes first, so its signature and photos are written before delivery 1
    // fails; the checks below show those were undone as well.
    EXPECT_FALSE(Upload({ok, c.change(Entrega())}));
    EXPECT_EQ(Count("LOGISTICA", "STATUS = 'F' AND CD_LOGISTICA IN (1, 2)"), "0");
    // 8 is the demo's own count of withdrawals, so no rest copy survives.
    EXPECT_EQ(Count("RETIRADA_PEDIDO", "1 = 1"), "8");
    EXPECT_EQ(Count("LOGISTICA_FOTO", "1 = 1"), "0");
    EXPECT_EQ(FilesIn("Assinatura") + FilesIn("Fotos"), 0u);
    // No signature file of the broken delivery was left directly under Imagens either.
    EXPECT_FALSE(fs::exists(folder_ / "Imagens" / "Assinatura_1.jpg"));
  }
  // The rollback deleted delivery 2's signature, which had been written before the failure.
  EXPECT_TRUE(Logged("Deletando arquivo : " + (Pasta("Assinatura") / "Assinatura_2.jpg").string()));
}

// A resend after a lost reply: a failed one leaves the committed signature as it was, and one of
// a finished delivery writes nothing a second time.
TEST_F(SincronizarLogisticaTest, ResendsLoseNothingAndWriteNothingTwice) {
  TLogistica aberta = Entrega();
  aberta.FStatus = "D";  // not finished: its resend is written again
  // The first upload, of the open delivery, commits its signature and two photos.
  ASSERT_TRUE(Upload({aberta}));
  const fs::path assinatura = Pasta("Assinatura") / "Assinatura_1.jpg";
  const std::string gravada = Read(assinatura);
  aberta.FAssinatura_Imagem = "iVBORw0KGgo=";
  aberta.FLogisticaFoto[1].FDt_Foto = "99/99/9999";
  // The invalid photo date makes this resend fail; its new signature must not replace the
  // committed file.
  EXPECT_FALSE(Upload({aberta}));
  EXPECT_EQ(Read(assinatura), gravada);
  EXPECT_EQ(FilesIn("Assinatura"), 1u);
  EXPECT_EQ(Scalar("SELECT IMAGEM_ASSINATURA FROM LOGISTICA WHERE CD_LOGISTICA = 1"),
            "Assinatura_1.jpg");

  // Finishing the delivery writes two more photos, so four photo files exist from here on.
  ASSERT_TRUE(Upload({Entrega()}));
  const std::string retiradas = Count("RETIRADA_PEDIDO", "1 = 1");
  const std::string itens = Count("ITENS_LOGISTICA", "1 = 1");
  const std::string fotos = Count("LOGISTICA_FOTO", "1 = 1");
  TLogistica reenvio = Entrega();
  reenvio.FLogisticaFoto[1].FDt_Foto = "99/99/9999";  // never written: the delivery is done
  // The resend of a finished delivery answers true without reading its photos, so the bad date is
  // never reached and no counts change.
  EXPECT_TRUE(Upload({reenvio}));
  EXPECT_EQ(Count("RETIRADA_PEDIDO", "1 = 1"), retiradas);
  EXPECT_EQ(Count("ITENS_LOGISTICA", "1 = 1"), itens);
  EXPECT_EQ(Count("LOGISTICA_FOTO", "1 = 1"), fotos);
  EXPECT_EQ(FilesIn("Fotos"), 4u);  // two of the open upload, two of the finishing one
  EXPECT_TRUE(Logged("Logística 1 já finalizada: reenvio ignorado"));
}

TEST_F(SincronizarLogisticaTest, ADeliveredQuantityOutsideTheOriginalIsRefused) {
  // 11 exceeds the original 10 and -1 is below zero; both are refused and the call is undone.
  for (const char* quantidade : {"11", "-1"}) {
    SCOPED_TRACE(quantidade);
    TLogistica l = Entrega();
    l.FItensLogistica[1].FQuantidade = quantidade;  // of 10
    EXPECT_FALSE(Upload({l}));
    EXPECT_EQ(Count("RETIRADA_PEDIDO", "1 = 1"), "8");
    EXPECT_EQ(Count("LOGISTICA", "STATUS = 'F' AND CD_LOGISTICA = 1"), "0");
    EXPECT_EQ(FilesIn("Assinatura") + FilesIn("Fotos"), 0u);
  }
  // The message names the quantity, the original quantity, the item's NREG and the delivery.
  EXPECT_TRUE(
      Logged("Erro: Quantidade entregue -1 inválida para a quantidade original 10 do "
             "item 50012 da logística 1"));
}

TEST_F(SincronizarLogisticaTest, AbsencesAndOdometerReadings) {
  entities::TListaLogistica_Ausencia ausencias;
  for (const char* cd : {"1", "2"}) {
    entities::TLogistica_Ausencia a;
    a.FCd_Logistica = cd;
    a.FCd_Transportadora = "1";
    a.FDt_Entrega = "10/03/2026 09:00:00";
    a.FObservacao = "portão fechado";
    // One photo per absence: Base64 text, date, latitude and longitude.
    a.FLogistica_Ausencia_foto = {{kJpegBase64, "10/03/2026 09:01:00", "-22,9", "-47,06"}};
    ausencias.FListaLogistica_Ausencia.push_back(a);
  }
  ASSERT_TRUE(server::Call<bool>(*module_, "SincronizarLogisticaAusencia", EnvelopeOf(ausencias)));
  // The observation is stored upper-cased, like the signature name.
  EXPECT_EQ(Count("LOGISTICA_AUSENCIA", "OBSERVACAO = 'PORTÃO FECHADO'"), "2");
  EXPECT_EQ(Count("LOGISTICA_FOTO",
                  "CD_LOGISTICA_AUSENCIA IS NOT NULL AND ARQUIVO_FOTO LIKE "
                  "'Ausencia_2_%.jpg'"),
            "1");
  EXPECT_EQ(FilesIn("Fotos"), 2u);

  entities::TListaKM_Informado leituras;
  // The second reading has an empty photo, which stores a null CAMINHO_IMAGEM, writes no file and
  // logs "Sem imagem".
  leituras.FListaKM_Informado = {{"1", "1", "10/03/2026 07:00:00", "45310", kJpegBase64},
                                 {"1", "2", "10/03/2026 07:05:00", "88020", ""}};
  ASSERT_TRUE(server::Call<bool>(*module_, "SincronizarKM_Informado", EnvelopeOf(leituras)));
  EXPECT_EQ(Count("CONTROLE_KM_VEICULO",
                  "KM = '45310' AND CAMINHO_IMAGEM LIKE "
                  "'\\Logistica\\KM_Veiculos\\KM_VEICULO_%.jpg'"),
            "1");
  EXPECT_EQ(Count("CONTROLE_KM_VEICULO", "KM = '88020' AND CAMINHO_IMAGEM IS NULL"), "1");
  EXPECT_EQ(FilesIn("KM_Veiculos"), 1u);
  EXPECT_TRUE(Logged("Gravando Km do veículo: 2 Sem imagem"));

  // A reading whose date does not convert undoes the whole list and its photo.
  leituras.FListaKM_Informado[1].FData = "31/02/2026 07:05:00";
  EXPECT_FALSE(server::Call<bool>(*module_, "SincronizarKM_Informado", EnvelopeOf(leituras)));
  // The failed call adds no rows, and its first reading's photo does not remain: still one file.
  EXPECT_EQ(Count("CONTROLE_KM_VEICULO", "1 = 1"), "3");
  EXPECT_EQ(FilesIn("KM_Veiculos"), 1u);
}

TEST_F(SincronizarLogisticaTest, UploadsOverHttp) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  // Wraps one argument in "_parameters" and returns the parsed reply, whose "result" array holds
  // the method's bool.
  auto post = [&](const std::string& method, const boost::json::value& body) {
    boost::json::object request;
    request["_parameters"] = boost::json::array{body};
    return boost::json::parse(client
                                  .Send("POST",
                                        "/datasnap/rest/TServerMethods1/%22" + method + "%22",
                                        boost::json::serialize(request))
                                  .body);
  };
  entities::TListaLogistica lista;
  lista.FListaLogistica = {Entrega()};
  EXPECT_TRUE(post("SincronizarLogistica", EnvelopeOf(lista)).at("result").at(0).as_bool());
  // A null list answers false for both methods without affecting the delivery committed by the
  // first post.
  EXPECT_FALSE(post("SincronizarLogisticaAusencia", nullptr).at("result").at(0).as_bool());
  EXPECT_FALSE(post("SincronizarKM_Informado", nullptr).at("result").at(0).as_bool());
  EXPECT_EQ(Scalar("SELECT STATUS FROM LOGISTICA WHERE CD_LOGISTICA = 1"), "F");
  EXPECT_TRUE(Logged("Lista logística ausência não associada!"));
  server.Stop();
}

}  // namespace
}  // namespace server::testing
