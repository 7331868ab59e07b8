#include "codes/numero.h"

#include "codes/unicode.h"

namespace ordalis::codes {
namespace {

bool est_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Les étapes de la forme normale, sur n'importe quelle suite de caractères ; `blanc` dit ce qu'est un
// blanc, `majuscules` met en capitales. Le chemin ASCII et le chemin ICU partagent ainsi leur ordre.
template <typename Texte, typename Blanc, typename Majuscules>
Texte normaliser(Texte t, Blanc blanc, Majuscules en_majuscules) {
  using Car = typename Texte::value_type;
  std::size_t debut = 0, fin = t.size();
  while (debut < fin && blanc(t[debut])) ++debut;
  while (fin > debut && blanc(t[fin - 1])) --fin;
  t = en_majuscules(t.substr(debut, fin - debut));
  auto oter_prefixe = [&](const char* prefixe) {
    std::size_t n = 0;
    while (prefixe[n] != 0) ++n;
    if (t.size() < n) return;
    for (std::size_t k = 0; k < n; ++k) {
      if (t[k] != static_cast<Car>(prefixe[k])) return;
    }
    while (n < t.size() && blanc(t[n])) ++n;
    t.erase(0, n);
  };
  oter_prefixe("ARTICLE");
  oter_prefixe("ART.");
  const Texte premier = {Car('P'), Car('R'), Car('E'), Car('M'), Car('I'), Car('E'), Car('R')};
  const Texte un_er = {Car('1'), Car('E'), Car('R')};
  Texte remplace;
  for (std::size_t k = 0; k < t.size();) {
    if (t.compare(k, premier.size(), premier) == 0) {
      remplace += un_er;
      k += premier.size();
    } else {
      remplace += t[k++];
    }
  }
  Texte garde;
  for (Car c : remplace) {
    if (!blanc(c) && c != Car('*') && c != Car('.')) garde += c;
  }
  return garde;
}

bool blanc_ascii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string normaliser_num(std::string_view numero) {
  // Presque tous les numéros sont ASCII : ni ICU ni conversion pour eux.
  if (est_ascii(numero)) {
    return normaliser(std::string(numero), blanc_ascii, [](std::string s) {
      for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      return s;
    });
  }
  return vers_utf8(normaliser(vers_u32(numero), est_blanc, [](const std::u32string& s) { return majuscules(s); }));
}

std::string garder_num(std::string_view numero) {
  std::string sortie;
  for (char32_t c : vers_u32(numero)) {
    if (!est_blanc(c) && c != U'*' && c != U'.') sortie += vers_utf8(std::u32string(1, c));
  }
  return sortie;
}

}  // namespace ordalis::codes
