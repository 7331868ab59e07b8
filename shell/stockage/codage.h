// Les codages de texte du magasin : décodage « pourcent », texte JSON, contrôle UTF-8.
#pragma once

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

// Vrai quand les octets forment de l'UTF-8 valide (ni surrogat, ni forme trop longue, ≤ U+10FFFF).
bool est_utf8(std::string_view octets);

// Les octets en UTF-8 valide : chaque plus longue séquence invalide devient un U+FFFD.
std::string utf8_remplace(std::string_view octets);

}  // namespace ordalis::stockage
