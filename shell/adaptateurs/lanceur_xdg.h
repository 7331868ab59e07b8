// Ouvrir avec xdg-open : un vecteur d'arguments, sans shell, processus détaché.
#pragma once

#include "plateforme/lanceur.h"

namespace ordalis::plateforme {

class LanceurXdg : public Lanceur {
 public:
  Statut ouvrir(const std::string& cible) override;
};

}  // namespace ordalis::plateforme
