// Le corps d'une requête faite à l'un de nos schémas (ipc:, ordalis-data:).
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace ordalis::plateforme {

struct CorpsLu {
  std::optional<std::string> octets;  // nullopt quand WebKit n'en donne pas (un POST vide)
  bool tronque = false;               // plus de `maximum` octets : lecture cessée, `octets` vide
};

// Le corps entier, lu sur place. Au-delà de `maximum` octets, la lecture cesse et le reste n'est
// jamais gardé en mémoire. Fil principal ; pour les petits corps (ceux du magasin).
CorpsLu lire_corps_requete(WebKitURISchemeRequest* requete,
                           std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max());

// Le corps entier, rendu à `fini` sur la boucle principale, exactement une fois. Un corps qui tient
// dans la première tranche est rendu tout de suite, dans cet appel ; un plus gros (une copie de
// sécurité : des dizaines de Mio) est lu par un fil de travail, sans figer la fenêtre ni les pages
// qui attendent une réponse du programme. Fil principal.
void lire_corps_requete_plus_tard(WebKitURISchemeRequest* requete, std::uint64_t maximum,
                                  std::function<void(CorpsLu)> fini);

// Les mêmes, sur un flux quelconque, dont ils prennent la référence (`flux` peut être nul : pas de
// corps). Le flux n'est lu que par un fil à la fois.
CorpsLu lire_flux(GInputStream* flux, std::uint64_t maximum);
void lire_flux_plus_tard(GInputStream* flux, std::uint64_t maximum, std::function<void(CorpsLu)> fini);

}  // namespace ordalis::plateforme
