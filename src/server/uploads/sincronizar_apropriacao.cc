// SincronizarApropriacao: what a technician recorded against service orders. New appropriations
// get a planned end from the ERP's working calendar; existing ones get the technician's remark
// and closing; worked intervals are opened or closed; the customer's signature and the photos
// are stored under the folder of the ERP parameter CAMINHO_IMAGEM_SERVICO, and the rows hold
// their names relative to it ("Apropriacoes\Fotos\FotosOS_12.jpg").
//
// An image that cannot be stored where it belongs goes to "Erro_imagem" beside the executable,
// under the same relative name, and the upload goes on; that copy is not deleted when the call
// fails. Folders named by ERP values are mapped to local paths as the picture lists map them.
//
// The appropriations table keeps the real end as DTFIM_REAL; the list reads it through the view
// V_APRO_SERV_ORC, which names it DT_FIM_REAL.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/erp_procedures.h"
#include "db/value.h"
#include "entities/ut_ordem_servico.h"
#include "media/image_codec.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/document_check.h"
#include "server/uploads/upload_frame.h"
#include "text/number_text.h"

namespace server {
namespace {

using entities::TOrdemServico;
using entities::TOrdemServicoApropriado;
using entities::TOrdemServicoFoto;
using entities::TOrdemServicoHora;

const uploads::Upload<entities::TListaOrdemServico> kApropriacao{
    .method = "SincronizarApropriacao",
    .opening = "Criando variáveis para receber ordens de serviços...",
    .missing = "Lista apropriação não associada!",
};

constexpr std::string_view kErroImagem = "Erro_imagem\\";

// A date-time the device wrote under the regional settings: "DD/MM/YYYY HH:MM:SS", or the date
// alone. Anything else throws std::invalid_argument.
db::Date StrToDateTime(std::string_view text) {
  const auto fail = [&] {
    return std::invalid_argument("'" + std::string(text) + "' is not a valid date and time");
  };
  int parts[6] = {0, 0, 0, 0, 0, 0};
  const char separators[] = {'/', '/', ' ', ':', ':'};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  int count = 0;
  for (; count < 6; ++count) {
    const auto [next, error] = std::from_chars(at, end, parts[count]);
    if (error != std::errc() || next == at) throw fail();
    at = next;
    if (at == end) break;
    if (count == 5 || *at != separators[count]) throw fail();
    ++at;
  }
  if (count != 2 && count != 5) throw fail();
  db::Date date{parts[2], parts[1], parts[0], parts[3], parts[4], parts[5]};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.hour > 23 ||
      date.minute > 59 || date.second > 59) {
    throw fail();
  }
  return date;
}

std::string DateTimeToStr(const db::Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date.day, date.month, date.year,
                date.hour, date.minute, date.second);
  return text;
}

