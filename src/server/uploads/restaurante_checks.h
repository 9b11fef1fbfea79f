// The checks a waiter's tablet runs before it posts to a tab or table, or ties a customer to a
// tab (VerificaStatusComandaMesa), written once for that method and for the posting upload,
// which applies the blocking rule again inside its transaction.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace server::uploads {

// The reason tab or table `vCodigo` may not take a movement, or the empty text. `vTipoMov`
// "LANCAMENTO" (with `vTipo` "C"/"A" a tab, "M" a table) or "VINCULO"; any other pair answers
// the empty text. `obriga_vinculo` is asked only when the rule needs it (the value of parameter
// AO_OBRIGA_VINCULO_COMANDA_CLIENTE). Database errors propagate.
std::string StatusComandaMesa(db::Connection& connection, std::string_view vTipoMov,
                              std::string_view vTipo, std::string_view vCodigo,
                              const std::function<std::string()>& obriga_vinculo);

}  // namespace server::uploads
