// SincronizarFotos: pictures and scanned documents a device photographed against a scanned key
// (seven characters of kind, then the code). Each becomes a JPEG file in the folder an ERP
// parameter names and a row of its kind's table: the operator's photo, a product image, a
// client's personal-data document, or an attachment of a supplier reached through a stock entry,
// a payable, the supplier itself, a collection or an outsourced service. Unknown kinds are
// ignored. A picture that cannot be stored is logged and skipped and the rest commits; a failing
// parameter, sequence or supplier look-up fails the whole call.
//
// The kind "LGPDFOR" (a supplier's personal-data document) is not routed: how it should be
// stored is still open with the ERP's owners, so such pictures are ignored like unknown kinds.
//
// Pictures are staged by the upload frame: the operator's photo keeps its name
// ("Foto_<operator>.jpg"), and a failed call leaves the old photo as it was. A picture whose row
// fails leaves no file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "entities/ut_fotos.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "server/uploads/erp_folders.h"
#include "server/uploads/upload_frame.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using entities::TFotos;
using entities::TListaFotos;

const uploads::Upload<TListaFotos> kFotos{
    .method = "SincronizarFotos",
    .opening = "Criando variáveis para receber logísticas...",
    .missing = "Lista Fotos não associada!",
};

enum class Rota { kOperador, kProduto, kLgpdCliente, kFornecedor };

// One kind of scanned key: where its picture goes and what PInsereAnexo records.
struct TipoScanner {
  std::string_view kind;  // the first seven characters of the key
  Rota rota;
  std::string_view infixo;  // supplier kinds: "<seq>_<infixo>_<code>.jpg"
  std::string_view tipo;    // TIPO of the row / vTipoCadastro
  std::string_view descricao;
};

constexpr TipoScanner kTipos[] = {
    {"OPERADO", Rota::kOperador, "", "O", "Operador"},
    {"PRODUTO", Rota::kProduto, "", "PR", "Produto"},
    {"LGPDCLI", Rota::kLgpdCliente, "", "LC", "LGPD - Cliente"},
    {"ENTRADA", Rota::kFornecedor, "ENTRADA", "E", "Entrada"},
    {"COPAGAR", Rota::kFornecedor, "PAGAR", "P", "C. Pagar"},
    {"FORNECE", Rota::kFornecedor, "FORNECEDOR", "F", "Fornecedor"},
    {"COLETA_", Rota::kFornecedor, "FORNECEDOR", "C", "Coleta"},
    {"SERVTER", Rota::kFornecedor, "SERVTER", "ST", "Serviço de terceiro"},
};

const TipoScanner* FindTipo(std::string_view kind) {
  for (const TipoScanner& t : kTipos) {
    if (t.kind == kind) return &t;
  }
  return nullptr;
}

// A service key "<service>;<supplier>": the text before the first ";" and the text after it.
std::string_view Servico(std::string_view code) { return code.substr(0, code.find(';')); }
std::string_view FornecedorDoServico(std::string_view code) {
  const size_t at = code.find(';');
  return at == std::string_view::npos ? std::string_view() : code.substr(at + 1);
}

// The supplier a supplier-kind key reaches, empty when none.
std::string RetornaCodigoFornecedor(db::Connection& connection, std::string_view kind,
                                    std::string_view code) {
  std::string sql;
  if (kind == "ENTRADA") {
    sql = "SELECT CD_FORNECEDOR FROM ENTRADA_ESTOQUE WHERE NR_ENTRADA = " + q(code);
  } else if (kind == "COPAGAR") {
    sql = "SELECT CD_FORNECEDOR FROM CONTAS_PAGAR WHERE NR_CONTA = " + q(code);
  } else if (kind == "FORNECE") {
    sql = "SELECT CD_FORNECEDOR FROM FORNECEDOR WHERE CD_FORNECEDOR = " + q(code);
  } else if (kind == "SERVTER") {
    sql =
        "SELECT CD_FORNECEDOR FROM SERVICO_TERCEIRO ST JOIN FORNECEDOR_SERV_TERCEIRO F ON "
        "ST.CD_SERVICO_TER = F.CD_SERVICO_TER WHERE ST.CD_SERVICO_TER = " +
        q(Servico(code)) + " AND F.CD_FORNECEDOR = " + q(FornecedorDoServico(code)) +
        " AND ROWNUM = 1";
  } else {
    sql =
        "SELECT FCC.CD_FORNECEDOR FROM COLETA C LEFT JOIN FORNECEDOR_COLETA FCC ON FCC.CD_COLETA "
        "= C.CD_COLETA LEFT JOIN FORNECEDOR FORN ON FCC.CD_FORNECEDOR = FORN.CD_FORNECEDOR WHERE "
        "C.CD_COLETA = " +
        q(code);
  }
  const db::ResultSet rows = connection.Query(sql);
  return rows.Empty() ? std::string() : rows.Text(0, "CD_FORNECEDOR");
}

