/*
 * Answers an ordalis: request with the bytes of an embedded page, or with an empty 404 when the
 * address isn't the application's or no page matches its path. servir_page checks the host, has
 * servir_adresse find the page, then hands the bytes to WebKit without copying them. Each path
 * finishes the request exactly once, so a new early exit must call finir_statut before returning.
 */
#include "adaptateurs/schema_pages.h"

#include <libsoup/soup.h>

#include <optional>

#include "config/pages_embarquees.h"
#include "plateforme/chrono.h"

namespace ordalis::plateforme {

namespace {

void finir_statut(WebKitURISchemeRequest* requete, int statut, const char* raison) {
  GInputStream* vide = g_memory_input_stream_new();
  WebKitURISchemeResponse* reponse = webkit_uri_scheme_response_new(vide, 0);
  webkit_uri_scheme_response_set_status(reponse, statut, raison);
  webkit_uri_scheme_response_set_content_type(reponse, "text/plain");
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  g_object_unref(reponse);
  g_object_unref(vide);
}

// Seul l'hôte localhost porte les pages ; ordalis://autre/ n'est pas l'application.
bool hote_application(const char* adresse) {
  g_autoptr(GUri) uri = g_uri_parse(adresse, G_URI_FLAGS_ENCODED, nullptr);
  // An address that can't be parsed gives a null uri and is refused. g_uri_get_port returns -1
  // when no port is written, so localhost/a passes while localhost:80/a gives 80 and ends in a
  // 404.
  return uri != nullptr && g_strcmp0(g_uri_get_host(uri), "localhost") == 0 && g_uri_get_port(uri) == -1;
}

}  // namespace

void servir_page(WebKitURISchemeRequest* requete, gpointer donnee) {
  chrono::marquer_premiere("première requête ordalis:");
  chrono::Cumul mesure("schéma ordalis: (tout)");
  const std::string& politique = *static_cast<const std::string*>(donnee);
  // The lookup below sees only the path, so another host has to be turned away here.
  if (!hote_application(webkit_uri_scheme_request_get_uri(requete))) {
    finir_statut(requete, 404, "Not Found");
    return;
  }
  std::optional<config::PageServie> page;
  {
    chrono::Cumul decompression("schéma ordalis: décompression Brotli");
    page = config::servir_adresse(config::table_pages(), webkit_uri_scheme_request_get_path(requete));
  }
  if (!page) {
    finir_statut(requete, 404, "Not Found");
    return;
  }
  // The string moves to the heap so that the GBytes can point into it; the free function deletes
  // it once the last reference is gone, which may be after this function returns.
  std::string* octets = new std::string(std::move(page->octets));
  GBytes* bytes = g_bytes_new_with_free_func(
      octets->data(), octets->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, octets);
  GInputStream* flux = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reponse = webkit_uri_scheme_response_new(flux, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_status(reponse, 200, "OK");
  webkit_uri_scheme_response_set_content_type(reponse, page->type.c_str());
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Content-Type", page->type.c_str());
  if (page->est_page) soup_message_headers_append(entetes, "Content-Security-Policy", politique.c_str());
  webkit_uri_scheme_response_set_http_headers(reponse, entetes);  // prend les en-têtes
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  g_object_unref(reponse);
  g_object_unref(flux);
  g_bytes_unref(bytes);
}

}  // namespace ordalis::plateforme
