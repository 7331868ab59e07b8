// Les codages de texte que tout le programme partage : décodage « pourcent », texte JSON, lecture et
// contrôle de l'UTF-8, blancs Unicode aux deux bouts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ordalis::stockage {

// Décode chaque « % » suivi de deux chiffres hexadécimaux en l'octet qu'ils notent ; tout autre
// octet (« + » compris, et un « % » sans ses deux chiffres) reste tel quel. Les octets obtenus sont
// lus en UTF-8 : chaque plus longue séquence invalide devient un U+FFFD. N’échoue jamais.
std::string decoder_pourcent(std::string_view octets);
// Le même décodage, sans lecture UTF-8 : les octets tels que les « %XX » les donnent.
std::string decoder_pourcent_brut(std::string_view octets);

// Le texte en littéral de chaîne JSON, guillemets compris. Seuls « " », « \ » et les octets de
// contrôle (< 0x20) sont échappés ; tout le reste (« / », 0x7F, l'UTF-8) passe tel quel.
std::string json_texte(std::string_view texte);

// Vrai quand les octets forment de l'UTF-8 valide (ni surrogat, ni forme trop longue, ≤ U+10FFFF ;
// U+0000 compris).
bool est_utf8(std::string_view octets);
// Position (en octets) de la première séquence invalide, ou nullopt quand tout le texte est valide.
std::optional<std::size_t> premiere_faute_utf8(std::string_view octets);

// Le caractère qui commence à l'octet `i` : sa longueur et son point de code, ou rien s'il est mal
// formé (mêmes règles que est_utf8).
struct CaractereUtf8 {
  std::size_t longueur;
  char32_t point;
};
std::optional<CaractereUtf8> caractere_utf8(std::string_view octets, std::size_t i);

// Le texte sans les espaces Unicode (propriété White_Space) à ses deux bouts. Ce n'est ni isspace ni
// le trim de JavaScript : U+0085 est un espace, U+FEFF n'en est pas un. Un octet mal formé arrête le
// rognage de ce côté.
std::string_view rogner(std::string_view texte);

// Les octets en UTF-8 valide : chaque plus longue séquence invalide devient un U+FFFD.
std::string utf8_remplace(std::string_view octets);

}  // namespace ordalis::stockage
