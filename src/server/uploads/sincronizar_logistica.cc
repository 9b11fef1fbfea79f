// The delivery uploads of a carrier's device, each one transaction in the upload frame:
//
//   SincronizarLogistica          finished deliveries: status, delivered quantities, recipient,
//                                 signature image and photos; what was not delivered goes to a
//                                 new withdrawal (and the delivery the ERP makes for it)
//   SincronizarLogisticaAusencia  failed attempts (nobody there), with photos
//   SincronizarKM_Informado       odometer readings, each with an optional photo
//
// Images go under the ERP's image folder (parameter CAMINHO_IMAGEM, a path as the ERP's Windows
// programs write it, mapped to this machine as the picture lists map theirs); rows keep the file
// name, the odometer rows the path below the image folder. The files of a call that fails are
// deleted again.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "entities/ut_km_informado.h"
#include "entities/ut_logistica.h"
#include "entities/ut_logistica_ausencia.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/document_check.h"
#include "server/uploads/erp_folders.h"
#include "server/uploads/upload_frame.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using entities::TItensLogistica;
using entities::TKM_Informado;
using entities::TListaKM_Informado;
using entities::TListaLogistica;
using entities::TListaLogistica_Ausencia;
using entities::TLogistica;
using entities::TLogistica_Ausencia;
using uploads::RecordedFiles;
using uploads::UploadEnd;

constexpr std::string_view kAssinaturas = "\\Logistica\\Assinatura\\";
constexpr std::string_view kFotos = "\\Logistica\\Fotos\\";
constexpr std::string_view kKmVeiculos = "\\Logistica\\KM_Veiculos\\";

// The value of ERP parameter `chave`, or the empty text.
std::string Parametro(db::Connection& connection, std::string_view chave) {
  const db::ResultSet rows =
      connection.Query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = " + q(chave));
  return rows.Empty() ? std::string() : rows.Text(0, "VALOR");
}

// The image folder of one call: CAMINHO_IMAGEM without one trailing "\".
class PastaImagens {
 public:
  PastaImagens(db::Connection& connection, const fs::path& exe_folder)
      : base_(Parametro(connection, "CAMINHO_IMAGEM")), exe_folder_(exe_folder.string()) {
    if (!base_.empty() && base_.back() == '\\') base_.pop_back();
  }

  // Saves Base64 image `foto` as `name` in sub-folder `sub` of the image folder (created with its
  // parents when missing), staged in `files` until the call commits; `probe` is the row that
  // refers to it then. Answers the full path as the ERP writes it. `name` is built by the caller
  // from sequence numbers and checked codes only.
  std::string Grava(std::string_view sub, const std::string& name, std::string_view foto,
                    RecordedFiles& files, const uploads::RowProbe& probe) const {
    const std::string full = base_ + std::string(sub) + name;
    const fs::path local = LocalPath(full, exe_folder_);
    fs::create_directories(local.parent_path());
    const fs::path staged = files.Stage(local, probe);
    uploads::WriteFile(staged, DecodeFile(foto));
    return full;
  }

 private:
  std::string base_;
  std::string exe_folder_;
};

// A row of the delivery's working item table, converted from the device's texts.
struct ItemLogistica {
  int32_t nreg_itens;
  int32_t nreg_conferencia;
  std::string cd_produto;
  double quantidade;
  double quantidade_original;
};

// The delivery's items; a delivered quantity below zero or above the original is refused (its
// rest would be more than was sent out).
std::vector<ItemLogistica> ItensDe(const TLogistica& logistica) {
  std::vector<ItemLogistica> itens;
  itens.reserve(logistica.FItensLogistica.size());
  for (const TItensLogistica& item : logistica.FItensLogistica) {
    const ItemLogistica& novo = itens.emplace_back(ItemLogistica{
        text::StrToInt(item.FNreg_Itens), text::StrToInt(item.FNreg_Conferencia), item.FCd_Produto,
        text::StrToFloat(item.FQuantidade), text::StrToFloat(item.FQuantidade_Original)});
    if (novo.quantidade < 0 || novo.quantidade > novo.quantidade_original) {
      throw std::runtime_error("Quantidade entregue " + item.FQuantidade + " inválida para a " +
                               "quantidade original " + item.FQuantidade_Original + " do item " +
                               item.FNreg_Itens + " da logística " + logistica.FCd_Logistica);
    }
  }
  return itens;
}

