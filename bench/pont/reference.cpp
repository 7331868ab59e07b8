// Référence du banc du pont : une fenêtre WebKitGTK nue dont la page fait, par fetch, des
// allers-retours vers un schéma maison qui lit le corps et répond « null ». La page charge
// mesure.js (le même code de mesure que dans Ordalis) ; ses durées sont écrites sur la sortie.
// Usage : banc_pont_reference <mesure.js> <tours vide> <tours 10 Mo>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string s_page;

void repondre(WebKitURISchemeRequest* requete, const std::string& texte, const char* type) {
  auto* copie = new std::string(texte);
  GBytes* octets = g_bytes_new_with_free_func(copie->data(), copie->size(),
                                              [](gpointer d) { delete static_cast<std::string*>(d); }, copie);
  GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
  WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(flux, gint64(g_bytes_get_size(octets)));
  webkit_uri_scheme_response_set_content_type(r, type);
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(r, entetes);
  webkit_uri_scheme_request_finish_with_response(requete, r);
  g_object_unref(r);
  g_object_unref(flux);
  g_bytes_unref(octets);
}

void servir(WebKitURISchemeRequest* requete, gpointer) {
  if (g_strcmp0(webkit_uri_scheme_request_get_path(requete), "/page.html") == 0) {
    repondre(requete, s_page, "text/html");
    return;
  }
  // Comme le pont : le corps entier lu, puis une réponse JSON.
  if (GInputStream* corps = webkit_uri_scheme_request_get_http_body(requete)) {
    char tampon[64 * 1024];
    std::string lu;
    gssize n;
    while ((n = g_input_stream_read(corps, tampon, sizeof tampon, nullptr, nullptr)) > 0) lu.append(tampon, size_t(n));
    g_object_unref(corps);
  }
  repondre(requete, "null", "application/json");
}

// Le résultat arrive par le titre de la page : la sortie du processus web n'est pas la nôtre.
void sur_titre(WebKitWebView* vue, GParamSpec*, gpointer) {
  const char* titre = webkit_web_view_get_title(vue);
  if (!titre || !g_str_has_prefix(titre, "banc-pont")) return;
  std::printf("%s\n", titre);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage : %s <mesure.js> <tours vide> <tours 10 Mo>\n", argv[0]);
    return 2;
  }
  std::ifstream f(argv[1]);
  std::stringstream mesure;
  mesure << f.rdbuf();
  s_page = std::string("<!DOCTYPE html><meta charset=\"utf-8\"><title>banc</title><script>") + mesure.str() +
           "\nmesurerPont(corps => fetch('banc://localhost/vide', {method: 'POST', headers: {'Content-Type': corps ? "
           "'application/octet-stream' : 'application/json'}, body: corps || '{}'}).then(r => r.text()).then(JSON.parse), "
           "{vide: " + argv[2] + ", dixMo: " + argv[3] + "}).then(r => { document.title = 'banc-pont ' + JSON.stringify(r); }, e => { document.title = 'banc-pont-erreur ' + e; });"
           "</script>";
  gtk_init(&argc, &argv);
  WebKitWebContext* contexte = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(contexte, "banc", servir, nullptr, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, "banc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, "banc");
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1280, 860);
  GtkWidget* vue = webkit_web_view_new();
  g_signal_connect(vue, "notify::title", G_CALLBACK(sur_titre), nullptr);
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(fenetre);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), "banc://localhost/page.html");
  gtk_main();
  return 0;
}
