// Qui peut parler au shell : les seules pages de l'application.
#pragma once

#include <optional>
#include <string_view>

namespace ordalis::pont {

// L'origine des pages de l'application, telle que WebKit l'envoie dans l'en-tête Origin.
inline constexpr std::string_view kOrigineApp = "ordalis://localhost";

// Vrai seulement pour l'origine exacte de l'application. WebKit n'applique pas CORS aux schémas
// propres : sans ce contrôle, une page étrangère chargée dans la fenêtre appellerait tout.
inline bool origine_autorisee(std::optional<std::string_view> origine) { return origine && *origine == kOrigineApp; }

}  // namespace ordalis::pont