// The delivery's status in the ERP, read once per delivery; a delivery the ERP does not hold
// fails the call (inside the frame: rollback and "Erro: Logística N não encontrada").
std::string StatusOf(db::Connection& connection, const std::string& cd) {
  const db::ResultSet rows = connection.Query(
      "SELECT STATUS FROM LOGISTICA WHERE CD_LOGISTICA = :CD", {{"CD", db::Value(cd)}});
  if (rows.Empty()) throw std::runtime_error("Logística " + cd + " não encontrada");
  return rows.Text(0, 0);
}

// What was not delivered of the items of `logistica` goes to a new withdrawal, a copy of the
// delivery's own; the ERP makes the withdrawal's delivery, which receives the rest of each item,
// and the delivery's items keep what was delivered. Values copied from the withdrawal and the
// device's item values are bound, never placed in the statement text.
void GravaLogistica(db::Connection& connection, TServerMethods1& module, int64_t cd_logistica,
                    const TLogistica& logistica, const std::vector<ItemLogistica>& itens) {
  std::vector<const ItemLogistica*> parciais;
  for (const ItemLogistica& item : itens) {
    if (text::FormatDecimal(item.quantidade, ',') !=
        text::FormatDecimal(item.quantidade_original, ',')) {
      parciais.push_back(&item);
    }
  }
  if (parciais.empty()) return;

  const db::ResultSet retirada =
      connection.Query("SELECT * FROM RETIRADA_PEDIDO WHERE NREG = :CD_RETIRADA",
                       {{"CD_RETIRADA", db::Value(logistica.FCd_Retirada)}});
  if (retirada.Empty()) {
    throw std::runtime_error("Retirada não encontrada: " + logistica.FCd_Retirada);
  }
  auto cell = [&](std::string_view column) {
    return retirada.rows[0][static_cast<size_t>(retirada.ColumnIndex(column))];
  };
  const std::string nova = module.ProximoCodigo("SEQ_RETIRADA_PEDIDO");
  connection.Execute(
      "INSERT INTO RETIRADA_PEDIDO (NREG, CD_CLIENTE, CD_CLIENTE_AUTORIZADO, CHAVE, SEQUENCIA, "
      "TIPO, NO_CLIENTE, CPF, RG, DATA_CADASTRO, CD_DOCUMENTO, SOLICITACAO_COLETA, PESSOA, "
      "CD_OPERADOR, CD_TRANSPORTADORA) VALUES (:NREG, :CD_CLIENTE, :CD_CLIENTE_AUTORIZADO, "
      ":CHAVE, :SEQUENCIA, :TIPO, :NO_CLIENTE, :CPF, :RG, SYSDATE, :CD_DOCUMENTO, "
      ":SOLICITACAO_COLETA, :PESSOA, :CD_OPERADOR, :CD_TRANSPORTADORA)",
      {{"NREG", db::Value(nova)},
       {"CD_CLIENTE", cell("CD_CLIENTE")},
       {"CD_CLIENTE_AUTORIZADO", cell("CD_CLIENTE_AUTORIZADO")},
       {"CHAVE", cell("CHAVE")},
       {"SEQUENCIA", cell("SEQUENCIA")},
       {"TIPO", cell("TIPO")},
       {"NO_CLIENTE", cell("NO_CLIENTE")},
       {"CPF", cell("CPF")},
       {"RG", cell("RG")},
       {"CD_DOCUMENTO", cell("CD_DOCUMENTO")},
       {"SOLICITACAO_COLETA", cell("SOLICITACAO_COLETA")},
       {"PESSOA", cell("PESSOA")},
       {"CD_OPERADOR", cell("CD_OPERADOR")},
       {"CD_TRANSPORTADORA", cell("CD_TRANSPORTADORA")}});

  // The delivery the ERP made for the new withdrawal; without one the inserts below fail.
  const db::ResultSet nova_logistica =
      connection.Query("SELECT * FROM LOGISTICA WHERE CD_RETIRADA = :CD_RETIRADA",
                       {{"CD_RETIRADA", db::Value(nova)}});
  const db::Value nova_cd =
      nova_logistica.Empty()
          ? db::Value()
          : nova_logistica.rows[0][static_cast<size_t>(nova_logistica.ColumnIndex("CD_LOGISTICA"))];
  for (const ItemLogistica* item : parciais) {
    const double resto = text::Normalize(item->quantidade_original - item->quantidade);
    connection.Execute(
        "INSERT INTO ITENS_LOGISTICA (CD_LOGISTICA, CD_ITEM, QTD, NREG_ITENS, NREG_CONFERENCIA) "
        "VALUES (:CD_LOGISTICA, :CD_ITEM, :QTD, :NREG_ITENS, :NREG_CONFERENCIA)",
        {{"CD_LOGISTICA", nova_cd},
         {"CD_ITEM", db::Value(item->cd_produto)},
         {"QTD", db::Value(resto)},
         {"NREG_ITENS", db::Value(int64_t{item->nreg_itens})},
         {"NREG_CONFERENCIA", db::Value(int64_t{item->nreg_conferencia})}});
    connection.Execute(
        "UPDATE ITENS_LOGISTICA SET QTD = :QTD WHERE CD_LOGISTICA = :CD_LOGISTICA AND CD_ITEM = "
        ":CD_ITEM AND NREG_ITENS = :NREG_ITENS",
        {{"QTD", db::Value(text::Normalize(item->quantidade))},
         {"CD_LOGISTICA", db::Value(cd_logistica)},
         {"CD_ITEM", db::Value(item->cd_produto)},
         {"NREG_ITENS", db::Value(int64_t{item->nreg_itens})}});
  }
}

