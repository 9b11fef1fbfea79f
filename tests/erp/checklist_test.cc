// Walks the object checklist against the demo ERP: every table, view and sequence the server
// names exists, and every function and procedure answers with the arguments and parameter
// modes its callers use.
#include <gtest/gtest.h>

#include <string>

#include "db/sqlite/routine_registry.h"
#include "erp/objects.h"
#include "support/erp_files.h"

namespace erp {
namespace {

using testing_util::OpenDemo;
using testing_util::Scalar;

// Parses a '|'-separated list of argument counts: "2" gives {2} and "1|3" gives {1, 3}. An empty
// piece, as in "", "1|" or "1||3", makes std::stoi throw std::invalid_argument.
std::vector<int> Arities(std::string_view use) {
  std::vector<int> arities;
  size_t start = 0;
  while (start <= use.size()) {
    const size_t bar = use.find('|', start);
    // On the last piece bar is npos, and the huge length substr receives is clamped to the end of
    // the view.
    arities.push_back(std::stoi(std::string(use.substr(start, bar - start))));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return arities;
}

// Walks ObjectChecklist once, checks each object by its kind, and counts the kinds for the totals
// at the end.
TEST(ObjectChecklistTest, EveryObjectAnswersAsItsCallersUseIt) {
  auto connection = OpenDemo();
  int tables = 0, views = 0, sequences = 0, functions = 0, procedures = 0;
  for (const ErpObject& object : ObjectChecklist()) {
    const std::string name(object.name);
    SCOPED_TRACE(name);
    switch (object.kind) {
      case ObjectKind::kTable:
      case ObjectKind::kView:
        // Tables and views are only checked to answer a COUNT(*) without throwing; their contents
        // are not checked.
        EXPECT_NO_THROW(connection->Query("SELECT COUNT(*) QTD FROM " + name));
        ++(object.kind == ObjectKind::kTable ? tables : views);
        break;
      case ObjectKind::kSequence: {
        const std::string value = Scalar(*connection, "SELECT " + name + ".NEXTVAL QTD FROM DUAL");
        // One NEXTVAL is drawn per sequence, so each run advances the sequence in the demo file.
        EXPECT_GE(std::stoll(value), 1000000) << "keys drawn must stay above the demo rows";
        ++sequences;
        break;
      }
      case ObjectKind::kFunction:
        // Each declared arity is called once with all-NULL arguments. For example, a use of "2|4"
        // runs F(NULL, NULL) and then F(NULL, NULL, NULL, NULL), and each call must not throw.
        for (int arity : Arities(object.use)) {
          std::string call = "SELECT " + name + "(";
          for (int i = 0; i < arity; ++i) call += i ? ", NULL" : "NULL";
          EXPECT_NO_THROW(connection->Query(call + ") X FROM DUAL")) << arity << " arguments";
        }
        ++functions;
        break;
      // For a procedure, use holds one character per parameter: 'o' must not be pure in, 'b' must
      // be in-out, 'i' must not be pure out, and any other character is not checked.
      case ObjectKind::kProcedure: {
        std::unique_ptr<db::Procedure> procedure;
        ASSERT_NO_THROW(procedure = connection->PrepareProcedure(name));
        EXPECT_EQ(procedure->ParamCount(), object.use.size());
        // The mode check reads the registered routine's definition under the same name, because
        // the prepared procedure object gives only its count.
        const db::sqlite::Routine* routine = db::sqlite::RoutineRegistry::Global().Find(name);
        ASSERT_NE(routine, nullptr);
        ASSERT_EQ(routine->def.params.size(), object.use.size());
        for (size_t i = 0; i < object.use.size(); ++i) {
          const sql::ParamMode mode = routine->def.params[i].mode;
          switch (object.use[i]) {
            case 'o':
              EXPECT_NE(mode, sql::ParamMode::kIn) << "position " << i;
              break;
            case 'b':
              EXPECT_EQ(mode, sql::ParamMode::kInOut) << "position " << i;
              break;
            case 'i':
              EXPECT_NE(mode, sql::ParamMode::kOut) << "position " << i;
              break;
            default:
              break;
          }
        }
        ++procedures;
        break;
      }
    }
  }
  // The callers' own count: 127 tables (plus the ERP's internal ones), 13 views, 19
  // sequences, 17 functions and 12 procedures.
  EXPECT_GE(tables, 127);
  // Views, sequences, functions and procedures must match exactly; tables are a lower bound
  // because internal tables also count.
  EXPECT_EQ(views, 13);
  EXPECT_EQ(sequences, 19);
  EXPECT_EQ(functions, 17);
  EXPECT_EQ(procedures, 12);
}

// Unknown names must raise db::Error at query time and when a procedure is prepared, not return
// empty results.
TEST(ObjectChecklistTest, UnknownObjectsFail) {
  auto connection = OpenDemo();
  EXPECT_THROW(connection->Query("SELECT COUNT(*) FROM TABELA_INEXISTENTE"), db::Error);
  EXPECT_THROW(connection->Query("SELECT SEQ_INEXISTENTE.NEXTVAL QTD FROM DUAL"), db::Error);
  EXPECT_THROW(connection->PrepareProcedure("PCK_GESTAO_WEB.P_INEXISTENTE"), db::Error);
}

}  // namespace
}  // namespace erp
