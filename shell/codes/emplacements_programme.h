// Les emplacements réels de la bibliothèque des codes : les dossiers de l'application et la table des
// pages embarquées (shell/config).
#pragma once

#include "codes/emplacements.h"
#include "plateforme/fichiers.h"

namespace ordalis::codes {

class EmplacementsProgramme : public Emplacements {
 public:
  // `fichiers` crée le dossier des données ; il doit vivre aussi longtemps que cet objet.
  explicit EmplacementsProgramme(plateforme::Fichiers& fichiers) : fichiers_(fichiers) {}
  Resultat<Chemin> dossier_ressources() override;
  Resultat<Chemin> dossier_donnees() override;
  std::optional<std::string> fichier_embarque(std::string_view nom) override;

 private:
  plateforme::Fichiers& fichiers_;
};

}  // namespace ordalis::codes
