// Statements of the customer list that other lists reuse.
#pragma once

#include <string_view>

#include "entities/ut_cliente.h"
#include "server/lists/list_query.h"

namespace server::lists {

// The addresses of one customer, followed by its quoted code: the customer list's address child,
// also read by the logistics customer list.
inline constexpr std::string_view kEnderecosCliente =
    " SELECT E.NREG,         E.CD_CLIENTE,         CASE           WHEN "
    "E.NR_ENDERECO IS NULL THEN E.DS_ENDERECO           ELSE "
    "E.DS_ENDERECO||', '||E.NR_ENDERECO         END DS_ENDERECO,         "
    "E.BAIRRO,         E.CEP,         E.CIDADE,         E.ESTADO,         "
    "E.PONTO_REF,         T.TP_ENDERECO,         T.DS_ENDERECO "
    "DS_TIPO_ENDERECO    FROM ENDERECO E,         TIPO_DE_ENDERECO T   WHERE "
    "E.TP_ENDERECO = T.TP_ENDERECO    AND E.CD_CLIENTE = ";

// The address child of a customer list: kEnderecosCliente and its columns in FEnderecoCliente.
Child<entities::TCliente> EnderecosCliente();

}  // namespace server::lists
