// Benchmark-size ERP data on the demo company's schema. Everything derives from a fixed seed
// and the scale, so two runs at one scale hold the same rows; only dates follow the day of
// creation (documents are spread over the history period before it).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.h"
#include "erp/demo/demo_data.h"
#include "erp/demo_database.h"
#include "erp/functions/pure_functions.h"
#include "erp/generator_coleta.h"
#include "erp/generator_rest.h"
#include "erp/generator_serie.h"
#include "erp/generator_servico.h"
#include "erp/routines.h"

namespace erp {

namespace fs = std::filesystem;

namespace {

// A small deterministic generator (SplitMix64): the same numbers on every platform, unlike
// the standard distributions.
class Random {
 public:
  // The sequence depends only on the seed, so equal seeds replay equal rows.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The range width is high - low + 1, so Between(2, 4) takes Next() % 3 and adds 2, giving 2, 3
  // or 4. Callers must pass high >= low.
  int64_t Between(int64_t low, int64_t high) {  // inclusive
    return low + static_cast<int64_t>(Next() % static_cast<uint64_t>(high - low + 1));
  }
  template <size_t N>
  const char* Pick(const char* const (&names)[N]) {
    return names[Next() % N];
  }

 private:
  uint64_t state_;
};

constexpr const char* kFirstNames[] = {"Ana",     "Bruno",    "Carla",    "Daniel",  "Eduarda",
                                       "Felipe",  "Gabriela", "Henrique", "Isabela", "João",
                                       "Larissa", "Marcos",   "Natália",  "Otávio",  "Paula",
                                       "Rafael",  "Sofia",    "Thiago",   "Vanessa", "Wagner"};
constexpr const char* kLastNames[] = {
    "Silva", "Santos", "Oliveira", "Souza",   "Rodrigues", "Ferreira", "Alves",   "Pereira",
    "Lima",  "Gomes",  "Costa",    "Ribeiro", "Martins",   "Carvalho", "Almeida", "Lopes"};
constexpr const char* kStreets[] = {
    "Rua das Palmeiras",    "Av. Brasil",         "Rua São Paulo",
    "Rua Tiradentes",       "Av. Independência",  "Rua XV de Novembro",
    "Rua Sete de Setembro", "Av. Getúlio Vargas", "Rua Amazonas"};
constexpr const char* kDistricts[] = {"Centro",   "Cambuí",        "Taquaral",
                                      "Botafogo", "Guanabara",     "Castelo",
                                      "Bonfim",   "Nova Campinas", "Jardim Chapadão"};
constexpr const char* kCities[] = {"Campinas",    "Valinhos", "Vinhedo",    "Sumaré",
                                   "Hortolândia", "Paulínia", "Indaiatuba", "Americana"};
constexpr const char* kProductWords[] = {
    "Parafuso", "Porca",       "Arruela", "Broca",    "Disco",     "Lixa",        "Cabo",
    "Conector", "Interruptor", "Luva",    "Cotovelo", "Adaptador", "Abraçadeira", "Bucha",
    "Chave",    "Serra",       "Fita",    "Tinta",    "Pincel",    "Rolo"};
constexpr const char* kProductDetails[] = {"aço inox",    "zincado",      "3/8 pol.",  "1/2 pol.",
                                           "10mm",        "25mm",         "branco",    "preto",
                                           "galvanizado", "profissional", "reforçado", "com trava"};

// Runs one prepared-by-shape statement per row inside a transaction that commits in batches,
// so a large load keeps its journal small.
class Loader {
 public:
  Loader(db::Connection& connection, std::function<void(int64_t)> progress)
      : connection_(connection), progress_(std::move(progress)) {
    // Rows are loaded inside a transaction from the start. Each batch commit opens a new one at
    // once, so Insert always runs inside a transaction.
    connection_.Begin();
  }
  ~Loader() {
    // If generation throws, only the uncommitted part of the current batch is rolled back. Batches
    // committed earlier stay in the file.
    if (connection_.InTransaction()) connection_.Rollback();
  }
  void Insert(const std::string& sql, const db::Binds& binds) {
    connection_.Execute(sql, binds);
    ++rows_;
    // A commit every 20000 rows bounds the journal. The progress callback, when set, sees the
    // running row count at each commit.
    if (rows_ % 20000 == 0) {
      connection_.Commit();
      if (progress_) progress_(rows_);
      connection_.Begin();
    }
  }
  // Commits the last partial batch. Without this call the destructor would roll it back.
  void Finish() { connection_.Commit(); }
  int64_t rows() const { return rows_; }

