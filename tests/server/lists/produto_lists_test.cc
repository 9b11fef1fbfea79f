// The sales catalogue lists against the embedded demo ERP, over HTTP and by direct call.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/input_error.h"
#include "entities/ut_escalonado.h"
#include "entities/ut_imagem_produto.h"
#include "entities/ut_produto.h"
#include "entities/ut_tabela_preco.h"
#include "lists_fixture.h"
#include "media/base64.h"
#include "media/image_codec.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/lists/produto_statements.h"
#include "server/server_methods.h"

namespace server {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// Keeps one TServerMethods1 per test in module_. A test that swaps the database resets it first
// and then calls NewModule again, so that the new module reads the changed copy.
class ProdutoListsTest : public lists::testing::ListsErpTest {
 protected:
  void SetUp() override {
    ListsErpTest::SetUp();
    module_ = NewModule();
  }
  void TearDown() override {
    // The module is released before the base teardown, the reverse of SetUp, so it never outlives
    // what the base fixture set up.
    module_.reset();
    ListsErpTest::TearDown();
  }

  // The "result" of GET <method>/<args...> (or the whole reply when it is an error).
  json::value Call(const std::string& method, const std::vector<std::string>& args) {
    // A fresh server is started on a port the system picks (port 0) for every call and stopped
    // before the body is parsed, so calls never share server state. The dispatcher is built from
    // dados_, not from module_.
    remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
    server.Start("127.0.0.1", 0, 0);
    std::string target = "/datasnap/rest/TServerMethods1/" + method;
    // Arguments become unescaped path segments, and an empty one gives an empty segment: {"", "1"}
    // yields .../GetJSONListaProduto//1.
    for (const auto& arg : args) target += "/" + arg;
    remote::HttpClient client("127.0.0.1", server.http_port());
    std::string body = client.Send("GET", target).body;
    server.Stop();
    json::value reply = json::parse(body);
    // A reply with no "result" (an error object) is handed back whole so callers can read its
    // "error". Otherwise the method's return value is the first element of the result array, and
    // it may be JSON null.
    if (!reply.as_object().contains("result")) return reply;
    return reply.at("result").at(0);
  }

  // The records of an envelope (its one list field), each as its "fields" object.
  static std::vector<json::object> Records(const json::value& envelope) {
    std::vector<json::object> out;
    // A null envelope, where the method returned nothing, gives no records.
    if (envelope.is_null()) return out;
    const json::object& fields = envelope.at("fields").as_object();
    // Takes the first member of "fields" as the list, so this expects an envelope with a single
    // field.
    const json::value& list = fields.begin()->value();
    if (list.is_null()) return out;
    for (const auto& record : list.as_array()) out.push_back(record.at("fields").as_object());
    return out;
  }

  // at() and as_string() throw when the field is absent or is not a string, which fails the test
  // instead of comparing garbage.
  static std::string Text(const json::object& record, std::string_view field) {
    return std::string(record.at(field).as_string());
  }

