#include "config/dossiers.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "config/configuration.h"

namespace ordalis::config {

namespace {
const char kTexteIntrouvable[] = "dossier de données introuvable";

bool non_vide(const std::optional<std::string>& v) { return v.has_value() && !v->empty(); }
}  // namespace

Environnement environnement_du_processus() {
  return [](const char* nom) -> std::optional<std::string> {
    const char* v = std::getenv(nom);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

std::optional<Chemin> dossier_donnees_utilisateur(const Environnement& env) {
  std::optional<std::string> xdg = env("XDG_DATA_HOME");
  // Un chemin relatif n'a pas de sens ici : la règle XDG dit de l'ignorer.
  if (non_vide(xdg) && (*xdg)[0] == '/') return Chemin(*xdg);
  std::optional<std::string> maison = env("HOME");
  if (non_vide(maison)) return Chemin(*maison) / ".local" / "share";
  if (const passwd* compte = getpwuid(getuid()); compte != nullptr && compte->pw_dir != nullptr && compte->pw_dir[0])
    return Chemin(compte->pw_dir) / ".local" / "share";
  return std::nullopt;
}

Resultat<Chemin> dossier_donnees(plateforme::Fichiers& fichiers, const Environnement& env) {
  std::optional<Chemin> base = dossier_donnees_utilisateur(env);
  if (!base) return Statut::erreur(kTexteIntrouvable);
  Chemin dossier = *base / std::string(kIdentifiant);
  Statut cree = fichiers.creer_dossier(dossier);
  if (!cree.est_ok()) return cree;
  return dossier;
}

Resultat<Chemin> dossier_donnees(plateforme::Fichiers& fichiers) {
  return dossier_donnees(fichiers, environnement_du_processus());
}

std::optional<Chemin> dossier_local(const Environnement& env) {
  std::optional<std::string> local = env("LOCALAPPDATA");
  if (non_vide(local)) return Chemin(*local) / std::string(kIdentifiant);
  std::optional<Chemin> base = dossier_donnees_utilisateur(env);
  if (!base) return std::nullopt;
  return *base / std::string(kIdentifiant);
}

Chemin dossier_ressources_pour(const Chemin& executable) {
  Chemin dossier = executable.parent_path();
  std::error_code e;
  Chemin installe = dossier.parent_path() / "share" / "ordalis";
  if (std::filesystem::is_directory(installe, e)) return installe;
  return dossier;
}

Resultat<Chemin> dossier_ressources() {
  std::error_code e;
  Chemin executable = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return erreur_systeme(e.value());
  return dossier_ressources_pour(executable);
}

}  // namespace ordalis::config
