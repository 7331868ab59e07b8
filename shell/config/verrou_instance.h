// Un seul processus par dossier de données : deux magasins sur les mêmes fichiers perdraient des
// écritures (la dernière vidange gagne).
#pragma once

#include <filesystem>
#include <memory>

#include "plateforme/fichiers.h"

namespace ordalis::config {

inline constexpr char kFichierVerrou[] = "ordalis.verrou";
inline constexpr char kTexteDejaOuvert[] = "Ordalis est déjà ouvert sur ce dossier de données";

class VerrouInstance {
 public:
  // Prend le verrou exclusif de <dossier>/ordalis.verrou (relâché par le noyau à la mort du
  // processus). Erreur : kTexteDejaOuvert si un autre processus le tient, sinon le texte du
  // système.
  static Resultat<VerrouInstance> prendre(plateforme::Fichiers& fichiers, const std::filesystem::path& dossier);

 private:
  explicit VerrouInstance(std::unique_ptr<plateforme::Verrou> verrou) : verrou_(std::move(verrou)) {}
  std::unique_ptr<plateforme::Verrou> verrou_;
};

}  // namespace ordalis::config