const uploads::Upload<TListaLogistica> kLogistica{
    .method = "SincronizarLogistica",
    .opening = "Criando variáveis para receber logísticas...",
    .missing = "Lista logística não associada!",
};

const uploads::Upload<TListaLogistica_Ausencia> kAusencia{
    .method = "SincronizarLogistica_Ausencia",
    .opening = "Criando variáveis para receber ausências das logisticas...",
    .missing = "Lista logística ausência não associada!",
};

const uploads::Upload<TListaKM_Informado> kKmInformado{
    .method = "SincronizarKM_Informado",
    .opening = "Criando variáveis para receber KM dos veículos...",
    .missing = "Lista KM Informado não associado!",
};

}  // namespace

namespace {

bool SincronizarLogistica(TServerMethods1& module, const boost::json::value& JSONLogistica) {
  return uploads::RunUpload(
      module, kLogistica, JSONLogistica, [&](const TListaLogistica& lista, RecordedFiles& files) {
        db::Connection& connection = *module.FDConnection;
        const bool controle_romaneio = Parametro(connection, "AO_UTILIZA_CONTROLE_ROMANEIO") == "S";
        const PastaImagens pasta(connection, module.DmDados.base_folder());
        std::string ultima;
        for (const TLogistica& logistica : lista.FListaLogistica) {
          // The delivery's number names the signature file and stands bare in a statement.
          const std::string cd = BareInteger(logistica.FCd_Logistica, "Código da logística");
          const std::string status = StatusOf(connection, cd);
          const std::vector<ItemLogistica> itens = ItensDe(logistica);
          // A resend of a finished delivery (its reply was lost) was written the first time:
          // writing it again would split off a second rest and add its photos twice.
          if (logistica.FStatus == "F" && status == "F") {
            module.P_Gera_Log("Logística " + cd + " já finalizada: reenvio ignorado");
            ultima = logistica.FCd_Logistica;
            continue;
          }
          GravaLogistica(connection, module, std::stoll(cd), logistica, itens);

          if (logistica.FStatus == "F") {
            std::string update =
                "UPDATE LOGISTICA SET STATUS = 'F', DT_FINALIZACAO = SYSDATE, "
                "ASSINATURA_ROMANEIO = UPPER(" +
                q(logistica.FAssinatura_Romaneio) + "), DT_ENTREGA = " + D(logistica.FDt_Entrega) +
                ", OBS_VALIDACAO = " + q(logistica.FObs_Entrega) +
                ", LATITUDE = " + q(logistica.FLatitude) +
                ", LONGITUDE = " + q(logistica.FLongitude);
            if (controle_romaneio) update += " ,VALIDADO = 'S' ";
            update += " WHERE CD_LOGISTICA = " + q(cd);
            connection.Execute(update);
            for (const TItensLogistica& item : logistica.FItensLogistica) {
              connection.Execute("UPDATE ITENS_LOGISTICA SET QTD = " + q(item.FQuantidade) +
                                 " WHERE CD_LOGISTICA = " + q(cd) +
                                 " AND NREG_ITENS = " + q(item.FNreg_Itens) +
                                 " AND NREG_CONFERENCIA = " + q(item.FNreg_Conferencia));
            }
          }

          if (!logistica.FAssinatura_Imagem.empty()) {
            const std::string nome = "Assinatura_" + cd + ".jpg";
            const std::string caminho =
                pasta.Grava(kAssinaturas, nome, logistica.FAssinatura_Imagem, files,
                            {"LOGISTICA", "IMAGEM_ASSINATURA", nome});
            module.P_Gera_Log("Gravando imagem da assinatura: " + caminho);
            connection.Execute("UPDATE LOGISTICA SET IMAGEM_ASSINATURA = " + q(nome) +
                               " WHERE CD_LOGISTICA = " + cd);
          }

          for (const auto& foto : logistica.FLogisticaFoto) {
            const std::string seq = module.ProximoCodigo("SEQ_LOGISTICA_FOTO");
            const std::string nome = "Imagem_" + seq + ".jpg";
            const std::string caminho = pasta.Grava(kFotos, nome, foto.FFoto, files,
                                                    {"LOGISTICA_FOTO", "ARQUIVO_FOTO", nome});
            module.P_Gera_Log("Gravando foto da logística: " + logistica.FCd_Logistica +
                              " - Foto: " + caminho);
            connection.Execute(
                "INSERT INTO LOGISTICA_FOTO (CD_LOGISTICA_FOTO, CD_LOGISTICA, CD_TRANSPORTADORA, "
                "DT_FOTO, ARQUIVO_FOTO, LATITUDE, LONGITUDE, TIPO_FOTO) VALUES (" +
                q(seq) + ", " + q(cd) + ", " + q(logistica.FCd_Transportadora) + ", " +
                D(foto.FDt_Foto) + ", " + q(nome) + ", " + q(foto.FLatitude) + ", " +
                q(foto.FLongitude) + ", " + q(foto.FTipo_Foto) + ")");
          }
          ultima = logistica.FCd_Logistica;
        }
        return UploadEnd::Commit("Commit - Logística " + ultima + " processada com êxito !");
      });
}

}  // namespace

