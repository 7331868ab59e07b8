// L'empreinte SHA-256 d'un texte, qui nomme le fichier d'une clé trop longue pour son nom codé.
#pragma once

#include <string>
#include <string_view>

namespace ordalis::stockage {

// Les 32 octets de l'empreinte SHA-256, en 64 chiffres hexadécimaux minuscules.
std::string empreinte_sha256(std::string_view octets);

}  // namespace ordalis::stockage
