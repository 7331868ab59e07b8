/*
 * Turns the file lock's three outcomes into a held instance or an error.
 */
#include "config/verrou_instance.h"

namespace ordalis::config {

Resultat<VerrouInstance> VerrouInstance::prendre(plateforme::Fichiers& fichiers, const std::filesystem::path& dossier) {
  Resultat<std::unique_ptr<plateforme::Verrou>> pris = fichiers.verrouiller(dossier / kFichierVerrou);
  if (!pris.est_ok()) return pris.statut();
  // Success with a null pointer means the lock is already held.
  if (!pris.valeur()) return Statut::erreur(kTexteDejaOuvert);
  return VerrouInstance(std::move(pris).valeur());
}

}  // namespace ordalis::config
