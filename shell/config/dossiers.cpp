/*
 * Derives the application's directories from environment variables, the account's home and the
 * path of the executable. The data directory and the local one share the same base, to which the
 * application identifier is added. Creation happens in dossier_donnees alone; the other functions
 * compute a path or test whether it exists.
 */
#include "config/dossiers.h"

#include "config/configuration.h"

namespace ordalis::config {

namespace {
const char kTexteIntrouvable[] = "dossier de données introuvable";

bool non_vide(const std::optional<std::string>& v) { return v.has_value() && !v->empty(); }
}  // namespace

std::optional<Chemin> dossier_donnees_utilisateur(const Environnement& env) {
  std::optional<std::string> xdg = env.variable("XDG_DATA_HOME");
  // Un chemin relatif n'a pas de sens ici : la règle XDG dit de l'ignorer.
  if (non_vide(xdg) && (*xdg)[0] == '/') return Chemin(*xdg);
  std::optional<std::string> maison = env.variable("HOME");
  // An empty HOME counts as unset, and the search moves on to the account's own directory.
  if (non_vide(maison)) return Chemin(*maison) / ".local" / "share";
  if (std::optional<Chemin> compte = env.dossier_du_compte()) return *compte / ".local" / "share";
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

std::optional<Chemin> dossier_local(const Environnement& env) {
  std::optional<std::string> local = env.variable("LOCALAPPDATA");
  if (non_vide(local)) return Chemin(*local) / std::string(kIdentifiant);
  // Without LOCALAPPDATA this gives the same path as dossier_donnees, but does not create it.
  std::optional<Chemin> base = dossier_donnees_utilisateur(env);
  if (!base) return std::nullopt;
  return *base / std::string(kIdentifiant);
}

Chemin dossier_ressources_pour(plateforme::Fichiers& fichiers, const Chemin& executable) {
  Chemin dossier = executable.parent_path();
  // For /usr/bin/ordalis this is /usr/share/ordalis. If that is not a directory, the executable's
  // own directory, /usr/bin, is used.
  Chemin installe = dossier.parent_path() / "share" / "ordalis";
  if (fichiers.est_dossier(installe)) return installe;
  return dossier;
}

Resultat<Chemin> dossier_ressources(plateforme::Fichiers& fichiers, const Environnement& env) {
  Resultat<Chemin> executable = env.executable();
  if (!executable.est_ok()) return executable.statut();
  return dossier_ressources_pour(fichiers, executable.valeur());
}

}  // namespace ordalis::config
