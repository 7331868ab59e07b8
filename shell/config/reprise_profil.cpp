/*
 * Copies the old profile folder into the new one, with a marker file there recording that it was
 * done.
 */
#include "config/reprise_profil.h"

#include "config/configuration.h"

namespace ordalis::config {

bool reprendre_profil(plateforme::Fichiers& fichiers, const Environnement& env) {
  std::optional<std::string> local = env.variable("LOCALAPPDATA");
  if (!local) return false;
  const Chemin ancien = Chemin(*local) / kAncienIdentifiant;
  const Chemin nouveau = Chemin(*local) / std::string(kIdentifiant);
  const Chemin marqueur = nouveau / kMarqueurReprise;
  if (!fichiers.est_dossier(ancien)) return false;
  if (fichiers.existe(marqueur)) return false;
  if (!fichiers.copier_dossier(ancien, nouveau).est_ok()) return false;
  // Written only after a successful copy; if this write fails, the next call copies again.
  return fichiers.ecrire(marqueur, "ok", plateforme::Droits::prives).est_ok();
}

}  // namespace ordalis::config
