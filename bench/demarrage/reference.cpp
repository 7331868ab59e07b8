// Référence du banc de démarrage : le strict minimum WebKitGTK autour des mêmes pages. Une fenêtre
// 1280 × 860, une vue, et les fichiers embarqués d'Ordalis (la même table), tous décompressés avant
// la boucle, servis tels quels par un schéma ordalis: nu ; puis la même ligne qu'ordalis au
// chargement de Hub.html. Ni magasin, ni pont, ni scripts injectés, ni en-têtes de politique.
// Sous ORDALIS_CHRONO=1, le même relevé des étapes qu'ordalis, pour le détail du banc.
// Usage : banc_demarrage_reference
#include <webkit2/webkit2.h>

#include <cstdio>
#include <map>
#include <string>

#include "config/pages_embarquees.h"
#include "plateforme/chrono.h"

namespace {

struct Fichier {
  std::string type, octets;
};
std::map<std::string, Fichier, std::less<>> s_fichiers;

namespace chrono = ordalis::plateforme::chrono;

void servir(WebKitURISchemeRequest* requete, gpointer) {
  chrono::marquer_premiere("première requête ordalis:");
  chrono::Cumul mesure("schéma ordalis: (tout)");
  auto it = s_fichiers.find(std::string_view(webkit_uri_scheme_request_get_path(requete)));
  if (it == s_fichiers.end()) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "absent");
    webkit_uri_scheme_request_finish_error(requete, e);
    g_error_free(e);
    return;
  }
  GInputStream* flux = g_memory_input_stream_new_from_data(it->second.octets.data(), gssize(it->second.octets.size()), nullptr);
  webkit_uri_scheme_request_finish(requete, flux, gint64(it->second.octets.size()), it->second.type.c_str());
  g_object_unref(flux);
}

void sur_chargement(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer) {
  if (evenement == WEBKIT_LOAD_COMMITTED) chrono::marquer_premiere("première page engagée");
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  if (chrono::actif()) {
    chrono::publier(webkit_web_view_get_uri(vue));
    return;
  }
  std::printf("ordalis: page chargée %s\n", webkit_web_view_get_uri(vue));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  chrono::marquer("main");
  for (const ordalis::config::FichierEmbarque& f : ordalis::config::table_pages()) {
    std::string nom(f.cle.substr(1));
    std::optional<std::string> octets = ordalis::config::fichier_embarque(nom);
    if (!octets) continue;
    std::string type = ordalis::config::type_contenu(f.cle, *octets);
    s_fichiers[std::string(f.cle)] = {std::move(type), std::move(*octets)};
  }

  chrono::marquer("fichiers décompressés d'avance");
  gtk_init(&argc, &argv);
  chrono::marquer("GTK");
  WebKitWebContext* contexte = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(contexte, "ordalis", servir, nullptr, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, "ordalis");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, "ordalis");
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1280, 860);
  GtkWidget* vue = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(vue, "load-changed", G_CALLBACK(sur_chargement), nullptr);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  chrono::marquer("fenêtre et vue créées");
  gtk_widget_show_all(fenetre);
  chrono::marquer("fenêtre montrée");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), "ordalis://localhost/Hub.html");
  gtk_main();
  return 0;
}
