// Le trousseau du système : un secret par compte, sous le service de l'application.
#pragma once

#include <optional>
#include <string_view>

#include "plateforme/clair.h"
#include "plateforme/statut.h"

namespace ordalis {

// Chaque appel peut attendre le trousseau (déverrouillage, D-Bus) : à appeler d'un fil de travail,
// jamais de la boucle principale. Les erreurs sont les textes que la page affichera.
class Coffre {
 public:
  virtual ~Coffre() = default;
  // Les octets du secret du compte, tels que rangés ; std::nullopt quand le compte n'a pas d'élément.
  virtual Resultat<std::optional<Clair>> lire(std::string_view compte) = 0;
  // Crée ou remplace l'élément du compte avec ces octets.
  virtual Statut ecrire(std::string_view compte, std::string_view valeur) = 0;
  // Supprime l'élément du compte ; un élément absent est une réussite.
  virtual Statut effacer(std::string_view compte) = 0;
};

}  // namespace ordalis
