/*
 * Checks the Oracle-style message table. Every code from the first value through kPls00703 must
 * give text that starts with "ORA-" or "PLS-" and has its own code prefix. Arguments and the
 * "about" detail must land in the expected places of the Portuguese text.
 */
#include "sql/oracle_messages.h"

#include <gtest/gtest.h>

#include <set>

namespace sql {
namespace {

TEST(OracleMessagesTest, EveryCodeHasItsOwnPortugueseText) {
  std::set<std::string> seen;
  // Walks every integer from 0 to kPls00703 and casts it to an Ora value, so each code in that
  // range is checked.
  for (int i = 0; i <= static_cast<int>(Ora::kPls00703); ++i) {
    std::string message = OraMessage(static_cast<Ora>(i));
    EXPECT_TRUE(message.starts_with("ORA-") || message.starts_with("PLS-")) << message;
    // The first nine characters are the code itself, for example "ORA-00932": four for the prefix
    // and five digits. A failed insert means two codes share that prefix.
    EXPECT_TRUE(seen.insert(message.substr(0, 9)).second) << "two codes share " << message;
  }
}

TEST(OracleMessagesTest, FillsArgumentsAndDetails) {
  EXPECT_EQ(OraMessage(Ora::k00932, {"DATE", "NUMBER"}),
            "ORA-00932: tipos de dados inconsistentes: esperava DATE obteve NUMBER");
  EXPECT_EQ(OraMessage(Ora::k12899, {"\"ERP\".\"T\".\"C\"", "6", "5"}),
            "ORA-12899: valor muito grande para a coluna \"ERP\".\"T\".\"C\" (real: 6, máximo: 5)");
  // OraMessageAbout appends its argument in parentheses after the fixed text.
  EXPECT_EQ(OraMessageAbout(Ora::k00942, "NAO_EXISTE"),
            "ORA-00942: a tabela ou view não existe (NAO_EXISTE)");
  EXPECT_EQ(OraMessage(Ora::kPls00306, {"F"}),
            "PLS-00306: número incorreto de tipos de argumentos na chamada para 'F'");
}

}  // namespace
}  // namespace sql
