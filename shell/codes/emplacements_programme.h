// Les emplacements réels de la bibliothèque des codes : les dossiers de l'application et la table des
// pages embarquées (shell/config).
#pragma once

#include "codes/emplacements.h"
#include "plateforme/environnement.h"
#include "plateforme/fichiers.h"

namespace ordalis::codes {

class EmplacementsProgramme : public Emplacements {
 public:
  // `fichiers` crée le dossier des données ; `env` situe les dossiers. Tous deux doivent vivre
  // aussi longtemps que cet objet.
  EmplacementsProgramme(plateforme::Fichiers& fichiers, const plateforme::Environnement& env)
      : fichiers_(fichiers), env_(env) {}
  Resultat<Chemin> dossier_ressources() override;
  Resultat<Chemin> dossier_donnees() override;
  std::optional<std::string> fichier_embarque(std::string_view nom) override;

 private:
  plateforme::Fichiers& fichiers_;
  const plateforme::Environnement& env_;
};

}  // namespace ordalis::codes
