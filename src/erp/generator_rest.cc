/*
 * Fills the restaurant of a generated ERP. It adds tables, then a menu of products, each with
 * stock in warehouse 4, a JPEG written under folder with its picture row, a few complements and
 * sometimes two weekday offers. Last come tabs with their bar-code closings and postings of menu
 * items. Every insert goes through Rows, which batches the work in transactions. Keys start at
 * kFirstKey and follow the loop indexes, so the same sizes always give the same rows.
 */
#include "erp/generator_rest.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "erp/demo/pictures.h"

namespace erp {
namespace {

namespace fs = std::filesystem;

// Generated keys start far above the demo company's rows and the sequences' first values
// (1,000,000), so postings made later by the server never meet them.
constexpr int64_t kFirstKey = 2'000'000'000;
constexpr int64_t kMenuGroups[] = {5, 6};  // Bebidas, Pratos
// Dish names repeat with a round number after them: i = 13 picks kDishes[1] and round 13 / 12 + 1
// = 2, giving "Moqueca 2".
constexpr const char* kDishes[] = {"Filé à parmegiana", "Moqueca",        "Escondidinho",
                                   "Baião de dois",     "Galinhada",      "Bobó de camarão",
                                   "Risoto de funghi",  "Salada da casa", "Caldo verde",
                                   "Suco de caju",      "Limonada suíça", "Pastel de feira"};
constexpr const char* kExtras[] = {"Arroz", "Farofa", "Vinagrete", "Queijo extra", "Bacon"};

// Batches inserts in transactions. The constructor begins one, every 20000th Insert commits and
// begins the next, and Finish commits the rest and answers the count. If the object is destroyed
// while a transaction is still open, for example on an exception, only the rows since the last
// commit are rolled back.
class Rows {
 public:
  explicit Rows(db::Connection& connection) : connection_(connection) { connection_.Begin(); }
  ~Rows() {
    if (connection_.InTransaction()) connection_.Rollback();
  }
  void Insert(const std::string& sql, const db::Binds& binds) {
    connection_.Execute(sql, binds);
    if (++count_ % 20000 == 0) {
      connection_.Commit();
      connection_.Begin();
    }
  }
  int64_t Finish() {
    connection_.Commit();
    return count_;
  }

