#include <gtest/gtest.h>

#include "erp_fixture.h"

namespace erp {
namespace {

using testing::OpenDemo;
using testing::Scalar;

TEST(DemoDatabaseTest, CreatesTheCompany) {
  auto connection = OpenDemo();
  EXPECT_EQ(Scalar(*connection, "SELECT COUNT(*) FROM PARAMETRO"), "33");
  EXPECT_EQ(Scalar(*connection, "SELECT NOME_EMPRESA FROM EMPRESA WHERE ID = 1"),
            "Orva Distribuidora Ltda");
}

}  // namespace
}  // namespace erp
