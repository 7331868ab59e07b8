/*
 * Restores a window's size, position and maximized state from the data folder, and saves them
 * again. GTK 3 works in logical pixels while the geometry given to the config code is physical, so
 * values are multiplied by an integer scale on the way out, and the scale is passed along when a
 * restore is planned. The config code decides what to apply and what to write; the functions here
 * only measure the window and carry out the plan.
 */
#include "adaptateurs/etat_fenetre_gtk.h"

#include <cmath>
#include <optional>
#include <vector>

#include "config/dossiers.h"
#include "config/etat_fenetre.h"
#include "plateforme/linux/environnement_posix.h"

namespace ordalis::plateforme {

namespace {

std::vector<config::Ecran> ecrans(GtkWindow* fenetre) {
  std::vector<config::Ecran> liste;
  GdkDisplay* affichage = gtk_widget_get_display(GTK_WIDGET(fenetre));
  if (affichage == nullptr) return liste;
  for (int i = 0, n = gdk_display_get_n_monitors(affichage); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(affichage, i);
    if (m == nullptr) continue;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);  // logique ; l'échelle de l'écran le rend physique
    const int s = gdk_monitor_get_scale_factor(m);
    // A 1920x1080 monitor at scale 2 is listed as 3840x2160, its origin scaled likewise. Negative
    // sizes are clamped before the unsigned cast, where -1 would become 4294967295.
    liste.push_back(
        {g.x * s, g.y * s, std::uint32_t(std::max(0, g.width * s)), std::uint32_t(std::max(0, g.height * s))});
  }
  return liste;
}

}  // namespace

void restaurer_fenetre(GtkWindow* fenetre, Fichiers& fichiers) {
  Resultat<config::Chemin> dossier = config::dossier_donnees(fichiers, environnement_posix());
  if (!dossier.est_ok()) return;
  std::optional<config::EtatFenetre> etat = config::lire_fichier_etat_fenetre(fichiers, dossier.valeur());
  if (!etat) return;
  const double echelle = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(fenetre)));
  const std::vector<config::Ecran> liste = ecrans(fenetre);
  std::optional<config::PlanRestauration> plan = config::planifier_restauration(*etat, echelle, liste);
  if (!plan) return;
  gtk_window_resize(fenetre, int(std::lround(plan->largeur)), int(std::lround(plan->hauteur)));
  if (plan->placer) gtk_window_move(fenetre, int(std::lround(plan->x)), int(std::lround(plan->y)));
  // Maximizing comes last, so that the size and position set above are the ones the window can
  // return to when it is unmaximized.
  if (plan->agrandir) gtk_window_maximize(fenetre);
}

void sauver_fenetre(GtkWindow* fenetre, Fichiers& fichiers) {
  Resultat<config::Chemin> dossier = config::dossier_donnees(fichiers, environnement_posix());
  if (!dossier.est_ok()) return;
  config::GeometrieFenetre g;
  g.agrandie = gtk_window_is_maximized(fenetre);
  // Read before the write below replaces the file, because the new state is computed from both the
  // previous one and the current geometry.
  std::optional<config::EtatFenetre> precedent = config::lire_fichier_etat_fenetre(fichiers, dossier.valeur());
  // GTK 3 donne des pixels logiques ; l'échelle (entière) de la fenêtre les rend physiques.
  const int echelle = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(fenetre)));
  int largeur = 0, hauteur = 0, x = 0, y = 0;
  gtk_window_get_size(fenetre, &largeur, &hauteur);
  gtk_window_get_position(fenetre, &x, &y);
  // A window without a usable size must not overwrite the saved state.
  if (largeur <= 0 || hauteur <= 0) return;
  g.echelle = echelle;
  g.largeur = std::uint32_t(largeur * echelle);
  g.hauteur = std::uint32_t(hauteur * echelle);
  g.x = x * echelle;
  g.y = y * echelle;
  (void)config::ecrire_fichier_etat_fenetre(fichiers, dossier.valeur(), config::etat_a_sauver(precedent, g));
}

}  // namespace ordalis::plateforme
