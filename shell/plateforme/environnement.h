// Ce que le programme apprend du système sur lui-même et sur son compte ; les tests le remplacent.
#pragma once

#include <optional>
#include <string>

#include "plateforme/fichiers.h"
#include "plateforme/statut.h"

namespace ordalis::plateforme {

class Environnement {
 public:
  virtual ~Environnement() = default;
  // La variable d'environnement ; rien quand elle est absente.
  virtual std::optional<std::string> variable(const char* nom) const = 0;
  // Le dossier personnel que la base des comptes donne au compte qui tourne ; rien sans lui.
  virtual std::optional<Chemin> dossier_du_compte() const = 0;
  // Le chemin de l'exécutable qui tourne ; le texte du système quand il est introuvable.
  virtual Resultat<Chemin> executable() const = 0;
};

}  // namespace ordalis::plateforme
