// Ce que le cadre principal a le droit d'afficher : les pages de l'application seulement.
#pragma once

#include <string_view>

namespace ordalis::config {

enum class Navigation {
  autoriser,     // ordalis://localhost/…, about:blank, about:srcdoc, blob: de l'application, lecteur PDF
  lien_externe,  // https : confié au navigateur du système, jamais affiché ici
  ignorer,       // tout le reste (http:, file:, data:, autres schémas ou hôtes)
};

Navigation decider_navigation(std::string_view adresse);

}  // namespace ordalis::config
