/*
 * Builds the configuration from constants: it parses the version text, composes the
 * Content-Security-Policy and fills one structure. A version that does not parse stops the build,
 * and its error is passed up unchanged. A separate helper runs a function on a thread with a
 * chosen stack size and waits for it to end.
 */
#include "config/configuration.h"

#include <pthread.h>

#include <cerrno>
#include <charconv>

namespace ordalis::config {

namespace {

bool lire_nombre(std::string_view texte, int& nombre) {
  // Pas de zéro en tête (sauf « 0 »), seulement des chiffres.
  if (texte.empty() || (texte.size() > 1 && texte[0] == '0')) return false;
  for (char c : texte)
    if (c < '0' || c > '9') return false;
  // from_chars also reports overflow, so 99999999999 is refused rather than wrapped.
  auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), nombre);
  return erreur == std::errc() && fin == texte.data() + texte.size();
}

bool etiquette_valide(std::string_view texte) {
  if (texte.empty()) return false;
  std::size_t debut = 0;
  // The "<=" catches an empty last label. For "a.", debut reaches 2, which is the size; fin is
  // then 2 as well and the text is refused. For "a", debut also becomes 2, but past the size, and
  // the loop ends.
  while (debut <= texte.size()) {
    std::size_t fin = texte.find('.', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    if (fin == debut) return false;
    for (std::size_t i = debut; i < fin; ++i) {
      char c = texte[i];
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    debut = fin + 1;
  }
  return true;
}

}  // namespace

Resultat<Version> lire_version(std::string_view texte) {
  const Statut invalide = Statut::erreur("version invalide : « " + std::string(texte) + " »");
  Version v;
  // The "+" part is cut off before looking for "-", because it may contain hyphens itself:
  // "1.0.0+a-b" has a build label and no pre-release.
  std::size_t plus = texte.find('+');
  if (plus != std::string_view::npos) {
    v.construction = std::string(texte.substr(plus + 1));
    if (!etiquette_valide(v.construction)) return invalide;
    texte = texte.substr(0, plus);
  }
  std::size_t tiret = texte.find('-');
  if (tiret != std::string_view::npos) {
    v.pre_publication = std::string(texte.substr(tiret + 1));
    if (!etiquette_valide(v.pre_publication)) return invalide;
    texte = texte.substr(0, tiret);
  }
  std::size_t p1 = texte.find('.');
  // For "1.3.1", p1 is 1 and p2 is 3. A third dot would stay in the last part, where lire_nombre
  // refuses it.
  std::size_t p2 = p1 == std::string_view::npos ? p1 : texte.find('.', p1 + 1);
  if (p2 == std::string_view::npos) return invalide;
  if (!lire_nombre(texte.substr(0, p1), v.majeure) || !lire_nombre(texte.substr(p1 + 1, p2 - p1 - 1), v.mineure) ||
      !lire_nombre(texte.substr(p2 + 1), v.correctif))
    return invalide;
  return v;
}

std::string politique_securite() {
  std::string connect =
      "connect-src 'self' ipc: http://ipc.localhost ordalis-data: http://ordalis-data.localhost blob: ";
  // The text above already ends with a space; the origins in the loop bring their own.
  connect += kOrigineDepot;
  for (std::string_view origine : kOriginesIA) {
    connect += ' ';
    connect += origine;
  }
  return "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
         "font-src 'self'; img-src 'self' data: blob:; media-src 'self' blob:; " +
         connect + "; frame-src blob:; object-src blob:; base-uri 'self'; form-action 'none'";
}

Resultat<Configuration> construire_configuration() {
  Resultat<Version> version = lire_version(kTexteVersion);
  if (!version.est_ok()) return version.statut();
  Configuration c;
  c.identifiant = std::string(kIdentifiant);
  c.nom = std::string(kNomProduit);
  c.version = std::move(version).valeur();
  c.description = std::string(kDescription);
  c.politique_securite = politique_securite();
  return c;
}

namespace {
void* lancer_travail(void* argument) {
  (*static_cast<const std::function<void()>*>(argument))();
  return nullptr;
}
}  // namespace

int executer_sur_fil(const std::function<void()>& travail, std::size_t pile) {
  pthread_attr_t attributs;
  if (int e = pthread_attr_init(&attributs); e != 0) return e;
  int e = pthread_attr_setstacksize(&attributs, pile);
  pthread_t fil;
  // Passing the address of travail is enough, because the join below keeps this call, and so the
  // reference, alive until the thread ends.
  if (e == 0) e = pthread_create(&fil, &attributs, lancer_travail, const_cast<std::function<void()>*>(&travail));
  // The attributes are no longer needed once the thread exists, and they are released on the error
  // path too.
  pthread_attr_destroy(&attributs);
  if (e != 0) return e;
  return pthread_join(fil, nullptr);
}

}  // namespace ordalis::config
