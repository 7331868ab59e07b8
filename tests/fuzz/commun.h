// Ce que partagent les cibles de fuzzing : découpe de l'entrée, dossier temporaire, contrôle d'un
// invariant (un écart arrête le fuzzer comme un plantage, l'entrée est gardée).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#define EXIGER(condition)                                                           \
  do {                                                                              \
    if (!(condition)) {                                                             \
      std::fprintf(stderr, "invariant rompu : %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace ordalis::fuzz {

inline std::string_view entree(const std::uint8_t* donnees, std::size_t taille) {
  return {reinterpret_cast<const char*>(donnees), taille};
}

// Coupe au premier `separateur` : ce qui précède et ce qui suit (tout, et rien, sans séparateur).
inline std::pair<std::string_view, std::string_view> couper(std::string_view texte, std::string_view separateur) {
  const std::size_t p = texte.find(separateur);
  if (p == std::string_view::npos) return {texte, {}};
  return {texte.substr(0, p), texte.substr(p + separateur.size())};
}

inline std::vector<std::string_view> lignes(std::string_view texte) {
  std::vector<std::string_view> r;
  while (!texte.empty()) {
    auto [ligne, reste] = couper(texte, "\n");
    r.push_back(ligne);
    if (ligne.size() == texte.size()) break;
    texte = reste;
  }
  return r;
}

// Un dossier temporaire pour toute la vie du processus (en mémoire quand /dev/shm existe).
inline const std::filesystem::path& dossier_processus() {
  static const std::filesystem::path dossier = [] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string modele = base + "/ordalis-fuzz-XXXXXX";
    const char* d = ::mkdtemp(modele.data());
    if (!d) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dossier_processus(), ec);
    });
    return std::filesystem::path(d);
  }();
  return dossier;
}

}  // namespace ordalis::fuzz