  std::unique_ptr<TServerMethods1> module_;
};

// Every standard-signature list: the count matches the rows of "all", windows 1-2 and 3-N
// together equal all rows, a window past the end and an inverted window are null.
TEST_F(ProdutoListsTest, CountsAndWindowsOverHttp) {
  struct Case {
    std::string method;
    std::string operador;
    std::string key_field;
  };
  const Case cases[] = {
      {"GetJSONListaProduto", "1", "FCd_Produto"},
      {"GetJSONListaGrupo_Produto", "1", "FCd_Grupo"},
      {"GetJSONListaEstoque", "1", "FCd_Produto"},
      {"GetJSONListaCodigo_Barra", "1", "FCodigo_Barra"},
      {"GetJSONListaEscalonado", "1", "FCd_Produto"},
      {"GetJSONListaContratoProduto", "1", "FNreg"},
      {"GetJSONListaTabela_Preco", "1", "FCd_Tabela"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // This first call only guards against an error reply, so a failure prints the server's message
    // rather than a JSON access exception from Records.
    const json::value counted = Call(c.method, {"01-01-2026", c.operador, "T", "0", "0"});
    ASSERT_FALSE(counted.is_object() && counted.as_object().contains("error"))
        << json::serialize(counted);
    // Mode "T" with window 0,0 must give a single record whose FQtd_Registro holds the row count.
    const auto count = Records(Call(c.method, {"01-01-2026", c.operador, "T", "0", "0"}));
    ASSERT_EQ(count.size(), 1u);
    const int total = std::stoi(Text(count[0], "FQtd_Registro"));
    // Lowercase "t" with window 5,1 must return every row. So the mode letter is case-sensitive,
    // and only "I" applies a window.
    const auto all = Records(Call(c.method, {"01-01-2026", c.operador, "t", "5", "1"}));
    ASSERT_EQ(static_cast<int>(all.size()), total);
    ASSERT_GE(total, 2) << "the demo ERP should give this list at least two rows";
    // Windows are 1-based and inclusive, and the end is clipped. With total 7, window 1-2 gives
    // rows 1 and 2, and window 3-12 gives rows 3 to 7.
    auto first = Records(Call(c.method, {"", c.operador, "I", "1", "2"}));
    auto rest = Records(Call(c.method, {"", c.operador, "I", "3", std::to_string(total + 5)}));
    first.insert(first.end(), rest.begin(), rest.end());
    ASSERT_EQ(first.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      // Compared by position, so windowed calls must keep the same order as the full list.
      EXPECT_EQ(Text(first[i], c.key_field), Text(all[i], c.key_field)) << i;
    }
    // A start past the last row gives null, and so does an end before the start.
    EXPECT_TRUE(Call(c.method, {"", c.operador, "I", std::to_string(total + 1), "999"}).is_null());
    EXPECT_TRUE(Call(c.method, {"", c.operador, "I", "1", "0"}).is_null());
  }
}

// In the plain list the price fields match, stock is never empty or negative, and the image and
// count fields stay empty. The log must hold a line per product and end with the finish message
// and a 30-dash separator.
TEST_F(ProdutoListsTest, ProductsCarryPriceTwiceAndNeverNegativeStock) {
  auto list = server::Call<std::unique_ptr<entities::TListaProduto>>(*module_, "GetListaProduto",
                                                                     "", "1", "", 0, 0);
  ASSERT_TRUE(list);
  for (const auto& p : list->FListaProduto) {
    EXPECT_EQ(p.FValor, p.FMenorValor) << p.FCd_Produto;
    // Stock arrives as text, so a negative quantity shows as a leading minus.
    EXPECT_FALSE(p.FQtd_Estoque.empty() || p.FQtd_Estoque[0] == '-') << p.FCd_Produto;
    EXPECT_TRUE(p.FImagem.empty());
    EXPECT_TRUE(p.FQtd_Registro.empty());
  }
  auto lines = ModuleLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Produto - Processo Finalizado.");
  EXPECT_EQ(lines.back(), "------------------------------");
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("Obtendo Produto: ", 0) == 0; }),
            lines.end());
}

TEST_F(ProdutoListsTest, TierRangesEndAt999999) {
  auto list = server::Call<std::unique_ptr<entities::TListaEscalonado>>(
      *module_, "GetListaEscalonado", "", "1", "x", 0, 0);
  ASSERT_TRUE(list);
  const entities::TEscalonado* tiers = nullptr;
  for (const auto& e : list->FListaEscalonado) {
    // If the product appeared twice, its last record would be the one checked.
    if (e.FCd_Produto == "1005") tiers = &e;
  }
  ASSERT_NE(tiers, nullptr);
  ASSERT_EQ(tiers->FEscalonadoItens.size(), 3u);
  // The last tier's upper bound is the literal 999999 rather than empty.
  const std::pair<std::string, std::string> ranges[] = {{"1", "9"}, {"10", "49"}, {"50", "999999"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tiers->FEscalonadoItens[i].FQtd_Minima, ranges[i].first);
    EXPECT_EQ(tiers->FEscalonadoItens[i].FQtd_Maxima, ranges[i].second);
    EXPECT_FALSE(tiers->FEscalonadoItens[i].FValor.empty());
    // Tier items carry no nested tiers of their own.
    EXPECT_TRUE(tiers->FEscalonadoItens[i].FEscalonadoItens.empty());
  }
}

