// Un seul processus par dossier de données : deux magasins sur les mêmes fichiers perdraient des
// écritures (la dernière vidange gagne).
#pragma once

#include <filesystem>

#include "plateforme/statut.h"

namespace ordalis::config {

inline constexpr char kFichierVerrou[] = "ordalis.verrou";

class VerrouInstance {
 public:
  // Prend le verrou exclusif de <dossier>/ordalis.verrou (flock, relâché par le noyau à la mort
  // du processus). Erreur : kTexteDejaOuvert si un autre processus le tient, sinon le texte du
  // système.
  static Resultat<VerrouInstance> prendre(const std::filesystem::path& dossier);

  VerrouInstance(VerrouInstance&& autre) noexcept;
  VerrouInstance& operator=(VerrouInstance&&) = delete;
  VerrouInstance(const VerrouInstance&) = delete;
  ~VerrouInstance();

 private:
  explicit VerrouInstance(int fd) : fd_(fd) {}
  int fd_ = -1;
};

inline constexpr char kTexteDejaOuvert[] = "Ordalis est déjà ouvert sur ce dossier de données";

}  // namespace ordalis::config
