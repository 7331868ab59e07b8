// Les emplacements réels de la bibliothèque des codes : les dossiers de l'application et la table des
// pages embarquées (shell/config).
#pragma once

#include "codes/emplacements.h"

namespace ordalis::codes {

class EmplacementsProgramme : public Emplacements {
 public:
  Resultat<Chemin> dossier_ressources() override;
  Resultat<Chemin> dossier_donnees() override;
  std::optional<std::string> fichier_embarque(std::string_view nom) override;
};

}  // namespace ordalis::codes
