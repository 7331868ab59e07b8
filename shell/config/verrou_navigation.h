// Ce que le cadre principal a le droit d'afficher : les pages de l'application seulement.
#pragma once

#include <string_view>

namespace ordalis::config {

enum class Navigation {
  autoriser,     // ordalis://localhost/…, about:blank, about:srcdoc, blob: de l'application, lecteur PDF
  lien_externe,  // https : confié au navigateur du système, jamais affiché ici
  ignorer,       // tout le reste (http:, file:, data:, autres schémas ou hôtes)
};

// `pdf_en_attente` : une réponse PDF de l'application vient d'être acceptée pour affichage (voir
// reponse_pdf_de_l_application) ; le lecteur PDF du moteur n'est admis que pour elle.
Navigation decider_navigation(std::string_view adresse, bool pdf_en_attente = false);

// Vrai pour l'adresse du lecteur PDF du moteur (« webkit-pdfjs-viewer: »), acceptable ou non.
bool adresse_lecteur_pdf(std::string_view adresse);

// Vrai pour une réponse PDF servie par l'application elle-même (ordalis://localhost/ ou un blob:
// de cette origine) : c'est la seule que le lecteur PDF a le droit de montrer.
bool reponse_pdf_de_l_application(std::string_view adresse, std::string_view type_mime);

}  // namespace ordalis::config
