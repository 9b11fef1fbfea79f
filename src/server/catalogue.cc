/*
 * Builds the server's method table once by concatenating the entries of every method family,
 * indexes it by name for lookup, and makes a dispatcher whose factory creates a new
 * TServerMethods1 each time. The table and the index are built on first use through static
 * initialisation. Both are allocated and never freed, so the entry pointers held by the index stay
 * valid for the life of the process.
 */
#include "server/catalogue.h"

#include <unordered_map>

#include "entities/envelope_writer.h"
#include "server/families.h"
#include "server/server_methods.h"

namespace server {
namespace {

// Entries move from the family's temporary vector into the combined one.
void Join(Entries& all, Entries family) {
  for (auto& entry : family) all.push_back(std::move(entry));
}

}  // namespace

const Entries& Catalogue() {
  // Allocated with new and never deleted, so the table is not destroyed even at program exit.
  static const Entries* const table = [] {
    auto* all = new Entries;
    Join(*all, ModuleMethods());
    Join(*all, lists::ReferenceLists());
    Join(*all, lists::ClienteLists());
    Join(*all, lists::ProdutoLists());
    Join(*all, lists::ImagemProdutoLists());
    Join(*all, lists::HistoricoLists());
    Join(*all, lists::CotacaoLists());
    Join(*all, lists::InventarioLists());
    Join(*all, lists::OrdemServicoLists());
    Join(*all, lists::LogisticaLists());
    Join(*all, lists::ColetaLists());
    Join(*all, lists::RestauranteLists());
    Join(*all, lists::RestaurantePictureLists());
    Join(*all, uploads::PedidoUploads());
    Join(*all, uploads::EspelhoUploads());
    Join(*all, uploads::CotacaoNewUploads());
    Join(*all, uploads::ColetaUploads());
    Join(*all, uploads::InventarioUploads());
    Join(*all, uploads::ApropriacaoUploads());
    Join(*all, uploads::LogisticaUploads());
    Join(*all, uploads::CompraUploads());
    Join(*all, uploads::LancamentoUploads());
    Join(*all, uploads::FechamentoRestauranteUploads());
    Join(*all, uploads::FotosUploads());
    return all;
  }();
  return *table;
}

const remote::MethodEntry<TServerMethods1>* FindEntry(std::string_view method) {
  static const auto* const by_name = [] {
    auto* map =
        new std::unordered_map<std::string_view, const remote::MethodEntry<TServerMethods1>*>;
    // With emplace, a later entry of an already-seen name is ignored, so the family that comes
    // earlier in Catalogue wins.
    for (const auto& entry : Catalogue()) map->emplace(entry.name(), &entry);
    return map;
  }();
  auto it = by_name->find(method);
  return it == by_name->end() ? nullptr : it->second;
}

std::shared_ptr<const remote::Dispatcher> MakeDispatcher(const infra::TDmDados& dados) {
  // The factory captures dados by reference, so the data module must outlive the dispatcher; every
  // module it makes has run DSServerModuleCreate before it is returned.
  return std::make_shared<remote::MethodTable<TServerMethods1>>(Catalogue(), [&dados] {
    auto module = std::make_unique<TServerMethods1>(dados);
    module->DSServerModuleCreate();
    return module;
  });
}

}  // namespace server
