/*
 * Carries a GTK window's size, position and maximised state from one run to the next through a
 * small file in the data directory. The file holds physical pixels while GTK 3 works in logical
 * ones, so both directions go through the window's scale factor. Restoring reads the file, lets
 * the config functions plan against the current monitors, then applies the plan. Both operations
 * are best effort: a failure is dropped silently and the window stays usable.
 */
#include "plateforme/linux/etat_fenetre_gtk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "config/dossiers.h"
#include "config/etat_fenetre.h"

namespace ordalis::plateforme {

namespace {

// A file that cannot be opened or read gives nullopt; an empty one reaches the parser as an empty
// string.
std::optional<config::EtatFenetre> lire_fichier(const config::Chemin& chemin) {
  std::ifstream entree(chemin, std::ios::binary);
  if (!entree) return std::nullopt;
  std::ostringstream texte;
  texte << entree.rdbuf();
  if (entree.bad()) return std::nullopt;
  return config::lire_etat_fenetre(texte.str());
}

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
    // A 1920x1080 logical monitor at x = 1920 with scale 2 is listed as 3840x2160 at x = 3840.
    liste.push_back({g.x * s, g.y * s, std::uint32_t(std::max(0, g.width * s)), std::uint32_t(std::max(0, g.height * s))});
  }
  return liste;
}

}  // namespace

void restaurer_fenetre(GtkWindow* fenetre) {
  Resultat<config::Chemin> dossier = config::dossier_donnees();
  if (!dossier.est_ok()) return;
  std::optional<config::EtatFenetre> etat = lire_fichier(dossier.valeur() / config::kFichierEtatFenetre);
  if (!etat) return;
  const double echelle = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(fenetre)));
  const std::vector<config::Ecran> liste = ecrans(fenetre);
  std::optional<config::PlanRestauration> plan = config::planifier_restauration(*etat, echelle, liste);
  if (!plan) return;
  gtk_window_resize(fenetre, int(std::lround(plan->largeur)), int(std::lround(plan->hauteur)));
  // Without placer the saved position is left unused and only the size applies.
  if (plan->placer) gtk_window_move(fenetre, int(std::lround(plan->x)), int(std::lround(plan->y)));
  if (plan->agrandir) gtk_window_maximize(fenetre);
}

void sauver_fenetre(GtkWindow* fenetre) {
  Resultat<config::Chemin> dossier = config::dossier_donnees();
  if (!dossier.est_ok()) return;
  const config::Chemin chemin = dossier.valeur() / config::kFichierEtatFenetre;
  config::GeometrieFenetre g;
  g.agrandie = gtk_window_is_maximized(fenetre);
  // Must be read before the open below, whose O_TRUNC empties this same file.
  std::optional<config::EtatFenetre> precedent = lire_fichier(chemin);
  // GTK 3 donne des pixels logiques ; l'échelle (entière) de la fenêtre les rend physiques.
  const int echelle = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(fenetre)));
  int largeur = 0, hauteur = 0, x = 0, y = 0;
  gtk_window_get_size(fenetre, &largeur, &hauteur);
  gtk_window_get_position(fenetre, &x, &y);
  // Leaves before the file is touched, so the previous state survives a window without a usable
  // size.
  if (largeur <= 0 || hauteur <= 0) return;
  g.echelle = echelle;
  g.largeur = std::uint32_t(largeur * echelle);
  g.hauteur = std::uint32_t(hauteur * echelle);
  g.x = x * echelle;
  g.y = y * echelle;
  const std::string texte = config::ecrire_etat_fenetre(config::etat_a_sauver(precedent, g));
  // Écrit en place, sans fichier temporaire : un fichier tronqué sera ignoré au démarrage suivant.
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)::fchmod(fd, 0600);  // un fichier d'une version d'avant a pu rester lisible par tous
  std::string_view reste = texte;
  // A write may take only part of the text; the loop resumes from the first byte not yet written.
  while (!reste.empty()) {
    const ssize_t n = ::write(fd, reste.data(), reste.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reste.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

}  // namespace ordalis::plateforme
