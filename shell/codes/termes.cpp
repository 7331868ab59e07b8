/*
 * Splits free text into lowercase terms, drops stop words and writes the rest as quoted FTS5
 * prefix phrases. They are joined by spaces, which FTS5 reads as AND, so a row must match every
 * term.
 */
#include "codes/termes.h"

#include "codes/unicode.h"

namespace ordalis::codes {

std::vector<std::string> termes_recherche(std::string_view q) {
  std::vector<std::string> termes;
  const std::u32string texte = vers_u32(q);
  auto candidat = [&](std::u32string morceau) {
    std::size_t debut = 0, fin = morceau.size();
    while (debut < fin && morceau[debut] == U'-') ++debut;
    while (fin > debut && morceau[fin - 1] == U'-') --fin;
    std::string terme = vers_utf8(minuscules(morceau.substr(debut, fin - debut)));
    if (!mot_vide(terme)) termes.push_back(std::move(terme));
  };
  std::u32string morceau;
  for (char32_t c : texte) {
    if (c == U'-' || est_alphanumerique(c)) {
      morceau += c;
    } else {
      candidat(std::move(morceau));
      // A moved-from string has an unspecified value, so it is emptied before the next run.
      morceau.clear();
    }
  }
  // The last run has no separator after it. If it is empty, mot_vide drops it.
  candidat(std::move(morceau));
  return termes;
}

bool mot_vide(std::string_view terme) {
  static const char* const kMotsVides[] = {"le", "la",  "de",  "du",  "un",  "et",  "ou",     "au",
                                           "en", "les", "des", "une", "aux", "art", "article"};
  std::size_t caracteres = 0;
  for (char c : terme) {
    // Skips UTF-8 continuation bytes (10xxxxxx): "é" is two bytes but one character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++caracteres;
  }
  if (caracteres < 2) return true;
  for (const char* mot : kMotsVides) {
    if (terme == mot) return true;
  }
  return false;
}

std::string terme_fts(std::string_view terme) {
  std::string phrase = "\"";
  for (char c : terme) {
    // A quote inside the term would end the FTS5 phrase early.
    if (c != '"') phrase += c;
  }
  return phrase + "\"*";
}

std::string requete_fts(std::string_view q) {
  std::string requete;
  for (const std::string& terme : termes_recherche(q)) {
    if (!requete.empty()) requete += ' ';
    requete += terme_fts(terme);
  }
  return requete;
}

}  // namespace ordalis::codes
