/*
 * Fetches the update feed, checks its JSON and builds the reply for the page, including whether
 * the announced version is newer than the running one. maj_verifier does the blocking request and
 * hands the body to lire_resultat_maj, which needs no network. Only a missing or non-text version
 * makes a JSON object unreadable; the other fields fall back to defaults.
 */
#include "donnees/maj.h"

#include <algorithm>
#include <charconv>

#include "donnees/texte.h"

namespace ordalis::donnees {
namespace {

using pont::JsonOrdonne;

}  // namespace

std::uint64_t partie_version(std::string_view morceau) {
  std::string_view t = rogner(morceau);
  // One sign is dropped after trimming: " +12 " gives 12, while "++5" and "+ 5" fail the digit
  // test and give 0.
  if (t.starts_with('+')) t.remove_prefix(1);
  // from_chars refuse « + » et « - » en tête mais s'arrête sans erreur sur un reste : on exige la fin.
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::uint64_t n = 0;
  auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), n);
  // Digits alone can still overflow: 18446744073709551616 is out of range and gives 0.
  if (erreur != std::errc() || fin != t.data() + t.size()) return 0;
  return n;
}

std::vector<std::uint64_t> decouper_version(std::string_view version) {
  std::vector<std::uint64_t> parties;
  for (;;) {
    std::size_t point = version.find('.');
    // Without a dot, point is npos and substr takes all that remains. "1.3." yields 1, then 3,
    // then 0 for the empty tail.
    parties.push_back(partie_version(version.substr(0, point)));
    if (point == std::string_view::npos) break;
    version.remove_prefix(point + 1);
  }
  return parties;
}

bool plus_recente(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  // With a shared prefix, length decides: [1, 3, 0] is newer than [1, 3], and equal lists give
  // false.
  return a.size() > b.size();
}

pont::Reponse lire_resultat_maj(std::string_view corps, const ReglagesMaj& reglages) {
  const Statut illisible = Statut::erreur("réponse illisible");
  // Sans exceptions : un texte qui n'est pas du JSON (UTF-8 invalide compris) donne un objet « rejeté ».
  JsonOrdonne flux = JsonOrdonne::parse(corps.begin(), corps.end(), nullptr, false);
  if (flux.is_discarded() || !flux.is_object()) return illisible;
  auto version = flux.find("version");
  if (version == flux.end() || !version->is_string()) return illisible;
  const std::string& derniere = version->get_ref<const std::string&>();

  std::string lien = reglages.racine;
  auto l = flux.find("lien");
  // A link that does not start with racine is ignored and the reply carries racine instead.
  if (l != flux.end() && l->is_string() && l->get_ref<const std::string&>().starts_with(reglages.racine)) {
    lien = l->get<std::string>();
  }
  JsonOrdonne nouveautes = JsonOrdonne::array();
  auto n = flux.find("nouveautes");
  if (n != flux.end() && n->is_array()) {
    for (const JsonOrdonne& e : *n) {
      // The limit counts the strings kept, so skipped entries do not use up places.
      if (nouveautes.size() == kNouveautesMax) break;
      if (e.is_string()) nouveautes.push_back(e);  // les autres types ne comptent pas
    }
  }
  auto d = flux.find("date");
  std::string date = d != flux.end() && d->is_string() ? d->get<std::string>() : "";

  JsonOrdonne resultat = JsonOrdonne::object();
  resultat["courante"] = reglages.courante;
  resultat["derniere"] = derniere;
  resultat["nouvelle"] = plus_recente(decouper_version(derniere), decouper_version(reglages.courante));
  resultat["date"] = date;
  resultat["nouveautes"] = std::move(nouveautes);
  resultat["lien"] = lien;
  return resultat;
}

pont::Reponse maj_verifier(ClientHttps& client, const ReglagesMaj& reglages, const pont::Appel&) {
  Resultat<std::string> corps = client.obtenir(reglages.flux());
  if (!corps.est_ok()) return corps.statut();
  return lire_resultat_maj(corps.valeur(), reglages);
}

}  // namespace ordalis::donnees