// An existing appropriation's code names its signature file: only plain codes (letters, digits,
// '_', '-'), so that no code reaches a file outside the signature folder.
const std::string& CodigoArquivo(const std::string& codigo) {
  const bool plain =
      codigo.size() <= 64 && codigo.find_first_not_of(
                                 "0123456789abcdefghijklmnopqrstuvwxyz"
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ_-") == std::string::npos;
  if (!plain) {
    throw base::InputError("Código da apropriação inválido para o nome do arquivo: " + codigo);
  }
  return codigo;
}

// The images of one call: where they belong and where they go when they cannot be stored there.
class Imagens {
 public:
  Imagens(TServerMethods1& module, uploads::RecordedFiles& files, std::string base)
      : module_(module),
        files_(files),
        base_(std::move(base)),
        exe_(module.DmDados.RetornaCaminhoEXE()) {}

  const std::string& base() const { return base_; }

  // Creates the folders under the base (failures show later, per image).
  void CriaPastas() const {
    for (std::string_view pasta :
         {"Apropriacoes", "Apropriacoes\\Fotos\\", "Apropriacoes\\Assinatura\\"}) {
      std::error_code ignored;
      std::filesystem::create_directories(Local(base_ + std::string(pasta)), ignored);
    }
  }

  // Stores one Base64 image as `pasta` + `nome`, staged until the call commits (`probe` is the
  // row that refers to it then), or in the fallback folder (ControleImagens).
  void Controle(const std::string& nome, const std::string& pasta,
                const std::string& pasta_verificacao, const std::string& imagem,
                const std::string& frase, const uploads::RowProbe& probe) {
    const std::string destino = pasta + nome;
    std::error_code error;
    if (!pasta.empty() && std::filesystem::is_directory(Local(pasta_verificacao), error)) {
      const std::filesystem::path staged = files_.Stage(Local(destino), probe);
      try {
        Grava(staged, imagem);
        Log(frase + destino);
      } catch (const std::exception& e) {
        files_.Discard(staged);
        GravaErro(nome, imagem);
        Log("Erro: " + std::string(e.what()) + " - " + frase + destino);
      }
    } else {
      GravaErro(nome, imagem);
      Log("Erro de diretorio: " + pasta_verificacao + " - " + frase + destino);
    }
  }

 private:
  std::filesystem::path Local(const std::string& stored) const { return LocalPath(stored, exe_); }
  void Log(const std::string& line) const { module_.P_Gera_Log(line); }
  static void Grava(const std::filesystem::path& file, const std::string& imagem) {
    const media::ImageStatus status = media::WriteFileBytes(file, DecodeFile(imagem));
    if (!status.ok()) throw std::runtime_error(status.message());
  }
  // The fallback copy: "Erro_imagem\" beside the executable, same relative name; not recorded.
  void GravaErro(const std::string& nome, const std::string& imagem) const {
    const std::string erro = exe_ + std::string(kErroImagem);
    for (std::string_view pasta :
         {"", "Apropriacoes\\", "Apropriacoes\\Assinatura\\", "Apropriacoes\\Fotos\\"}) {
      std::error_code ignored;
      std::filesystem::create_directories(Local(erro + std::string(pasta)), ignored);
    }
    Grava(Local(erro + nome), imagem);
  }

  TServerMethods1& module_;
  uploads::RecordedFiles& files_;
  const std::string base_;
  const std::string exe_;
};

std::string Sequence(db::Connection& connection, std::string_view sequence) {
  return connection.Query("SELECT " + std::string(sequence) + ".NEXTVAL QTD FROM DUAL").Text(0, 0);
}

void GravaHora(db::Connection& connection, const std::string& numero,
               const TOrdemServicoHora& hora) {
  if (!hora.FNreg_Mobile.empty()) {  // created on the device
    std::string sql =
        "INSERT INTO HORA_TRAB_SERV_ORC (NREG, CD_SERV_APRO_ORC, HORA_INI, LATITUDE_INI, "
        "LONGITUDE_INI, FORMA_INI, ";
    if (!hora.FHora_Fim.empty()) sql += "HORA_FIM, FORMA_FIM, LATITUDE_FIM, LONGITUDE_FIM, ";
    sql += "JUSTIFICATIVA) VALUES (SEQ_HORA_TRAB_SERV_ORC.NEXTVAL, " + q(numero) + ", " +
           D(hora.FHora_Inicio) + ", " + q(hora.FLatitude_Ini) + ", " + q(hora.FLongitude_Ini) +
           ", 'A', ";
    if (!hora.FHora_Fim.empty()) {
      sql += D(hora.FHora_Fim) + ", 'A', " + q(hora.FLatitude_Fim) + ", " + q(hora.FLongitude_Fim) +
             ", ";
    }
    sql += q(hora.FObservacao) + ")";
    connection.Execute(sql);
  } else if (!hora.FHora_Fim.empty()) {  // an open interval being closed
    connection.Execute("UPDATE HORA_TRAB_SERV_ORC SET HORA_FIM = " + D(hora.FHora_Fim) +
                       ", LATITUDE_FIM = " + q(hora.FLatitude_Fim) +
                       ", LONGITUDE_FIM = " + q(hora.FLongitude_Fim) +
                       ", FORMA_FIM = 'A' WHERE NREG = " + q(hora.FCd_Ordem_Servico_Hora));
  }
}

}  // namespace

db::Date TServerMethods1::F_Retorna_Data_Fim_Apropriacao(int32_t vOperador, double vTotalHoras,
                                                         const db::Date& vDataIni) {
  db::Connection& connection = *FDConnection;
  const db::ResultSet segundos = connection.Query(
      "SELECT PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO(PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA("
      ":QTD_HORAS)) SEG FROM DUAL",
      {{"QTD_HORAS", db::Value(vTotalHoras)}});
  db::ProcedureCall<db::procedures::kEncontraDataFim> data_fim(connection);
  data_fim.Set<"V_CD_OPERADOR">(db::Value(int64_t{vOperador}));
  data_fim.Set<"V_DATA_INI">(db::Value(vDataIni));
  data_fim.Set<"V_SEGUNDOS">(db::Value(db::AsInteger(segundos.rows.at(0).at(0))));
  data_fim.Execute();
  const db::Date* fim = std::get_if<db::Date>(&data_fim.Get<"V_DATA_FIM">());
  if (fim == nullptr) {
    throw db::Error(db::ErrorCategory::kNoData, "Data fim da apropriação não calculada");
  }
  return *fim;
}