// One picture on its way: where it goes and what its row holds.
struct Anexo {
  const TipoScanner* tipo = nullptr;
  std::string code;
  std::string pasta;    // the folder as the ERP keeps it
  std::string arquivo;  // the file name
  std::string seq;
  std::string fornecedor;
};

std::string StatementOf(const Anexo& anexo, const TFotos& foto, const std::string& caminho) {
  switch (anexo.tipo->rota) {
    case Rota::kOperador:
      return "UPDATE OPERADOR SET FOTO = " + q(anexo.arquivo) +
             " WHERE CD_OPERADOR = " + q(foto.FCd_Operador);
    case Rota::kProduto:
      return "INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM) VALUES (" + q(anexo.seq) +
             ", " + q(anexo.code) + ", " + q(caminho) + ")";
    case Rota::kLgpdCliente:
      return "INSERT INTO DADOS_CADASTRAIS_CLIENTE (NREG, CD_CLIENTE, CAMINHO) VALUES (" +
             q(anexo.seq) + ", " + q(anexo.code) + ", " + q(caminho) + ")";
    case Rota::kFornecedor:
      break;
  }
  const std::string chave(anexo.tipo->kind == "SERVTER" ? Servico(anexo.code)
                                                        : std::string_view(anexo.code));
  const std::string& nome = foto.FNome_Arquivo.empty() ? anexo.arquivo : foto.FNome_Arquivo;
  return "INSERT INTO DADOS_CADASTRAIS_FORNECEDOR (CD_DADOS_CADASTRAIS_FORNECEDOR, "
         "CD_FORNECEDOR, TIPO, CHAVE, CAMINHO, TIPO_CADASTRO, DT_CADASTRO, CD_OPERADOR, "
         "NOME_ANEXO) VALUES (" +
         q(anexo.seq) + ", " + q(anexo.fornecedor) + ", " + q(anexo.tipo->tipo) + ", " + q(chave) +
         ", " + q(caminho) + ", 'A', SYSDATE, " + q(foto.FCd_Operador) + ", " + q(nome) + ")";
}

// The row that refers to the picture's file once the call commits.
uploads::RowProbe ProbeOf(const Anexo& anexo, const std::string& caminho) {
  switch (anexo.tipo->rota) {
    case Rota::kOperador:
      return {"OPERADOR", "FOTO", anexo.arquivo};
    case Rota::kProduto:
      return {"IMAGEM_PRODUTO", "CD_IMAGEM", caminho};
    case Rota::kLgpdCliente:
      return {"DADOS_CADASTRAIS_CLIENTE", "CAMINHO", caminho};
    case Rota::kFornecedor:
      break;
  }
  return {"DADOS_CADASTRAIS_FORNECEDOR", "CAMINHO", caminho};
}

// What one call works with.
class Fotos {
 public:
  Fotos(TServerMethods1& module, uploads::RecordedFiles& files)
      : module_(module),
        connection_(*module.FDConnection),
        files_(files),
        exe_folder_(module.DmDados.RetornaCaminhoEXE()) {}

