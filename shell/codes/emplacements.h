// Ce que la bibliothèque des codes demande au reste du programme : ses dossiers et les fichiers de
// pages embarqués. L'assemblage de l'application en fournit la version réelle ; les tests, une fausse.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plateforme/statut.h"

namespace ordalis::codes {

using Chemin = std::filesystem::path;

class Emplacements {
 public:
  virtual ~Emplacements() = default;
  // Le dossier de l'exécutable ; les packs sont dans son sous-dossier « bibliotheque ».
  virtual Resultat<Chemin> dossier_ressources() = 0;
  // Le dossier des données de l'application (créé au besoin), qui reçoit codes.sqlite.
  virtual Resultat<Chemin> dossier_donnees() = 0;
  // Le fichier de pages embarqué sous exactement ce nom (« bibliotheque/x.js »), sinon nullopt.
  virtual std::optional<std::string> fichier_embarque(std::string_view nom) = 0;
};

}  // namespace ordalis::codes