namespace {

bool SincronizarLogisticaAusencia(TServerMethods1& module,
                                  const boost::json::value& JSONLogisticaAusencia) {
  return uploads::RunUpload(
      module, kAusencia, JSONLogisticaAusencia,
      [&](const TListaLogistica_Ausencia& lista, RecordedFiles& files) {
        db::Connection& connection = *module.FDConnection;
        const PastaImagens pasta(connection, module.DmDados.base_folder());
        std::string ultima;
        for (const TLogistica_Ausencia& ausencia : lista.FListaLogistica_Ausencia) {
          // The delivery's number is part of the photos' file names.
          const std::string cd = BareInteger(ausencia.FCd_Logistica, "Código da logística");
          uploads::RequireDocument(connection, "LOGISTICA", "CD_LOGISTICA", cd,
                                   "Logística " + cd + " não encontrada");
          const std::string numero = module.ProximoCodigo("SEQ_LOGISTICA_AUSENCIA");
          connection.Execute(
              "INSERT INTO LOGISTICA_AUSENCIA (CD_LOGISTICA_AUSENCIA, CD_LOGISTICA, "
              "CD_TRANSPORTADORA, DT_TENTATIVA, OBSERVACAO, LATITUDE, LONGITUDE) VALUES (" +
              q(numero) + ", " + q(cd) + ", " + q(ausencia.FCd_Transportadora) + ", " +
              D(ausencia.FDt_Entrega) + ", UPPER(" + q(ausencia.FObservacao) + "), " +
              q(ausencia.FLatitude) + ", " + q(ausencia.FLongitude) + ")");
          for (const auto& foto : ausencia.FLogistica_Ausencia_foto) {
            const std::string seq = module.ProximoCodigo("SEQ_LOGISTICA_FOTO");
            const std::string nome = "Ausencia_" + cd + "_" + seq + ".jpg";
            const std::string caminho = pasta.Grava(kFotos, nome, foto.FFoto, files,
                                                    {"LOGISTICA_FOTO", "ARQUIVO_FOTO", nome});
            module.P_Gera_Log("Gravando ausência da logística: " + ausencia.FCd_Logistica +
                              " - Foto: " + caminho);
            connection.Execute(
                "INSERT INTO LOGISTICA_FOTO (CD_LOGISTICA_FOTO, CD_LOGISTICA, CD_TRANSPORTADORA, "
                "CD_LOGISTICA_AUSENCIA, DT_FOTO, ARQUIVO_FOTO, LATITUDE, LONGITUDE) VALUES (" +
                q(seq) + ", " + q(cd) + ", " + q(ausencia.FCd_Transportadora) + ", " + q(numero) +
                ", " + D(foto.FDt_Foto) + ", " + q(nome) + ", " + q(foto.FLatitude) + ", " +
                q(foto.FLongitude) + ")");
          }
          ultima = ausencia.FCd_Logistica;
        }
        return UploadEnd::Commit("Commit - Logística ausência " + ultima +
                                 " processada com êxito !");
      });
}

}  // namespace