namespace {

// Writes the appropriations, worked hours, signatures and photos of the list in one
// transaction; true when committed, false for no list or a failure (rolled back, the call's
// image files deleted).
bool SincronizarApropriacao(TServerMethods1& module, const boost::json::value& JSONOrdemServico) {
  return uploads::RunUpload(
      module, kApropriacao, JSONOrdemServico,
      [&](const entities::TListaOrdemServico& lista, uploads::RecordedFiles& files) {
        db::Connection& connection = *module.FDConnection;
        const db::ResultSet pasta =
            connection.Query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'");
        std::string base = pasta.Empty() ? std::string() : pasta.Text(0, 0);
        if (!base.ends_with('\\')) base += '\\';
        Imagens imagens(module, files, base);
        imagens.CriaPastas();

        std::string ultima;
        for (const TOrdemServico& ordem : lista.FListaOrdemServico) {
          for (const TOrdemServicoApropriado& apropriado : ordem.FOrdemServicoApropriado) {
            const bool encerrado = !apropriado.FDt_Fim_Real.empty();
            const bool nova = !ordem.FCodigo_Mobile.empty();  // created on the device
            // The appropriation's number in the ERP names its signature: a new one's comes from
            // the sequence (the device's code may be empty or another appropriation's), an
            // existing one must be there.
            std::string numero;
            std::string fim_previsto;
            if (nova) {
              numero = Sequence(connection, "SEQ_APRO_SERV_ORC");
              fim_previsto = DateTimeToStr(module.F_Retorna_Data_Fim_Apropriacao(
                  text::StrToInt(apropriado.FCd_Operador), text::StrToFloat(ordem.FQtd_Horas),
                  StrToDateTime(apropriado.FDt_Ini_Prev)));
            } else {
              numero = CodigoArquivo(apropriado.FCd_Serv_Apro_Orc);
              if (!uploads::DocumentExists(connection, "APRO_SERV_ORC", "CD_SERV_APRO_ORC",
                                           numero)) {
                return uploads::UploadEnd::Rollback("Apropriação " + numero + " não encontrada");
              }
            }
            const std::string assinatura =
                ordem.FImagem_Assinatura.empty()
                    ? std::string()
                    : "Apropriacoes\\Assinatura\\AssinaturaOS_" + numero + ".jpg";
            if (!assinatura.empty()) {
              imagens.Controle(
                  assinatura, base, base + "Apropriacoes\\Assinatura", ordem.FImagem_Assinatura,
                  "Gravando assinatura da apropriação: " + apropriado.FCd_Serv_Apro_Orc +
                      " - Arquivo: ",
                  {"APRO_SERV_ORC", "IMAGEM_ASSINATURA", assinatura});
            }
            if (nova) {
              std::string sql =
                  "INSERT INTO APRO_SERV_ORC (CD_SERV_APRO_ORC, CD_OPERADOR, NREG, DT_INI_PREV, "
                  "DT_FIM_PREV, ";
              if (encerrado) sql += "DTFIM_REAL, ";
              sql += "AO_ENCERRADO, TIPO, PROMETIDO, ";
              if (!assinatura.empty()) sql += "IMAGEM_ASSINATURA, ";
              sql += "OBSERVACAO_OPERADOR) VALUES (" + q(numero) + ", " +
                     q(apropriado.FCd_Operador) + ", " + q(ordem.FNreg) + ", " +
                     D(apropriado.FDt_Ini_Prev) + ", " + D(fim_previsto) + ", ";
              if (encerrado) sql += D(apropriado.FDt_Fim_Real) + ", ";
              sql += encerrado ? "'S', 'S', 'N', " : "'N', 'S', 'N', ";
              if (!assinatura.empty()) sql += q(assinatura) + ", ";
              sql += q(apropriado.FObservacao_Operador) + ")";
              connection.Execute(sql);
            } else {
              std::string sql = "UPDATE APRO_SERV_ORC SET OBSERVACAO_OPERADOR = " +
                                q(apropriado.FObservacao_Operador) +
                                ", AO_ENCERRADO = " + (encerrado ? "'S'" : "'N'");
              if (!assinatura.empty()) sql += ", IMAGEM_ASSINATURA = " + q(assinatura);
              sql += " WHERE CD_SERV_APRO_ORC = " + q(numero);
              connection.Execute(sql);
            }
            for (const TOrdemServicoHora& hora : apropriado.FOrdemServicoHora) {
              GravaHora(connection, numero, hora);
            }
            for (const TOrdemServicoFoto& foto : ordem.FOrdemServicoFoto) {
              const std::string codigo = Sequence(connection, "SEQ_APROPRIACAO_FOTO");
              const std::string arquivo = "Apropriacoes\\Fotos\\FotosOS_" + codigo + ".jpg";
              imagens.Controle(arquivo, base, base + "Apropriacoes\\Fotos", foto.FImagem,
                               "Gravando foto da ordem: " + ordem.FCd_Cotacao + " - Assinatura: ",
                               {"APROPRIACAO_FOTO", "ARQUIVO_FOTO", arquivo});
              connection.Execute(
                  "INSERT INTO APROPRIACAO_FOTO (CD_APROPRIACAO_FOTO, CD_SERV_APRO_ORC, DT_FOTO, "
                  "ARQUIVO_FOTO, CD_OPERADOR, LATITUDE, LONGITUDE) VALUES (" +
                  q(codigo) + ", " + q(numero) + ", " + D(foto.FDataFoto) + ", " + q(arquivo) +
                  ", " + q(apropriado.FCd_Operador) + ", " + q(foto.FLatitude) + ", " +
                  q(foto.FLongitude) + ")");
            }
            ultima = apropriado.FCd_Serv_Apro_Orc;
          }
        }
        return uploads::UploadEnd::Commit("Commit - Apropriação " + ultima +
                                          " processada com êxito !");
      });
}

}  // namespace

namespace uploads {

Entries ApropriacaoUploads() {
  Entries entries;
  entries.emplace_back("SincronizarApropriacao", &SincronizarApropriacao);
  return entries;
}

}  // namespace uploads

}  // namespace server
