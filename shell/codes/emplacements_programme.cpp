/*
 * Forwards each location request to the config functions, passing the file and environment
 * services held by reference; embedded pages need neither, and nothing is cached here.
 */
#include "codes/emplacements_programme.h"

#include "config/dossiers.h"
#include "config/pages_embarquees.h"

namespace ordalis::codes {

Resultat<Chemin> EmplacementsProgramme::dossier_ressources() { return config::dossier_ressources(fichiers_, env_); }

Resultat<Chemin> EmplacementsProgramme::dossier_donnees() { return config::dossier_donnees(fichiers_, env_); }

std::optional<std::string> EmplacementsProgramme::fichier_embarque(std::string_view nom) {
  return config::fichier_embarque(nom);
}

}  // namespace ordalis::codes