namespace {

bool SincronizarKM_Informado(TServerMethods1& module, const boost::json::value& JSONKM_Informado) {
  return uploads::RunUpload(
      module, kKmInformado, JSONKM_Informado,
      [&](const TListaKM_Informado& lista, RecordedFiles& files) {
        db::Connection& connection = *module.FDConnection;
        const PastaImagens pasta(connection, module.DmDados.base_folder());
        std::string ultima;
        for (const TKM_Informado& leitura : lista.FListaKM_Informado) {
          const std::string numero = module.ProximoCodigo("SEQ_CONTROLE_KM_VEICULO");
          std::string columns =
              "INSERT INTO CONTROLE_KM_VEICULO (CD_CONTROLE_KM_VEICULO, CD_TRANSPORTADORA, "
              "NREG_VEICULO, DATA, ";
          std::string values = ") VALUES (" + q(numero) + ", " + q(leitura.FCd_Transportadora) +
                               ", " + q(leitura.FNreg_Veiculo) + ", " + D(leitura.FData) + ", ";
          if (!leitura.FFoto.empty()) {
            const std::string nome = "KM_VEICULO_" + numero + ".jpg";
            const std::string caminho = pasta.Grava(
                kKmVeiculos, nome, leitura.FFoto, files,
                {"CONTROLE_KM_VEICULO", "CAMINHO_IMAGEM", std::string(kKmVeiculos) + nome});
            module.P_Gera_Log("Gravando Km do veículo: " + leitura.FNreg_Veiculo +
                              " - Foto: " + caminho);
            columns += "CAMINHO_IMAGEM, ";
            values += q(std::string(kKmVeiculos) + nome) + ", ";
          } else {
            module.P_Gera_Log("Gravando Km do veículo: " + leitura.FNreg_Veiculo + " Sem imagem");
          }
          connection.Execute(columns + "KM" + values + q(leitura.FKM) + ")");
          ultima = numero;
        }
        return UploadEnd::Commit("Commit - Km informado " + ultima + " processada com êxito !");
      });
}

}  // namespace

namespace uploads {

Entries LogisticaUploads() {
  Entries entries;
  entries.emplace_back("SincronizarLogistica", &SincronizarLogistica);
  entries.emplace_back("SincronizarLogisticaAusencia", &SincronizarLogisticaAusencia);
  entries.emplace_back("SincronizarKM_Informado", &SincronizarKM_Informado);
  return entries;
}

}  // namespace uploads

}  // namespace server
