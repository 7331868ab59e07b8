// Ouvrir une adresse ou un dossier avec le programme choisi par l'utilisateur (xdg-open).
#pragma once

#include <string>

#include "plateforme/statut.h"

namespace ordalis::plateforme {

class Lanceur {
 public:
  virtual ~Lanceur() = default;
  // Démarre le programme d'ouverture avec `cible` pour seul argument (jamais de shell), détaché ;
  // n'attend pas sa fin. Erreur : le texte du système quand le processus n'a pas pu démarrer.
  // Depuis n'importe quel fil.
  virtual Statut ouvrir(const std::string& cible) = 0;
};

}  // namespace ordalis::plateforme