TEST_F(ProdutoListsTest, PriceTablesFollowTheParameterAndValidity) {
  auto all = server::Call<std::unique_ptr<entities::TListaTabela_Preco>>(
      *module_, "GetListaTabela_Preco", "13/12/2026", "1", "", 0, 0);
  ASSERT_TRUE(all);
  // The date 13/12/2026 is also the one the initialisation log line must quote.
  for (const auto& t : all->FListaTabela_Preco) EXPECT_NE(t.FCd_Tabela, "4");  // expired
  const auto lines = ModuleLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Inicializando tabela preço - Data: 13/12/2026"),
            lines.end());

  // The module is dropped before the database copy changes and rebuilt after it, so the new module
  // reads AO_UTILIZA_TABELA_PRECO = 'N'.
  module_.reset();
  UseChangedCopy({"UPDATE PARAMETRO SET VALOR = 'N' WHERE CHAVE = 'AO_UTILIZA_TABELA_PRECO'"});
  module_ = NewModule();
  auto count = server::Call<std::unique_ptr<entities::TListaTabela_Preco>>(
      *module_, "GetListaTabela_Preco", "", "1", "T", 0, 0);
  auto none = server::Call<std::unique_ptr<entities::TListaTabela_Preco>>(
      *module_, "GetListaTabela_Preco", "", "1", "", 0, 0);
  ASSERT_TRUE(count);
  // With the parameter off, count mode still returns one record, holding "0", while the plain list
  // is null.
  EXPECT_EQ(count->FListaTabela_Preco.at(0).FQtd_Registro, "0");
  EXPECT_FALSE(none);
}

TEST_F(ProdutoListsTest, PriceTablesRefuseAnOperatorWithoutApprovalLevel) {
  // No such operator: no level to place bare; a clear error, not a broken statement.
  const json::value reply = Call("GetJSONListaTabela_Preco", {"", "987654", "T", "0", "0"});
  ASSERT_TRUE(reply.is_object());
  ASSERT_TRUE(reply.as_object().contains("error"));
  EXPECT_NE(std::string(reply.at("error").as_string()).find("Nível de aprovação"),
            std::string::npos);
}

// Integers, reals and numeric text come back as a bare number. A null or any text that is not a
// plain number throws db::Error, an injected clause included.
TEST(NivelAprovacaoTest, BareNumberWithPoint) {
  EXPECT_EQ(lists::NivelAprovacaoBare(db::Value(int64_t{5}), "1"), "5");
  EXPECT_EQ(lists::NivelAprovacaoBare(db::Value(2.5), "1"), "2.5");
  EXPECT_EQ(lists::NivelAprovacaoBare(db::Value(std::string("7")), "1"), "7");
  EXPECT_THROW(lists::NivelAprovacaoBare(db::Value(), "1"), db::Error);
  EXPECT_THROW(lists::NivelAprovacaoBare(db::Value(std::string("1 OR 1=1")), "1"), db::Error);
}

