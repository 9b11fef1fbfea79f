// The families the catalogue joins, one function per file that serves remote methods; each
// answers its entries. A new list or upload enters through its file's function; a new file
// through one line here and one in catalogue.cc.
#pragma once

#include "server/catalogue.h"

namespace server {

// The module's own methods (server_methods.cc): utilities, order totals and cancellation,
// documents, inventory, serials and lots, logistics designation, restaurant checks and the named
// queries.
Entries ModuleMethods();

namespace lists {
Entries ReferenceLists();
Entries ClienteLists();
Entries ProdutoLists();
Entries ImagemProdutoLists();
Entries HistoricoLists();
Entries CotacaoLists();
Entries ColetaLists();
Entries InventarioLists();
Entries OrdemServicoLists();
Entries LogisticaLists();
Entries RestauranteLists();
Entries RestaurantePictureLists();
}  // namespace lists

namespace uploads {
Entries PedidoUploads();
Entries EspelhoUploads();
Entries CotacaoNewUploads();
Entries ColetaUploads();
Entries InventarioUploads();
Entries ApropriacaoUploads();
Entries LogisticaUploads();
Entries CompraUploads();
Entries LancamentoUploads();
Entries FechamentoRestauranteUploads();
Entries FotosUploads();
}  // namespace uploads

}  // namespace server
