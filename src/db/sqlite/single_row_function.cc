// ora_single_row: the aggregate a scalar subquery's rows are read through, so that a second row
// fails as on Oracle instead of being dropped.
#include "db/error.h"
#include "db/sqlite/function_support.h"
#include "sql/oracle_messages.h"

namespace db::sqlite {
namespace {

struct SingleRow {
  sqlite3_value* value;  // a copy of the first row's value
  bool seen;
};

void SingleRowStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!state) throw std::bad_alloc();
    if (state->seen) Fail(sql::OraMessage(sql::Ora::k01427));
    state->seen = true;
    state->value = sqlite3_value_dup(argv[0]);
    if (!state->value) throw std::bad_alloc();
  });
}

void SingleRowFinal(sqlite3_context* ctx) {
  auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
  if (!state || !state->value) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, state->value);
  sqlite3_value_free(state->value);
  state->value = nullptr;
}

}  // namespace

void RegisterSingleRowFunction(sqlite3* db, RuntimeContext* context) {
  if (sqlite3_create_function_v2(db, "ora_single_row", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 context, nullptr, SingleRowStep, SingleRowFinal,
                                 nullptr) != SQLITE_OK) {
    throw Error(ErrorCategory::kOther,
                std::string("cannot register ora_single_row: ") + sqlite3_errmsg(db));
  }
}

}  // namespace db::sqlite
