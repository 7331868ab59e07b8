/*
 * Answers the pages' ordalis-data: requests and the messages they post to ordalisMagasin, handing
 * both to the functions of stockage. A request is turned into a RequeteMagasin, run through
 * protocole_donnees and finished before the callback returns. A message becomes a MessageMagasin
 * for traiter_message, whose Statut decides between a null reply and an error reply. The two
 * brancher_ functions only attach these callbacks to WebKit.
 */
#include "adaptateurs/schema_magasin.h"

#include <string>

#include "adaptateurs/application.h"
#include "adaptateurs/corps_requete.h"
#include "plateforme/chrono.h"
#include "stockage/protocole.h"

namespace ordalis::plateforme {

namespace {

stockage::RequeteMagasin lire_requete(WebKitURISchemeRequest* requete) {
  stockage::RequeteMagasin r;
  const char* methode = webkit_uri_scheme_request_get_http_method(requete);
  // WebKit may give no method; the request then counts as a GET. A missing Origin header likewise
  // leaves origine at its default.
  r.methode = methode != nullptr ? methode : "GET";
  r.adresse = stockage::adresse_de_uri(webkit_uri_scheme_request_get_uri(requete));
  if (SoupMessageHeaders* entetes = webkit_uri_scheme_request_get_http_headers(requete)) {
    if (const char* origine = soup_message_headers_get_one(entetes, "Origin")) r.origine = origine;
  }
  // Lu sur place : les requêtes du magasin sont synchrones dans la page et doivent s'appliquer dans
  // leur ordre d'arrivée ; leurs corps sont petits.
  r.corps = lire_corps_requete(requete).octets.value_or("");
  return r;
}

void sur_requete(WebKitURISchemeRequest* requete, gpointer) {
  chrono::marquer_premiere("première requête ordalis-data:");
  chrono::Cumul mesure("schéma ordalis-data: (magasin)");
  const stockage::ReponseMagasin reponse = stockage::protocole_donnees(lire_requete(requete));
  // g_bytes_new copies the body, because WebKit may still be reading the stream after this
  // function has returned and destroyed reponse.
  GBytes* octets = g_bytes_new(reponse.corps.data(), reponse.corps.size());
  GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
  WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(flux, static_cast<gint64>(reponse.corps.size()));
  webkit_uri_scheme_response_set_status(r, reponse.statut, nullptr);
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [nom, valeur] : reponse.entetes) {
    soup_message_headers_append(entetes, nom.c_str(), valeur.c_str());
    if (nom == "Content-Type") webkit_uri_scheme_response_set_content_type(r, valeur.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(r, entetes);  // prend les en-têtes
  webkit_uri_scheme_request_finish_with_response(requete, r);
  g_object_unref(r);
  g_object_unref(flux);
  g_bytes_unref(octets);
}

// Anything but a string gives an empty text: for {op: 3}, reading "op" returns "", so
// traiter_message can't tell a missing property from an empty one.
std::string propriete(JSCValue* objet, const char* nom) {
  JSCValue* v = jsc_value_object_get_property(objet, nom);
  std::string texte;
  if (v != nullptr && jsc_value_is_string(v)) {
    char* t = jsc_value_to_string(v);  // UTF-8 ; un surrogat isolé y devient U+FFFD
    texte = t;
    g_free(t);
  }
  if (v != nullptr) g_object_unref(v);
  return texte;
}

gboolean sur_message(WebKitUserContentManager*, JSCValue* valeur, WebKitScriptMessageReply* reponse, gpointer) {
  if (!jsc_value_is_object(valeur)) {
    webkit_script_message_reply_return_error_message(reponse, "inconnu");
    return TRUE;
  }
  const stockage::MessageMagasin message{propriete(valeur, "j"), propriete(valeur, "op"), propriete(valeur, "k"),
                                         propriete(valeur, "v")};
  const Statut s = stockage::traiter_message(message, stockage::Magasin::ouvert());
  if (s.est_ok()) {
    JSCValue* rien = jsc_value_new_null(jsc_value_get_context(valeur));
    webkit_script_message_reply_return_value(reponse, rien);
    g_object_unref(rien);
  } else {
    webkit_script_message_reply_return_error_message(reponse, s.texte().c_str());
  }
  // TRUE tells WebKit that the reply is handled here; both branches above have already answered.
  return TRUE;
}

}  // namespace

void brancher_schema_magasin(WebKitWebContext* contexte) {
  enregistrer_schema(contexte, "ordalis-data", sur_requete, nullptr);
}

void brancher_messages_magasin(WebKitUserContentManager* contenus) {
  // The signal is connected before the name is registered, so no message can arrive without a
  // listener. The detail after :: must stay equal to the registered name.
  g_signal_connect(contenus, "script-message-with-reply-received::ordalisMagasin", G_CALLBACK(sur_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(contenus, "ordalisMagasin", nullptr);
}

}  // namespace ordalis::plateforme
