#include "config/verrou_navigation.h"

#include <string>

#include "stockage/codage.h"

namespace ordalis::config {

namespace {

constexpr std::string_view kLecteurPdf = "webkit-pdfjs-viewer://pdfjs/web/viewer.html";

bool de_l_application(std::string_view a) {
  return a.starts_with("ordalis://localhost/") || a.starts_with("blob:ordalis://localhost/");
}

// Le lecteur lit le document à montrer dans son argument « file » : seul un document de
// l'application (ou aucun, le moteur lui passe alors la réponse elle-même) est admis. Tout autre
// argument est refusé, pour qu'aucun ne puisse lui en désigner un autre.
bool lecteur_acceptable(std::string_view a) {
  a = a.substr(0, a.find('#'));
  if (!a.starts_with(kLecteurPdf)) return false;
  std::string_view requete = a.substr(kLecteurPdf.size());
  if (requete.empty()) return true;
  if (requete.front() != '?') return false;
  requete.remove_prefix(1);
  while (!requete.empty()) {
    const std::size_t fin = requete.find('&');
    const std::string_view morceau = requete.substr(0, fin);
    if (!morceau.starts_with("file=")) return false;
    const std::string fichier = stockage::decoder_pourcent_brut(morceau.substr(5));
    if (!fichier.empty() && !de_l_application(fichier)) return false;
    if (fin == std::string_view::npos) break;
    requete.remove_prefix(fin + 1);
  }
  return true;
}

}  // namespace

bool adresse_lecteur_pdf(std::string_view a) { return a.starts_with("webkit-pdfjs-viewer:"); }

bool reponse_pdf_de_l_application(std::string_view adresse, std::string_view type_mime) {
  return type_mime == "application/pdf" && de_l_application(adresse);
}

Navigation decider_navigation(std::string_view a, bool pdf_en_attente) {
  // Le moteur donne le schéma et l'hôte déjà en minuscules ; le préfixe inclut la barre après
  // l'hôte, pour que « ordalis://localhost.evil/ » ou « ordalis://localhost:81/ » ne passent pas.
  if (a.starts_with("ordalis://localhost/")) return Navigation::autoriser;
  if (a == "about:blank" || a == "about:srcdoc") return Navigation::autoriser;
  if (a.starts_with("blob:ordalis://localhost/")) return Navigation::autoriser;
  if (adresse_lecteur_pdf(a)) {
    return pdf_en_attente && lecteur_acceptable(a) ? Navigation::autoriser : Navigation::ignorer;
  }
  if (a.starts_with("https://")) return Navigation::lien_externe;
  return Navigation::ignorer;
}

}  // namespace ordalis::config