// Picture list: copies in the operator's folder, quality-30 JPEG and unchanged PNG as Base64,
// a corrupt file logged and sent empty, a missing file sent empty silently.
TEST_F(ProdutoListsTest, PicturesAreCopiedCompressedAndGuarded) {
  const fs::path pasta = folder_ / "Imagem_Mobile" / "1";
  fs::create_directories(pasta);
  // A stale file in operator 1's picture folder shows that even the count call clears the folder.
  std::ofstream(pasta / "velha.jpg") << "copia de outra chamada";

  // Break one picture and remove another (restored at the end).
  auto connection = module_->FDConnection.get();
  // Ordering by NREG keeps the picks stable: row 0 is corrupted and row 2 is moved away.
  db::ResultSet rows = connection->Query(
      "SELECT CD_PRODUTO, CD_IMAGEM FROM IMAGEM_PRODUTO WHERE AO_EXCLUIDA = 'N' ORDER BY NREG");
  ASSERT_GE(rows.RowCount(), 3u);
  const std::string corrupt_path = rows.Text(0, "CD_IMAGEM");  // 1001.jpg
  const fs::path corrupt = LocalPath(corrupt_path, dados_->RetornaCaminhoEXE());
  std::string saved;
  ASSERT_TRUE(media::ReadFileBytes(corrupt, saved).ok());
  ASSERT_TRUE(media::WriteFileBytes(corrupt, "nao e jpeg").ok());
  // LocalPath turns the stored, possibly Windows-style path into a local one, relative to the
  // executable's folder (see CaminhoLocalTest).
  const fs::path missing = LocalPath(rows.Text(2, "CD_IMAGEM"), dados_->RetornaCaminhoEXE());
  const fs::path moved = missing.string() + ".fora";
  // Renamed rather than deleted so it can be put back after the call.
  fs::rename(missing, moved);

  auto count = server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
      *module_, "GetListaImagem_Produto", "1", "T", 0, 0);
  ASSERT_TRUE(count);
  EXPECT_FALSE(fs::exists(pasta / "velha.jpg"));  // the count call empties the folder too
  EXPECT_TRUE(fs::is_directory(pasta));
  const int total = std::stoi(count->FListaImagem_Produto.at(0).FQtd_Imagem);

  auto list = server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
      *module_, "GetListaImagem_Produto", "1", "I", 1, 100);
  // Both files are restored before the next assertion, so a failing ASSERT cannot leave the shared
  // pictures damaged.
  ASSERT_TRUE(media::WriteFileBytes(corrupt, saved).ok());
  fs::rename(moved, missing);
  ASSERT_TRUE(list);
  // Window 1-100 must cover every picture, and the count taken above proves it.
  ASSERT_EQ(static_cast<int>(list->FListaImagem_Produto.size()), total);

  int jpeg = 0, png = 0, empty = 0;
  for (size_t i = 0; i < list->FListaImagem_Produto.size(); ++i) {
    const auto& record = list->FListaImagem_Produto[i];
    // FLinha is each record's 1-based position in the reply.
    EXPECT_EQ(record.FLinha, std::to_string(i + 1));
    if (record.FImagem.empty()) {
      ++empty;
      continue;
    }
    auto bytes = media::DecodeBase64(record.FImagem);
    ASSERT_TRUE(bytes) << record.FCd_Produto;
    // A PNG signature means the file was sent unchanged and must still be a valid PNG. Anything
    // else is taken as JPEG and must decode, which recompressing at quality 30 checks.
    if (bytes->compare(0, 4, "\x89PNG") == 0) {
      ++png;
      EXPECT_TRUE(media::CheckPng(*bytes).ok());
    } else {
      ++jpeg;
      std::string again;
      EXPECT_TRUE(media::RecompressJpeg(*bytes, 30, again).ok()) << record.FCd_Produto;
    }
  }
  // Exactly the corrupt and the missing picture are sent empty.
  EXPECT_EQ(empty, 2);
  EXPECT_GT(jpeg, 0);
  EXPECT_GT(png, 0);

  const auto lines = ModuleLines();
  int errors = 0;
  for (const auto& line : lines) {
    // Only the corrupt file may log an error, with its stored path; the missing one stays silent.
    if (line.rfind("Erro na imagem: ", 0) == 0) {
      ++errors;
      EXPECT_EQ(line.rfind("Erro na imagem: " + corrupt_path + " - ", 0), 0u) << line;
    }
  }
  EXPECT_EQ(errors, 1);
  // The progress line carries the 1-based row number, the stored picture path and the product.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "1 - Obtendo imagem: " + rows.Text(0, "CD_IMAGEM") +
                          " do produto: " + rows.Text(0, "CD_PRODUTO")),
            lines.end());
}

