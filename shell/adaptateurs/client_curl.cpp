/*
 * Fetches the body of one https address with a blocking GET, through a libcurl opened at run time.
 * The first request loads the library and fills a table of function pointers that later requests
 * share. Each request then creates its own handle, sets its options, gathers the body through a
 * bounded write callback and turns curl's code into a text or an error.
 */
#include "adaptateurs/client_curl.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <optional>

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
  // Cannot wrap below zero, since the body never grows past max. With max 100000 and 90000 bytes
  // held, a block of 16384 adds only 10000 and stops the transfer.
  std::size_t place = r->max - r->corps.size();
  if (n > place) {
    r->corps.append(octets, place);
    r->coupe = true;
    return 0;  // curl s'arrête sur CURLE_WRITE_ERROR
  }
  r->corps.append(octets, n);
  return n;
}

// libcurl, et ce qu'elle tire (OpenSSL, GnuTLS, LDAP, SSH…), n'est chargée qu'à la première
// requête : liée au programme, elle retardait chaque démarrage d'une vingtaine de millisecondes.
struct Curl {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
};

template <typename F>
bool prendre(void* bibliotheque, const char* nom, F& fonction) {
  fonction = reinterpret_cast<F>(dlsym(bibliotheque, nom));
  return fonction != nullptr;
}

const Curl* curl() {
  // Initialised once, even when several threads arrive together. A failure is kept too, so later
  // calls return nullptr without trying again. The library is never closed, which keeps the
  // pointers valid.
  static const std::optional<Curl> chargee = []() -> std::optional<Curl> {
    void* b = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (b == nullptr) return std::nullopt;
    Curl c{};
    decltype(&curl_global_init) global_init = nullptr;
    // The order matters: global_init runs last, only once every symbol has been found.
    if (!prendre(b, "curl_global_init", global_init) || !prendre(b, "curl_easy_init", c.easy_init) ||
        !prendre(b, "curl_easy_setopt", c.easy_setopt) || !prendre(b, "curl_easy_perform", c.easy_perform) ||
        !prendre(b, "curl_easy_cleanup", c.easy_cleanup) || !prendre(b, "curl_easy_strerror", c.easy_strerror) ||
        global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      return std::nullopt;
    }
    return c;
  }();
  return chargee ? &*chargee : nullptr;
}

}  // namespace

ClientCurl::ClientCurl(Options options) : options_(std::move(options)) {}

Resultat<std::string> ClientCurl::obtenir(const std::string& adresse) {
  const Curl* curl = plateforme::curl();
  CURL* c = curl != nullptr ? curl->easy_init() : nullptr;
  if (!c) return Statut::erreur("client HTTP indisponible");
  char message[CURL_ERROR_SIZE] = "";
  Reception reception{std::string(), options_.octets_max};
  curl->easy_setopt(c, CURLOPT_URL, adresse.c_str());
  curl->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  // easy_setopt is variadic, so numeric options must be passed as long.
  curl->easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.autorites.empty()) curl->easy_setopt(c, CURLOPT_CAINFO, options_.autorites.c_str());
  curl->easy_setopt(c, CURLOPT_TIMEOUT_MS, options_.delai_ms);
  curl->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // fils de travail : pas de SIGALRM
  // An HTTP status of 400 or more becomes an error instead of a body.
  curl->easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl->easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl->easy_setopt(c, CURLOPT_WRITEFUNCTION, &recevoir);
  curl->easy_setopt(c, CURLOPT_WRITEDATA, &reception);
  curl->easy_setopt(c, CURLOPT_USERAGENT, "Ordalis");
  CURLcode code = curl->easy_perform(c);
  curl->easy_cleanup(c);
  // A body cut at the bound counts as success; a write error without coupe remains a failure.
  if (code == CURLE_WRITE_ERROR && reception.coupe) code = CURLE_OK;
  if (code != CURLE_OK) return Statut::erreur(message[0] ? message : curl->easy_strerror(code));
  return std::move(reception.corps);
}

}  // namespace ordalis::plateforme
