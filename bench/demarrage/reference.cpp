// Référence du banc de démarrage : le strict minimum WebKitGTK. Une fenêtre 1280 × 860, une vue,
// une page de N octets servie par le schéma banc:, puis la même ligne qu'ordalis au chargement.
// Usage : banc_demarrage_reference <taille de la page en octets>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string s_page;

void servir(WebKitURISchemeRequest* requete, gpointer) {
  GInputStream* flux = g_memory_input_stream_new_from_data(s_page.data(), gssize(s_page.size()), nullptr);
  webkit_uri_scheme_request_finish(requete, flux, gint64(s_page.size()), "text/html");
  g_object_unref(flux);
}

void sur_chargement(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer) {
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  std::printf("ordalis: page chargée %s\n", webkit_web_view_get_uri(vue));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t taille = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4096;
  s_page = "<!DOCTYPE html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Référence</title></head><body><p>";
  while (s_page.size() + 18 < taille) s_page += "texte de remplissage ";
  s_page.resize(taille > 18 ? taille - 18 : s_page.size());
  s_page += "</p></body></html>";

  gtk_init(&argc, &argv);
  WebKitWebContext* contexte = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(contexte, "banc", servir, nullptr, nullptr);
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1280, 860);
  GtkWidget* vue = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(vue, "load-changed", G_CALLBACK(sur_chargement), nullptr);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(fenetre);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), "banc://localhost/page.html");
  gtk_main();
  return 0;
}
