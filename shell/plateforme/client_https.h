// Une requête GET en HTTPS, bornée en temps et en taille.
#pragma once

#include <string>

#include "plateforme/statut.h"

namespace ordalis {

// Bloque le fil appelant (jusqu'au délai du client) : à appeler d'un fil de travail.
class ClientHttps {
 public:
  virtual ~ClientHttps() = default;
  // Le corps de la réponse, coupé à la taille maximale du client (le reste n'est pas lu et n'est pas
  // une erreur) ; échec de connexion, de TLS, de délai ou statut ≥ 400 : le message du client HTTP.
  virtual Resultat<std::string> obtenir(const std::string& adresse) = 0;
};

}  // namespace ordalis