  // Stores one picture; unknown kinds and supplier keys that reach no supplier are skipped.
  void Store(const TFotos& foto) {
    const std::string_view scanner = foto.FScanner;
    Anexo anexo;
    anexo.tipo = FindTipo(scanner.substr(0, 7));
    if (anexo.tipo == nullptr) return;
    anexo.code = scanner.size() > 7 ? std::string(scanner.substr(7)) : std::string();
    const TipoScanner& tipo = *anexo.tipo;
    switch (tipo.rota) {
      case Rota::kOperador:
        anexo.pasta = module_.Checa_Parametro("CAMINHO_FOTO_OPERADOR");
        anexo.arquivo = "Foto_" + foto.FCd_Operador + ".jpg";
        break;
      case Rota::kProduto:
        anexo.pasta = module_.Checa_Parametro("CAMINHO_IMAGEM_PRODUTO");
        anexo.seq = module_.ProximoCodigo("SEQ_DADOS_CAD_FORNECEDOR");
        anexo.arquivo = anexo.seq + "_Produto_" + anexo.code + ".jpg";
        break;
      case Rota::kLgpdCliente: {
        const std::string documento = module_.Checa_Parametro("CODIGO_DOCUMENTO_LGPD");
        const db::ResultSet rotulo = connection_.Query(
            "SELECT NREG||' - '||DS_DOCUMENTO DOCUMENTO FROM DOCUMENTO_CADASTRO_CLIENTE WHERE "
            "NREG = :COD",
            {{"COD", db::Value(documento)}});
        anexo.pasta = uploads::InFolder(
            uploads::InFolder(module_.Checa_Parametro("CAMINHO_DADOS_CLIENTE"), anexo.code),
            rotulo.Empty() ? std::string() : rotulo.Text(0, "DOCUMENTO"));
        anexo.seq = module_.ProximoCodigo("SEQ_DADOS_CADASTRAIS_CLIENTE");
        anexo.arquivo = "LGPD_" + anexo.code + "_" + anexo.seq + ".jpg";
        break;
      }
      case Rota::kFornecedor: {
        anexo.fornecedor = RetornaCodigoFornecedor(connection_, tipo.kind, anexo.code);
        if (anexo.fornecedor.empty()) return;
        const std::string dados = module_.Checa_Parametro("CAMINHO_DADOS_CLIENTE");
        uploads::CreateFolder(dados, exe_folder_);
        anexo.pasta = uploads::InFolder(uploads::InFolder(dados, "Fornecedor"), anexo.fornecedor);
        anexo.seq = module_.ProximoCodigo("SEQ_DADOS_CAD_FORNECEDOR");
        std::string code = anexo.code;
        for (char& c : code) {
          if (c == ';') c = '_';
        }
        anexo.arquivo = anexo.seq + "_" + std::string(tipo.infixo) + "_" + code + ".jpg";
        break;
      }
    }
    PInsereAnexo(anexo, foto);
  }

 private:
  // Writes the picture, then its row. A refused device value or a failure to write either is
  // this picture's alone: logged, and the call goes on with the next picture.
  void PInsereAnexo(const Anexo& anexo, const TFotos& foto) {
    const TipoScanner& tipo = *anexo.tipo;
    const bool operador = tipo.rota == Rota::kOperador;
    const std::string caminho = uploads::InFolder(anexo.pasta, anexo.arquivo);
    const std::string line =
        std::string(tipo.descricao) + " - " + anexo.code + " |Foto: " + caminho;
    auto fail = [&](const std::exception& e) {
      module_.P_Gera_Log("ERRO - Tipo: " + line + " |Erro: " + e.what());
    };
    try {
      // The device's value that names the file (and the client's folder) is checked before any
      // folder is made; the operator's key carries no code the file uses.
      if (operador) {
        uploads::CheckNamePart(foto.FCd_Operador, "Operador");
      } else {
        uploads::CheckPathPart(anexo.code, "Código");
      }
    } catch (const std::exception& e) {
      fail(e);
      return;
    }
    uploads::CreateFolder(anexo.pasta, exe_folder_);
    const fs::path local = LocalPath(caminho, exe_folder_);
    fs::path staged;
    try {
      staged = files_.Stage(local, ProbeOf(anexo, caminho));
      uploads::WriteFile(staged, DecodeFile(foto.FFoto));
      connection_.Execute(StatementOf(anexo, foto, caminho));
      module_.P_Gera_Log("Gravando Tipo: " + line);
    } catch (const std::exception& e) {
      files_.Discard(staged);  // an old operator photo stays as it was
      fail(e);
    }
  }

  TServerMethods1& module_;
  db::Connection& connection_;
  uploads::RecordedFiles& files_;
  const std::string exe_folder_;
};

}  // namespace

namespace {

// True when the list was written and committed; false for no list or a failure (rolled back,
// the call's files deleted). A picture it cannot store is skipped (and logged) and the others
// are committed.
bool SincronizarFotos(TServerMethods1& module, const boost::json::value& JSONFotos) {
  return uploads::RunUpload(module, kFotos, JSONFotos,
                            [&](const TListaFotos& lista, uploads::RecordedFiles& files) {
                              Fotos fotos(module, files);
                              for (const TFotos& foto : lista.FListaFotos) fotos.Store(foto);
                              return uploads::UploadEnd::Commit();
                            });
}

}  // namespace

namespace uploads {

Entries FotosUploads() {
  Entries entries;
  entries.emplace_back("SincronizarFotos", &SincronizarFotos);
  return entries;
}

}  // namespace uploads

}  // namespace server
