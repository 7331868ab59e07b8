#include "config/verrou_navigation.h"

namespace ordalis::config {

Navigation decider_navigation(std::string_view a) {
  // Le moteur donne le schéma et l'hôte déjà en minuscules ; le préfixe inclut la barre après
  // l'hôte, pour que « ordalis://localhost.evil/ » ou « ordalis://localhost:81/ » ne passent pas.
  if (a.starts_with("ordalis://localhost/")) return Navigation::autoriser;
  if (a == "about:blank" || a == "about:srcdoc") return Navigation::autoriser;
  if (a.starts_with("blob:ordalis://localhost/")) return Navigation::autoriser;
  if (a.starts_with("webkit-pdfjs-viewer:")) return Navigation::autoriser;
  if (a.starts_with("https://")) return Navigation::lien_externe;
  return Navigation::ignorer;
}

}  // namespace ordalis::config