 private:
  db::Connection& connection_;
  int64_t count_ = 0;
};

db::Value Int(int64_t value) { return db::Value(value); }
db::Value Str(std::string value) { return db::Value(std::move(value)); }

}  // namespace

int64_t GenerateRestaurant(db::Connection& connection, const GeneratorSizes& sizes,
                           const fs::path& folder) {
  // Each size is at least one; menu >= 1 also keeps the "% menu" in the postings below from
  // dividing by zero.
  const int64_t tables = std::max<int64_t>(1, sizes.restaurant_tables);
  const int64_t menu = std::max<int64_t>(1, sizes.restaurant_menu);
  const int64_t tabs = std::max<int64_t>(1, sizes.restaurant_tabs);
  const fs::path pictures = folder / "Imagens" / "Cardapio";
  fs::create_directories(pictures);
  Rows rows(connection);

  for (int64_t i = 0; i < tables; ++i) {
    // Tables are numbered 1000 + i, and every twentieth one (i % 20 == 19) is inactive.
    rows.Insert(
        "INSERT INTO LOCAL_REST (CD_LOCAL_REST, NR_LOCAL_REST, DESCRICAO, ATIVO, AO_BLOQUEADA) "
        "VALUES (:C, :N, :D, :A, 'N')",
        {{"C", Int(kFirstKey + i)},
         {"N", Int(1000 + i)},
         {"D", Str("Mesa " + std::to_string(1000 + i))},
         {"A", Str(i % 20 == 19 ? "N" : "S")}});
  }

  // The menu: every dish in the waiter's main warehouse, with a picture, some complements, and
  // one in seven offered on two weekdays.
  for (int64_t i = 0; i < menu; ++i) {
    const std::string code = "R" + std::to_string(100000 + i);
    const std::string name = std::string(kDishes[i % std::size(kDishes)]) + " " +
                             std::to_string(i / static_cast<int64_t>(std::size(kDishes)) + 1);
    // Price cycles from 12 to 91 and cost from 4 to 33; groups alternate, even i in group 5 and
    // odd i in group 6.
    rows.Insert(
        "INSERT INTO PRODUTO (CD_PRODUTO, CD_PRODUTO_ORIGINAL, NO_PRODUTO, VL_VENDA, VL_CUSTO, "
        "CD_GRUPO, ATIVO, AO_ENVIA_MOBILE, UNIDADE_ESTOQUE) VALUES (:P, :P, :N, :V, :C, :G, 'S', "
        "'S', 'UN')",
        {{"P", Str(code)},
         {"N", Str(name)},
         {"V", db::Value(12.0 + static_cast<double>(i % 80))},
         {"C", db::Value(4.0 + static_cast<double>(i % 30))},
         {"G", Int(kMenuGroups[i % std::size(kMenuGroups)])}});
    rows.Insert(
        "INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE) VALUES (:P, 4, :Q)",
        {{"P", Str(code)}, {"Q", Int(i % 50)}});
    const std::string file = code + ".jpg";
    std::string error;
    // A failed picture write stops generation; Rows' destructor then rolls back the uncommitted
    // batch.
    if (!demo::WriteJpeg(demo::DrawPicture(code), pictures / file, &error)) {
      throw std::runtime_error("Erro ao gravar a imagem " + file + ": " + error);
    }
    // The stored picture path is built with backslashes under folder, not from the fs::path used
    // to write the file.
    rows.Insert(
        "INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM, AO_EXCLUIDA, TAMANHO_IMG, "
        "AO_MOBILE) VALUES (:R, :P, :I, 'N', 'N', 'S')",
        {{"R", Int(kFirstKey + i)},
         {"P", Str(code)},
         {"I", Str(folder.string() + "\\Imagens\\Cardapio\\" + file)}});
    // Zero to three complements (i % 4); the key kFirstKey + i * 4 + e stays distinct because e <
    // 4.
    for (int64_t e = 0; e < i % 4; ++e) {
      rows.Insert(
          "INSERT INTO PRODUTO_COMPLEMENTO (CD_PRODUTO_COMPLEMENTO, CD_PRODUTO, DESCRICAO, VALOR) "
          "VALUES (:C, :P, :D, :V)",
          {{"C", Int(kFirstKey + i * 4 + e)},
           {"P", Str(code)},
           {"D", Str(kExtras[(i + e) % std::size(kExtras)])},
           {"V", Int(2 + e)}});
    }
    if (i % 7 == 0) {
      // Weekday 2, 3 or 4 by i % 3, plus always 6: i = 0 gets 2 and 6, and i = 7 gets 3 and 6.
      for (int64_t day : {2 + i % 3, int64_t{6}}) {
        rows.Insert("INSERT INTO PRODUTO_DIA_SEMANA (CD_PRODUTO, DIA_SEMANA) VALUES (:P, :D)",
                    {{"P", Str(code)}, {"D", Int(day)}});
      }
    }
  }

  // Tabs: all but the last twentieth closed, their bills closed by a bar code; each with one to
  // three postings of one to four dishes.
  int64_t posting = kFirstKey, item = kFirstKey;
  for (int64_t i = 0; i < tabs; ++i) {
    const int64_t tab = kFirstKey + i;
    // The last twentieth stays open, at least one tab: 100 tabs leave i 95 to 99 open, and 10 tabs
    // leave only i 9 open.
    const bool open = i >= tabs - std::max<int64_t>(1, tabs / 20);
    // Closed tabs opened 1 to 60 days ago and closed two hours later; open tabs opened today.
    const int64_t days_ago = open ? 0 : 1 + i % 60;
    const db::Binds tab_binds = {{"C", Int(tab)}, {"N", Int(10000 + i)}, {"D", Int(days_ago)}};
    rows.Insert(open ? "INSERT INTO COMANDA (CD_COMANDA, NR_COMANDA, DT_ABERTURA, AO_BLOQUEADA) "
                       "VALUES (:C, :N, SYSDATE - :D, 'N')"
                     : "INSERT INTO COMANDA (CD_COMANDA, NR_COMANDA, DT_ABERTURA, "
                       "DT_ENCERRAMENTO, AO_BLOQUEADA) VALUES (:C, :N, SYSDATE - :D, "
                       "SYSDATE - :D + 2/24, 'S')",
                tab_binds);
    if (!open) {
      // The closing's bar code "@$G" + i links to tab number 10000 + i through the item row.
      const std::string codigo = "@$G" + std::to_string(i);
      rows.Insert(
          "INSERT INTO COMESA_CODIGO_BARRA (CODIGO, DT_GERACAO, AO_MOBILE, AO_COBRA_COUVERT, "
          "AO_COBRA_TX, QTD_PESSOA) VALUES (:C, SYSDATE - :D, 'S', 'N', 'S', :Q)",
          {{"C", Str(codigo)}, {"D", Int(days_ago)}, {"Q", Int(1 + i % 6)}});
      rows.Insert("INSERT INTO COMESA_CODIGO_BARRA_ITEM (CODIGO, COMESA) VALUES (:C, :N)",
                  {{"C", Str(codigo)}, {"N", Int(10000 + i)}});
    }
    // One to three postings per tab (i % 3 + 1). The posting and item counters run on across all
    // tabs, so their keys never repeat.
    for (int64_t p = 0; p <= i % 3; ++p, ++posting) {
      rows.Insert(
          "INSERT INTO LANCAMENTO_REST (CD_LANCAMENTO_REST, CD_CLIENTE, CD_COMANDA, "
          "DT_LANCAMENTO) VALUES (:L, 1, :C, SYSDATE - :D)",
          {{"L", Int(posting)}, {"C", Int(tab)}, {"D", Int(days_ago)}});
      // One to four items per posting ((i + p) % 4 + 1); the product cycles through the menu, e.g.
      // i = 2, k = 1 gives R100007 when menu >= 8.
      for (int64_t k = 0; k <= (i + p) % 4; ++k, ++item) {
        rows.Insert(
            "INSERT INTO ITENS_LANCAMENTO_REST (CD_ITENS_LANCAMENTO_REST, CD_LANCAMENTO_REST, "
            "CD_PRODUTO, QUANTIDADE, CD_OPERADOR, AO_CORTESIA) VALUES (:I, :L, :P, :Q, 4, 'N')",
            {{"I", Int(item)},
             {"L", Int(posting)},
             {"P", Str("R" + std::to_string(100000 + (i * 3 + k) % menu))},
             {"Q", Int(1 + k % 2)}});
      }
    }
  }
  // Commits the last batch; the count covers every insert made through Rows.
  return rows.Finish();
}

}  // namespace erp
