// What the ERP does in triggers of its own, which the server relies on without calling:
//  - every new withdrawal (RETIRADA_PEDIDO) gets its delivery (LOGISTICA), pending designation,
//    for the same document, customer and carrier;
//  - inserts that leave out the line keys of ITENS_LOGISTICA and ITENS_INVENTARIO_ESTOQUE get
//    the next key.
// They are plain SQLite triggers created in the file after the schema is loaded, since the
// Oracle translator only carries the statements the server sends. Dates are written in the
// driver's canonical text form, local time, as SYSDATE is.
#include <sqlite3.h>

#include <string>

#include "db/error.h"
#include "erp/demo_database.h"

namespace erp {

namespace {

constexpr const char* kTriggers = R"sql(
CREATE TRIGGER IF NOT EXISTS TRG_RETIRADA_PEDIDO_LOGISTICA AFTER INSERT ON RETIRADA_PEDIDO
BEGIN
  INSERT INTO LOGISTICA (CD_LOGISTICA, TIPO_VENDA, NR_VENDA, CD_SEQ, STATUS, TIPO, CD_CLIENTE,
                         CD_TRANSPORTADORA, CD_RETIRADA, AO_MOBILE, VALIDADO, DT_CADASTRO)
  VALUES ((SELECT IFNULL(MAX(CD_LOGISTICA), 0) + 1 FROM LOGISTICA), IFNULL(NEW.TIPO, 'V'),
          NEW.CHAVE, IFNULL(NEW.SEQUENCIA, 0), 'P', 'C', NEW.CD_CLIENTE, NEW.CD_TRANSPORTADORA,
          NEW.NREG, 'N', 'N', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'));
END;
CREATE TRIGGER IF NOT EXISTS TRG_ITENS_LOGISTICA_CHAVE AFTER INSERT ON ITENS_LOGISTICA
WHEN NEW.CD_ITEM_LOGISTICA IS NULL
BEGIN
  UPDATE ITENS_LOGISTICA
     SET CD_ITEM_LOGISTICA = (SELECT IFNULL(MAX(CD_ITEM_LOGISTICA), 0) + 1 FROM ITENS_LOGISTICA)
   WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER IF NOT EXISTS TRG_ITENS_INVENTARIO_CHAVE AFTER INSERT ON ITENS_INVENTARIO_ESTOQUE
WHEN NEW.NREG IS NULL
BEGIN
  UPDATE ITENS_INVENTARIO_ESTOQUE
     SET NREG = (SELECT IFNULL(MAX(NREG), 0) + 1 FROM ITENS_INVENTARIO_ESTOQUE)
   WHERE rowid = NEW.rowid;
END;
)sql";

}  // namespace

void InstallTriggers(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : "sem memória";
    sqlite3_close(db);
    throw db::Error(db::ErrorCategory::kConnection,
                    "Não foi possível abrir " + database.string() + ": " + message);
  }
  char* error = nullptr;
  if (sqlite3_exec(db, kTriggers, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "erro desconhecido";
    sqlite3_free(error);
    sqlite3_close(db);
    throw db::Error(db::ErrorCategory::kInvalidStatement,
                    "Erro ao criar os gatilhos do ERP: " + message);
  }
  sqlite3_close(db);
}

}  // namespace erp
