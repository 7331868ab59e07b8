#include "adaptateurs/lanceur_xdg.h"

#include <glib.h>

#include <cerrno>

namespace ordalis::plateforme {

Statut LanceurXdg::ouvrir(const std::string& cible) {
  // `cible` est un seul élément d'argv : ni shell ni découpage. Sans G_SPAWN_DO_NOT_REAP_CHILD,
  // GLib passe par un enfant intermédiaire : rien à attendre, aucun zombie.
  // Le cas courant d'échec, dit comme le système le dit.
  gchar* programme = g_find_program_in_path("xdg-open");
  if (!programme) return erreur_systeme(ENOENT);
  g_free(programme);
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(cible.c_str()), nullptr};
  GError* erreur = nullptr;
  if (!g_spawn_async(
          nullptr, argv, nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL),
          nullptr, nullptr, nullptr, &erreur)) {
    std::string texte = erreur->message;
    g_error_free(erreur);
    return Statut::erreur(texte);
  }
  return Statut::ok();
}

}  // namespace ordalis::plateforme
