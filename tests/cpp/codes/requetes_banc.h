// Les recherches par mots du banc de l'index (bench/codes) : des mots courants sur les quatre codes
// réels, seuls ou à plusieurs. Le banc les chronomètre ; les essais vérifient leurs réponses.
#pragma once

namespace ordalis::codes::essai {

inline constexpr const char* kMotsDuBanc[] = {
    "licenciement",          "salarié",          "cotisations sociales",   "responsabilité",
    "contrat de travail",    "délai",            "recours",                "administration",
    "exploitation agricole", "pêche maritime",   "assurance maladie",      "indemnité",
    "décision",              "obligation",       "employeur",              "sécurité",
    "pension",               "convention collective", "durée du travail",  "rupture conventionnelle",
    "accident du travail",   "prestations familiales", "bail rural",       "médecin du travail",
    "silence vaut acceptation"};

}  // namespace ordalis::codes::essai
