// La configuration de l'application : identité, fenêtre, politique de sécurité des pages.
// Ce sont des constantes ; elle est construite une fois au démarrage, sur un fil à pile de 8 Mio.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "plateforme/statut.h"

namespace ordalis::config {

inline constexpr std::string_view kIdentifiant = "com.ordalis.ordalis";
inline constexpr std::string_view kNomProduit = "Ordalis";
inline constexpr std::string_view kTexteVersion = ORDALIS_TEXTE_VERSION;  // de package.json, par CMake
inline constexpr std::string_view kDescription = "Ordalis — suite d'outils juridiques (etudes et pratique)";

// Origines https que les pages peuvent joindre : réglages, chacun une origine nue.
inline constexpr std::string_view kOrigineDepot =
    "https://depot.ordalis.page";  // catalogue, codes, flux de mise à jour
inline constexpr std::string_view kOriginesIA[] = {
    "https://api.anthropic.com", "https://api.openai.com",   "https://generativelanguage.googleapis.com",
    "https://api.mistral.ai",    "https://api.deepseek.com", "https://api.perplexity.ai",
};

struct Version {
  int majeure = 0, mineure = 0, correctif = 0;
  std::string pre_publication, construction;  // vides dans cette version
};

// « 1.3.1 », « 1.3.1-beta.2+abc » : une version sémantique, ou l'erreur qui dit pourquoi non.
Resultat<Version> lire_version(std::string_view texte);

struct DefinitionFenetre {
  std::string etiquette = "main";
  std::string page_depart = "Hub.html";
  std::string titre = "Ordalis";
  int largeur = 1280, hauteur = 860;
  int largeur_min = 860, hauteur_min = 560;
  bool centree = true;
  bool redimensionnable = true;
};

struct Configuration {
  std::string identifiant;
  std::string nom;
  Version version;
  std::string description;
  DefinitionFenetre fenetre;
  std::string politique_securite;  // envoyée telle quelle avec chaque page HTML
};

// Le texte exact de l'en-tête Content-Security-Policy (directives dans leur ordre fixe).
std::string politique_securite();

// Construit la configuration ; échoue seulement si une constante ne se lit pas (la version).
Resultat<Configuration> construire_configuration();

// Exécute `travail` sur un fil neuf dont la pile fait `pile` octets, et l'attend aussitôt.
// Rend 0, ou le code d'erreur de la création du fil (le travail n'a alors pas tourné).
int executer_sur_fil(const std::function<void()>& travail, std::size_t pile);

inline constexpr std::size_t kPileConfiguration = 8u * 1024u * 1024u;
inline constexpr int kSortieConfigurationRatee = 101;

}  // namespace ordalis::config
