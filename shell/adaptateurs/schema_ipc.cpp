#include "adaptateurs/schema_ipc.h"

#include <cctype>
#include <memory>

#include "adaptateurs/corps_requete.h"
#include "adaptateurs/pool_taches.h"
#include "plateforme/chrono.h"
#include "pont/origine.h"
#include "pont/requete_ipc.h"

namespace ordalis::plateforme {
namespace {

struct Contexte {
  const pont::TableCommandes* table;
  pont::Executeur* executeur;
};

std::string minuscules(const char* s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool vue_dans_une_fenetre(WebKitWebView* vue) {
  if (!vue) return false;
  GtkWidget* haut = gtk_widget_get_toplevel(GTK_WIDGET(vue));
  return haut && gtk_widget_is_toplevel(haut) && GTK_IS_WINDOW(haut);
}

void terminer(WebKitURISchemeRequest* requete, pont::ReponseIpc reponse) {
  // Le texte passe au flux sans copie : GBytes le libère quand WebKit a fini de le lire.
  auto* corps = new std::string(std::move(reponse.corps));
  GBytes* octets = g_bytes_new_with_free_func(
      corps->data(), corps->size(), [](gpointer d) { delete static_cast<std::string*>(d); }, corps);
  const gint64 taille = static_cast<gint64>(g_bytes_get_size(octets));
  GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
  g_bytes_unref(octets);
  WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(flux, taille);
  webkit_uri_scheme_response_set_status(r, static_cast<guint>(reponse.statut), nullptr);
  webkit_uri_scheme_response_set_content_type(r, reponse.type.c_str());
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Cache-Control", "no-store");
  if (reponse.autoriser_origine) {
    soup_message_headers_append(entetes, "Access-Control-Allow-Origin", std::string(pont::kOrigineApp).c_str());
  }
  webkit_uri_scheme_response_set_http_headers(r, entetes);
  webkit_uri_scheme_request_finish_with_response(requete, r);
  g_object_unref(r);
  g_object_unref(flux);
}

// La requête lue jusqu'au bout : la commande part, et sa réponse terminera la requête.
void aiguiller(const Contexte& ctx, WebKitURISchemeRequest* requete, pont::RequeteIpc lu) {
  // Demandée maintenant : la fenêtre a pu se fermer pendant la lecture d'un gros corps.
  WebKitWebView* vue = webkit_uri_scheme_request_get_web_view(requete);
  lu.depuis_fenetre = vue_dans_une_fenetre(vue);
  lu.vue = vue;
  pont::traiter_requete_ipc(*ctx.table, *ctx.executeur, std::move(lu), [requete](pont::ReponseIpc reponse) {
    sur_boucle_principale([requete, reponse = std::move(reponse)]() mutable {
      terminer(requete, std::move(reponse));
      g_object_unref(requete);
    });
  });
}

void sur_requete(WebKitURISchemeRequest* requete, gpointer donnee) {
  chrono::marquer_premiere("première requête ipc:");
  chrono::Cumul mesure("schéma ipc: (réception)");
  auto* ctx = static_cast<Contexte*>(donnee);
  pont::RequeteIpc lu;
  const char* methode = webkit_uri_scheme_request_get_http_method(requete);
  lu.methode = methode ? methode : "GET";
  lu.chemin = webkit_uri_scheme_request_get_path(requete);
  if (SoupMessageHeaders* entetes = webkit_uri_scheme_request_get_http_headers(requete)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, entetes);
    const char *nom, *valeur;
    while (soup_message_headers_iter_next(&it, &nom, &valeur)) lu.entetes[minuscules(nom)] = valeur;
  }
  // La requête reste vivante jusqu'à sa réponse, qui peut venir d'un fil de travail.
  g_object_ref(requete);
  // L'origine d'abord : une page étrangère ne fait même pas lire son corps.
  auto origine = lu.entetes.find("origin");
  if (origine == lu.entetes.end() || !pont::origine_autorisee(origine->second)) {
    aiguiller(*ctx, requete, std::move(lu));
    return;
  }
  // Chaque commande a sa borne : un corps plus gros n'est lu que jusqu'à elle, et la commande refusée.
  const std::uint64_t borne = pont::corps_max_du_chemin(lu.chemin);
  lire_corps_requete_plus_tard(requete, borne, [ctx, requete, lu = std::move(lu)](CorpsLu corps) mutable {
    lu.corps = std::move(corps.octets);
    lu.corps_tronque = corps.tronque;
    aiguiller(*ctx, requete, std::move(lu));
  });
}

}  // namespace

void installer_schema_ipc(WebKitWebContext* contexte, const pont::TableCommandes& table, pont::Executeur& executeur) {
  auto* ctx = new Contexte{&table, &executeur};
  webkit_web_context_register_uri_scheme(contexte, kSchemaIpc, sur_requete, ctx,
                                         [](gpointer d) { delete static_cast<Contexte*>(d); });
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, kSchemaIpc);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, kSchemaIpc);
}

}  // namespace ordalis::plateforme
