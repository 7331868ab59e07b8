// Une borne sur l'imbrication d'un texte JSON venu du dehors, jugée avant toute analyse : écrire ou
// copier une valeur JSON se fait par récursion, et une valeur trop profonde épuiserait la pile.
#pragma once

#include <cstddef>
#include <string_view>

namespace ordalis::pont {

// Bien au-delà de tout JSON réel de l'application (un Code descend à quelques niveaux), et loin de
// ce qui menace la pile d'un fil de travail.
inline constexpr std::size_t kProfondeurJsonMax = 128;

// Vrai quand aucun objet ni tableau du texte n'est imbriqué à plus de `maximum` niveaux. Les
// crochets et accolades des chaînes ne comptent pas. Linéaire, sans récursion ; le texte n'a pas
// besoin d'être du JSON valide (l'analyse le dira ensuite).
bool profondeur_json_permise(std::string_view texte, std::size_t maximum = kProfondeurJsonMax);

}  // namespace ordalis::pont
