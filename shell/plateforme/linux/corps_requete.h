// Le corps d'une requête faite à l'un de nos schémas (ipc:, ordalis-data:).
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace ordalis::plateforme {

// Le corps entier ; nullopt quand WebKit n'en donne pas (un POST vide). Au-delà de `maximum`
// octets, la lecture cesse, `tronque` le dit et le corps rendu est vide : le reste n'est jamais
// gardé en mémoire. Fil principal.
std::optional<std::string> lire_corps_requete(WebKitURISchemeRequest* requete, bool& tronque,
                                              std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max());

}  // namespace ordalis::plateforme