 private:
  db::Connection& connection_;
  std::function<void(int64_t)> progress_;
  int64_t rows_ = 0;
};

// Short wrappers that keep the long bind lists readable.
db::Value Int(int64_t value) { return db::Value(value); }
db::Value Num(double value) { return db::Value(value); }
db::Value Str(std::string value) { return db::Value(std::move(value)); }

}  // namespace

GeneratorSizes GeneratorSizes::ForScale(int scale) {
  // A scale below 1 is treated as 1. Each count is its default times the scale, and the progress
  // callback is left as it is.
  if (scale < 1) scale = 1;
  GeneratorSizes sizes;
  sizes.customers *= scale;
  sizes.products *= scale;
  sizes.documents *= scale;
  sizes.quotes *= scale;
  sizes.service_orders *= scale;
  sizes.inventories *= scale;
  sizes.stock_checks *= scale;
  sizes.deliveries *= scale;
  sizes.collections *= scale;
  sizes.restaurant_tabs *= scale;
  return sizes;
}

GeneratedCounts GenerateDatabase(const fs::path& path, int scale) {
  return GenerateDatabase(path, GeneratorSizes::ForScale(scale));
}

GeneratedCounts GenerateDatabase(const fs::path& path, const GeneratorSizes& sizes) {
  EnsureRoutinesRegistered();
  const fs::path absolute = fs::absolute(path);
  fs::create_directories(absolute.parent_path());
  std::error_code ignored;
  // Removes the database and any side files left by an earlier run, so creation starts from
  // nothing. The error_code absorbs failures such as a missing file.
  for (const char* suffix : {"", ".seq", "-journal", "-wal", "-shm", ".seq-wal", ".seq-shm"}) {
    fs::remove(absolute.string() + suffix, ignored);
  }
  GeneratedCounts counts;
  // The seed mixes in the requested sizes, so different sizes draw different streams while a
  // repeated size reproduces the same rows.
  Random random(0x4F52564145525000ull ^
                static_cast<uint64_t>(sizes.customers * 31 + sizes.products * 7 + sizes.documents));
  db::CreateDatabase("sqlite:" + absolute.string());
  std::unique_ptr<db::Connection> connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + absolute.string()});
  {
    // Schema and demo scripts are committed here in their own scoped transaction, which ends
    // before the Loader's constructor begins the next one.
    db::Transaction transaction(*connection);
    CreateSchema(*connection);
    RunScript(*connection, demo::kMasterData, absolute.parent_path().string());
    RunScript(*connection, demo::kCatalogData, absolute.parent_path().string());
    transaction.Commit();
  }
  Loader loader(*connection, sizes.progress);

  // Each count is at least 1, so Between(0, count - 1) keeps high >= low and prices is never
  // empty.
  const int64_t customers = std::max<int64_t>(1, sizes.customers);
  const int64_t products = std::max<int64_t>(1, sizes.products);
  const int64_t documents = std::max<int64_t>(1, sizes.documents);
  constexpr int64_t kFirstCustomer = 100000;  // above the demo company's own codes
  constexpr int64_t kFirstProduct = 100000;

  for (int64_t i = 0; i < customers; ++i) {
    const int64_t code = kFirstCustomer + i;
    // One customer in four (a draw of 0 out of 0..3) is a company. It gets a trade name, "Ltda" as
    // surname, type 2 and category 2.
    const bool company = random.Between(0, 3) == 0;
    const std::string first = random.Pick(kFirstNames);
    const std::string last = random.Pick(kLastNames);
    loader.Insert(
        "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, APELIDO, CPF, TELEFONE, CELULAR, "
        "EMAIL, TAB_PRECO_UTIL, TP_CLIENTE) VALUES (:C, :N, :S, :A, :CPF, :T, :CEL, :E, 1, :TP)",
        {{"C", Int(code)},
         {"N", Str(company ? first + " " + last + " Comércio" : first)},
         {"S", Str(company ? "Ltda" : last)},
         {"A", Str(first + " " + last)},
         {"CPF", Str(std::to_string(10000000000LL + code * 7919 % 89999999999LL))},
         {"T", Str("(19) 3" + std::to_string(100 + code % 900) + "-" +
                   std::to_string(1000 + code % 9000))},
         {"CEL", Str("(19) 9" + std::to_string(8000 + code % 2000) + "-" +
                     std::to_string(1000 + (code * 7) % 9000))},
         {"E", Str("cliente" + std::to_string(code) + "@email.com.br")},
         {"TP", Int(company ? 2 : 1)}});
    // Each customer gets two addresses, type 2 then type 3, keyed code * 2 + kind so keys never
    // collide: 200000 and 200001 for code 100000.
    for (int kind = 0; kind < 2; ++kind) {
      loader.Insert(
          "INSERT INTO ENDERECO (NREG, CD_CLIENTE, DS_ENDERECO, NR_ENDERECO, BAIRRO, CEP, "
          "CIDADE, ESTADO, TP_ENDERECO) VALUES (:R, :C, :D, :NR, :B, :CEP, :CI, 'SP', :TP)",
          {{"R", Int(code * 2 + kind)},
           {"C", Int(code)},
           {"D", Str(random.Pick(kStreets))},
           {"NR", Str(std::to_string(random.Between(1, 3000)))},
           {"B", Str(random.Pick(kDistricts))},
           {"CEP",
            Str("13" + std::to_string(100 + code % 899) + "-" + std::to_string(100 + kind * 50))},
           {"CI", Str(random.Pick(kCities))},
           {"TP", Int(kind == 0 ? 2 : 3)}});
    }
    loader.Insert(
        "INSERT INTO CONTATO (NREG, CD_CLIENTE, NO_CONTATO, TELEFONE, EMAIL) "
        "VALUES (:R, :C, :N, :T, :E)",
        {{"R", Int(code)},
         {"C", Int(code)},
         {"N", Str(std::string(random.Pick(kFirstNames)) + " " + random.Pick(kLastNames))},
         {"T", Str("(19) 9" + std::to_string(8000 + code % 2000) + "-0000")},
         {"E", Str("contato" + std::to_string(code) + "@email.com.br")}});
    // Every customer in a salesperson's portfolio: operators 1 and 2 share them.
    loader.Insert(
        "INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CATEGORIA, CD_OPERADOR, CD_CLIENTE, AO_MOBILE) "
        "VALUES (:CAT, :OP, :C, 'S')",
        {{"CAT", Int(company ? 2 : 1)}, {"OP", Int(1 + i % 2)}, {"C", Int(code)}});
  }
  counts.customers = customers;

  // Prices are kept by product index so that document lines below reuse each product's own sale
  // price.
  std::vector<double> prices(static_cast<size_t>(products));
  for (int64_t i = 0; i < products; ++i) {
    const int64_t code = kFirstProduct + i;
    // Cost is drawn in cents from 0.50 to 500.00, and margin is a percentage from 20 to 150. A
    // cost of 10.00 with a 25% margin gives a price of 12.50.
    const double cost = static_cast<double>(random.Between(50, 50000)) / 100.0;
    const double margin = static_cast<double>(random.Between(20, 150));
    const double price = RoundAbnt(cost * (1 + margin / 100.0), 2);
    prices[static_cast<size_t>(i)] = price;
    // Groups cycle 1, 2, 3. The manufacturer follows the group as 910, 911 or 912.
    const int64_t group = 1 + i % 3;
    loader.Insert(
        "INSERT INTO PRODUTO (CD_PRODUTO, CD_PRODUTO_ORIGINAL, CODIGO_BARRA, NO_PRODUTO, VL_VENDA, "
        "VL_CUSTO, PC_MARGEM, CD_GRUPO, CD_PLANO_CONTAS_PRODUTO, ATIVO, AO_ENVIA_MOBILE, "
        "UNIDADE_ESTOQUE, PESO, CD_FABRICANTE, PC_IPI, PC_ICMS, PC_PIS, PC_COFINS) VALUES (:P, :O, "
        ":B, :N, :V, :CU, :M, :G, 1, 'S', 'S', 'UN', :PESO, :F, 5, 18, 1.65, 7.6)",
        {{"P", Str(std::to_string(code))},
         {"O", Str("GEN-" + std::to_string(code))},
         {"B", Str("789" + std::to_string(1000000000LL + code))},
         {"N", Str(std::string(random.Pick(kProductWords)) + " " + random.Pick(kProductDetails) +
                   " " + std::to_string(code))},
         {"V", Num(price)},
         {"CU", Num(cost)},
         {"M", Num(margin)},
         {"G", Int(group)},
         {"PESO", Num(static_cast<double>(random.Between(1, 5000)) / 1000.0)},
         {"F", Int(910 + group - 1)}});
    // Two stock rows per product, one for stock 1 and one for stock 2, each with 0..500 units.
    for (int64_t stock : {1, 2}) {
      loader.Insert(
          "INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE) VALUES (:P, :E, :Q)",
          {{"P", Str(std::to_string(code))},
           {"E", Int(stock)},
           {"Q", Int(random.Between(0, 500))}});
    }
    loader.Insert("INSERT INTO CODIGO_BARRA (CD_PRODUTO, CODIGO_BARRA) VALUES (:P, :B)",
                  {{"P", Str(std::to_string(code))},
                   {"B", Str("789" + std::to_string(1000000000LL + code))}});
  }
  counts.products = products;

  // History: closed counter sales and budgets spread over the last 90 days, two to four lines
  // each, totals kept consistent with the lines.
  int64_t line_key = 1000000;
  for (int64_t i = 0; i < documents; ++i) {
    // Documents alternate: even indexes are counter sales and odd indexes are budgets. Both share
    // the numbering from 1000000.
    const bool sale = i % 2 == 0;
    const int64_t number = 1000000 + i;
    const int64_t customer = kFirstCustomer + random.Between(0, customers - 1);
    const int64_t operator_code = 1 + (customer - kFirstCustomer) % 2;
    const int64_t days_ago = random.Between(0, 89);
    const int64_t lines = random.Between(2, 4);
    double total = 0;
    for (int64_t l = 0; l < lines; ++l) {
      const int64_t index = random.Between(0, products - 1);
      const double price = prices[static_cast<size_t>(index)];
      const int64_t quantity = random.Between(1, 20);
      // Each line is rounded to cents before it is summed, so the header total equals the sum of
      // the stored line values.
      const double value = RoundAbnt(price * static_cast<double>(quantity), 2);
      total += value;
      const db::Binds binds = {{"R", Int(line_key++)},
                               {"D", Int(number)},
                               {"P", Str(std::to_string(kFirstProduct + index))},
                               {"Q", Int(quantity)},
                               {"U", Num(price)},
                               {"T", Num(value)}};
      // Both line tables take the same binds. The sale insert uses :Q for both of its quantity
      // columns.
      if (sale) {
        loader.Insert(
            "INSERT INTO ITENS_VENDA_BALCAO (NREG, NR_VENDA, CD_PRODUTO, QTD_PRODUTO, QUANTIDADE, "
            "VL_UNITARIO, VL_UNITARIO_ACRESCIMO, VL_TOTAL) VALUES (:R, :D, :P, :Q, :Q, :U, :U, :T)",
            binds);
      } else {
        loader.Insert(
            "INSERT INTO PECAS_ORCAMENTO (NREG, CD_ORCAMENTO, CD_SEQUENCIA_ORC, CD_PRODUTO, "
            "QUANTIDADE, VL_UNITARIO, VL_UNITARIO_ACRESCIMO, VL_TOTAL) VALUES (:R, :D, 1, :P, :Q, "
            ":U, :U, :T)",
            binds);
      }
    }
    // The sum is rounded again to remove the binary error that builds up while adding values in
    // cents.
    total = RoundAbnt(total, 2);
    const db::Binds header = {{"D", Int(number)},         {"C", Int(customer)},
                              {"OP", Int(operator_code)}, {"DIAS", Int(days_ago)},
                              {"T", Num(total)},          {"TP", Int(1)}};
    if (sale) {
      loader.Insert(
          "INSERT INTO VENDAS_BALCAO (NR_VENDA, DATA, DT_ENCERRAMENTO, CD_CLIENTE, TP_CLIENTE, "
          "CD_OPERADOR, VL_TOTAL_LIQUIDO, VL_TOTAL_PECAS, ID, AOENCERRAMENTO, AO_CANCELADO, "
          "CD_CATEGORIA, CD_FORMA_PAGTO, CD_TIPO_PAGTO) VALUES (:D, SYSDATE - :DIAS, "
          "SYSDATE - :DIAS, :C, :TP, :OP, :T, :T, 1, 'S', 'N', 1, 1, 1)",
          header);
    } else {
      loader.Insert(
          "INSERT INTO ORCAMENTO (CD_ORCAMENTO, CD_SEQUENCIA, DT_ORCAMENTO, DT_CADASTRO, "
          "DT_ENCERRAMENTO, CD_CLIENTE, CD_OPERADOR_REALIZACAO, VL_TOTAL_LIQUIDO, VL_TOTAL_PECAS, "
          "ID, AOENCERRAMENTO, AO_CANCELADO, CD_CATEGORIA, CD_FORMA_PAGTO, CD_TIPO_PAGTO) VALUES "
          "(:D, 1, SYSDATE - :DIAS, SYSDATE - :DIAS, SYSDATE - :DIAS, :C, :OP, :T, :T, 1, 'S', "
          "'N', 1, 1, :TP)",
          header);
    }
  }
  counts.documents = documents;

  // Open quotes: not turned into budgets yet, so the history lists them without a date limit.
  for (int64_t i = 0; i < std::max<int64_t>(0, sizes.quotes); ++i) {
    const int64_t number = 1000000 + i;
    const int64_t customer = kFirstCustomer + random.Between(0, customers - 1);
    const int64_t lines = random.Between(2, 4);
    double total = 0;
    for (int64_t l = 0; l < lines; ++l) {
      const int64_t index = random.Between(0, products - 1);
      const double price = prices[static_cast<size_t>(index)];
      const int64_t quantity = random.Between(1, 20);
      const double value = RoundAbnt(price * static_cast<double>(quantity), 2);
      total += value;
      loader.Insert(
          "INSERT INTO PECAS_COTACAO (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, "
          "VL_UNITARIO, VL_UNITARIO_ACRESCIMO, VL_TOTAL) VALUES (:R, :D, :S, :P, :Q, :U, :U, :T)",
          {{"R", Int(line_key++)},
           {"D", Int(number)},
           {"S", Int(l + 1)},
           {"P", Str(std::to_string(kFirstProduct + index))},
           {"Q", Int(quantity)},
           {"U", Num(price)},
           {"T", Num(value)}});
    }
    total = RoundAbnt(total, 2);
    loader.Insert(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, CD_OPERADOR_REALIZACAO, "
        "VL_TOTAL_LIQUIDO, VL_TOTAL_PECAS, ID, AOENCERRAMENTO, AO_CANCELADO, TIPO_COLETA_REC, "
        "CD_FORMA_PAGTO, CD_TIPO_PAGTO) VALUES (:D, SYSDATE - :DIAS, :C, :OP, :T, :T, 1, 'N', "
        "'N', 'E', 1, 1)",
        {{"D", Int(number)},
         {"DIAS", Int(random.Between(0, 29))},
         {"C", Int(customer)},
         {"OP", Int(1 + (customer - kFirstCustomer) % 2)},
         {"T", Num(total)}});
  }
  counts.quotes = std::max<int64_t>(0, sizes.quotes);
  // The final batch is committed before the other generators use the same connection.
  // GenerateColetas, for one, opens its own transaction.
  loader.Finish();
  counts.rows = loader.rows();
  // The total row count is the Loader's rows plus the count each generator returns for its own
  // inserts.
  counts.rows +=
      GenerateServiceWork(*connection, sizes, {kFirstCustomer, customers, kFirstProduct, products});
  counts.rows += GenerateSerieData(*connection, sizes.stock_checks, kFirstProduct, products);
  counts.rows += GenerateLogistica(*connection, sizes, 1000000, documents);
  counts.rows += GenerateColetas(*connection, sizes.collections, kFirstCustomer, customers);
  counts.rows += GenerateRestaurant(*connection, sizes, absolute.parent_path());
  // The connection is closed before InstallTriggers, which receives the file path rather than this
  // connection.
  connection->Close();
  InstallTriggers(absolute);
  return counts;
}

}  // namespace erp
