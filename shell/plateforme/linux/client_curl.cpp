/*
 * Fetches the body of an https address through libcurl in one blocking call, up to a size limit.
 * Each call builds its own handle, and curl hands the received bytes to a callback that fills a
 * buffer local to that call. A body cut at the limit still counts as a success and returns its
 * first bytes, while a transport failure or an HTTP status of 400 or above becomes an error text.
 */
#include "plateforme/linux/client_curl.h"

#include <curl/curl.h>

#include <mutex>

namespace ordalis::plateforme {
namespace {

struct Reception {
  std::string corps;
  std::size_t max;
  bool coupe = false;  // notre borne a arrêté la lecture : ce n'est pas une erreur
};

size_t recevoir(char* octets, size_t taille, size_t nombre, void* donnee) {
  auto* r = static_cast<Reception*>(donnee);
  std::size_t n = taille * nombre;
  // Cannot wrap, since corps never grows past max. With max at 10 and 8 bytes held, a block of 5
  // keeps 2 and stops the transfer; a block of exactly 2 fits and leaves coupe false.
  std::size_t place = r->max - r->corps.size();
  if (n > place) {
    r->corps.append(octets, place);
    r->coupe = true;
    return 0;  // curl s'arrête sur CURLE_WRITE_ERROR
  }
  r->corps.append(octets, n);
  return n;
}

}  // namespace

ClientCurl::ClientCurl(Options options) : options_(std::move(options)) {
  static std::once_flag une_fois;
  std::call_once(une_fois, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Resultat<std::string> ClientCurl::obtenir(const std::string& adresse) {
  CURL* c = curl_easy_init();
  if (!c) return Statut::erreur("client HTTP indisponible");
  char message[CURL_ERROR_SIZE] = "";
  Reception reception{std::string(), options_.octets_max};
  curl_easy_setopt(c, CURLOPT_URL, adresse.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.autorites.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options_.autorites.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options_.delai_ms);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // fils de travail : pas de SIGALRM
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recevoir);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reception);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Ordalis");
  CURLcode code = curl_easy_perform(c);
  curl_easy_cleanup(c);
  // Curl reports the same code for any refused write, so coupe is what tells our own limit apart
  // from a real failure.
  if (code == CURLE_WRITE_ERROR && reception.coupe) code = CURLE_OK;
  if (code != CURLE_OK) return Statut::erreur(message[0] ? message : curl_easy_strerror(code));
  return std::move(reception.corps);
}

}  // namespace ordalis::plateforme
