#include "config/reprise_profil.h"

#include <fstream>
#include <system_error>

#include "config/configuration.h"

namespace ordalis::config {

namespace fs = std::filesystem;

namespace {
// « Existe » veut dire : ses métadonnées se lisent, sans suivre un lien.
bool existe(const Chemin& chemin) {
  std::error_code e;
  (void)fs::symlink_status(chemin, e);
  return !e;
}
}  // namespace

Statut copier_dossier(const Chemin& source, const Chemin& cible) {
  std::error_code e;
  fs::create_directories(cible, e);
  if (e) return erreur_systeme(e.value());
  fs::directory_iterator it(source, e);
  if (e) return erreur_systeme(e.value());
  for (; it != fs::directory_iterator(); it.increment(e)) {
    if (e) return erreur_systeme(e.value());
    const fs::directory_entry& entree = *it;
    const Chemin destination = cible / entree.path().filename();
    fs::file_status etat = entree.symlink_status(e);
    if (e) return erreur_systeme(e.value());
    if (fs::is_directory(etat)) {
      Statut s = copier_dossier(entree.path(), destination);
      if (!s.est_ok()) return s;
      continue;
    }
    if (existe(destination)) continue;
    if (fs::is_symlink(etat)) {
      // Recréé tel quel : suivre un lien vers un dossier ferait boucler ou sortir du profil.
      Chemin vers = fs::read_symlink(entree.path(), e);
      if (!e) fs::create_symlink(vers, destination, e);
    } else if (fs::is_regular_file(etat)) {
      fs::copy_file(entree.path(), destination, fs::copy_options::none, e);
    }
    // Tubes, sockets, périphériques : les ouvrir pourrait bloquer le démarrage ; ils n'ont rien
    // à reprendre.
    if (e) return erreur_systeme(e.value());
  }
  if (e) return erreur_systeme(e.value());
  return Statut::ok();
}

bool reprendre_profil(const Environnement& env) {
  std::optional<std::string> local = env("LOCALAPPDATA");
  if (!local) return false;
  const Chemin ancien = Chemin(*local) / kAncienIdentifiant;
  const Chemin nouveau = Chemin(*local) / std::string(kIdentifiant);
  const Chemin marqueur = nouveau / kMarqueurReprise;
  std::error_code e;
  if (!fs::is_directory(ancien, e)) return false;
  if (existe(marqueur)) return false;
  if (!copier_dossier(ancien, nouveau).est_ok()) return false;
  std::ofstream sortie(marqueur, std::ios::binary | std::ios::trunc);
  sortie << "ok";
  sortie.close();
  return sortie.good();
}

}  // namespace ordalis::config