// Every per-picture failure stays with its row: a path naming a folder, a JPEG cut short (not
// padded and sent) and a few hundred bytes whose header claims 16000x16000 pixels (refused
// before decoding) each leave an empty picture and their error line; the list goes on.
TEST_F(ProdutoListsTest, BrokenPicturesFailAloneAndEarly) {
  // Three .jpg pictures are each broken a different way: replaced by a folder, truncated, and
  // given an oversized header.
  db::ResultSet rows = module_->FDConnection->Query(
      "SELECT CD_IMAGEM FROM IMAGEM_PRODUTO WHERE AO_EXCLUIDA = 'N' AND CD_IMAGEM LIKE '%.jpg' "
      "ORDER BY NREG");
  ASSERT_GE(rows.RowCount(), 3u);
  std::vector<std::string> stored;
  std::vector<fs::path> files;
  std::vector<std::string> saved(3);
  for (size_t i = 0; i < 3; ++i) {
    stored.push_back(rows.Text(i, "CD_IMAGEM"));
    files.push_back(LocalPath(stored[i], dados_->RetornaCaminhoEXE()));
    ASSERT_TRUE(media::ReadFileBytes(files[i], saved[i]).ok());
  }
  fs::remove(files[0]);
  // A folder with the file's own name makes opening it fail.
  fs::create_directory(files[0]);
  // Keeps the first two thirds, e.g. 3000 bytes becomes 2000, so the JPEG data ends before its end
  // marker.
  ASSERT_TRUE(media::WriteFileBytes(files[1], saved[1].substr(0, saved[1].size() * 2 / 3)).ok());
  std::string giant = saved[2];
  const size_t sof = giant.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // The offset skips the SOF0 marker (2 bytes), the segment length (2) and the precision (1),
  // which lands on the height and then the width.
  giant.replace(sof + 5, 4, "\x3E\x80\x3E\x80");  // height and width 16000
  ASSERT_TRUE(
      media::WriteFileBytes(files[2], giant.substr(0, std::min<size_t>(giant.size(), 673))).ok());

  auto list = server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
      *module_, "GetListaImagem_Produto", "1", "I", 1, 100);
  // The folder must go before files[0] can be written back; the other two are simply overwritten.
  fs::remove(files[0]);
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(media::WriteFileBytes(files[i], saved[i]).ok());
  ASSERT_TRUE(list);

  int empty = 0, sent = 0;
  for (const auto& record : list->FListaImagem_Produto) (record.FImagem.empty() ? empty : sent)++;
  EXPECT_EQ(empty, 3);
  EXPECT_GT(sent, 0);
  const auto lines = ModuleLines();
  // Listed in the order of files, so each stored path is matched to its own message.
  const char* expected[] = {"Não foi possível abrir o arquivo", "Premature end of JPEG file",
                            "Imagem grande demais: 16000x16000 pixels"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string prefix = "Erro na imagem: " + stored[i] + " - ";
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    ASSERT_NE(line, lines.end()) << stored[i];
    EXPECT_NE(line->find(expected[i]), std::string::npos) << *line;
  }
}

TEST_F(ProdutoListsTest, PictureFolderOnlyForPlainOperatorCodes) {
  // The operator code becomes a folder name. Empty codes, spaces, separators, parent references
  // and their URL-encoded form must all be refused with base::InputError.
  for (const std::string code : {"..", "../1", "1/..", "", "a b", "1\\..", "%2e%2e"}) {
    EXPECT_THROW(server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
                     *module_, "GetListaImagem_Produto", code, "T", 0, 0),
                 base::InputError)
        << code;
  }
  // No refused code may have created anything above the pictures folder.
  EXPECT_FALSE(fs::exists(folder_ / "Imagem_Mobile" / ".." / "x"));
}

TEST(CaminhoLocalTest, WindowsPathsMapToTheLocalFileSystem) {
  struct Case {
    const char* stored;
    const char* local;
  } cases[] = {
      {"/srv/erp\\Imagens\\Produtos\\1001.jpg", "/srv/erp/Imagens/Produtos/1001.jpg"},
      {"C:\\ERP\\Imagens\\a.png", "/ERP/Imagens/a.png"},
      {"d:/x.jpg", "/x.jpg"},
      {"Imagens\\b.jpg", "/opt/sync/Imagens/b.jpg"},
  };
  // Backslashes become slashes, and a drive letter and colon are dropped, leaving a root path. A
  // relative path is joined to the base, so "Imagens\\b.jpg" with "/opt/sync/" gives
  // "/opt/sync/Imagens/b.jpg".
  for (const Case& c : cases) {
    EXPECT_EQ(LocalPath(c.stored, "/opt/sync/").string(), c.local) << c.stored;
  }
}

}  // namespace
}  // namespace server
