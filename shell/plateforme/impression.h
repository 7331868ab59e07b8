// Imprimer la page d'une vue web.
#pragma once

#include "plateforme/statut.h"

namespace ordalis::plateforme {

class Impression {
 public:
  virtual ~Impression() = default;
  // Lance l'impression de la page que montre `vue` (la vue web appelante, opaque ici) et rend la
  // main sans attendre le dialogue. Fil principal seulement.
  virtual Statut imprimer(void* vue) = 0;
};

}  // namespace ordalis::plateforme
