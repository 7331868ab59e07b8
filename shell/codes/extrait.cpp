#include "codes/extrait.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codes/classement.h"

namespace ordalis::codes {
namespace {

// Une occurrence d'une phrase dans la colonne de l'extrait, dans l'ordre de xInst.
struct Occurrence {
  int phrase;
  int position;
};

struct Jeton {
  std::size_t debut, fin;  // octets du texte
};

// Ce qui sert d'une ligne à l'autre sur la connexion (toujours sous le verrou de l'index) : le flux
// de décompression et les tableaux gardent leur place.
struct Extrait {
  TexteGarde texte;
  std::vector<int> tailles;  // jetons de chaque phrase
  std::vector<Occurrence> occurrences;
  std::vector<unsigned char> vues;
  std::vector<Jeton> jetons;    // par position, depuis le début du texte
  std::vector<int> phrases_au;  // positions des premiers jetons de phrase (au sens du texte)
  bool tout_decoupe = false;
  bool illisible = false;  // flux du texte gardé corrompu
  std::string sortie;
};

// Un passage du découpage : les jetons de texte[decalage, fiable), repris après le dernier jeton
// sûr. Un jeton qui touche `fiable` peut continuer plus loin : il n'est pas pris, et le passage
// s'arrête (coupe) pour décompresser davantage.
struct Passage {
  Extrait* e;
  const char* texte;
  std::size_t decalage, fiable;
  bool entier;  // texte entier décompressé : rien n'est coupé
  int jusqua;   // dernière position voulue
  bool coupe = false;
};

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int noter_jeton(void* contexte, int drapeaux, const char*, int, int debut, int fin) {
  auto& p = *static_cast<Passage*>(contexte);
  if (drapeaux & FTS5_TOKEN_COLOCATED) return SQLITE_OK;
  const std::size_t d = p.decalage + static_cast<std::size_t>(debut);
  const std::size_t f = p.decalage + static_cast<std::size_t>(fin);
  if (!p.entier && f >= p.fiable) {
    p.coupe = true;
    return SQLITE_DONE;
  }
  std::vector<Jeton>& jetons = p.e->jetons;
  // Un jeton ouvre une phrase quand un point ou deux-points le précède, blancs entre eux (au moins un).
  if (jetons.empty()) {
    p.e->phrases_au.push_back(0);
  } else {
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(d) - 1;
    char c = 0;
    for (; i >= 0; --i) {
      c = p.texte[i];
      if (!blanc(c)) break;
    }
    if (i != static_cast<std::ptrdiff_t>(d) - 1 && (c == '.' || c == ':'))
      p.e->phrases_au.push_back(static_cast<int>(jetons.size()));
  }
  jetons.push_back({d, f});
  return static_cast<int>(jetons.size()) > p.jusqua ? SQLITE_DONE : SQLITE_OK;
}

// La fin sûre d'un début de texte UTF-8 : avant son dernier caractère, peut-être incomplet.
std::size_t fin_sure(std::string_view debut) {
  std::size_t k = debut.size();
  while (k > 0 && (static_cast<unsigned char>(debut[k - 1]) & 0xC0) == 0x80) --k;
  return k > 0 ? k - 1 : 0;
}

// Les jetons du texte jusqu'à la position `jusqua` comprise (ou jusqu'à la fin du texte),
// décompressé à mesure : on reprend après le dernier jeton sûr, avec deux fois plus de texte.
int decouper(const Fts5ExtensionApi* api, Fts5Context* fts, Extrait& e, int jusqua) {
  while (!e.tout_decoupe && static_cast<int>(e.jetons.size()) <= jusqua) {
    const std::size_t reprise = e.jetons.empty() ? 0 : e.jetons.back().fin;
    const std::size_t voulu = static_cast<std::size_t>(jusqua + 1 - static_cast<int>(e.jetons.size()));
    // Près de huit octets par jeton en français : une reprise coûte peu, décompresser trop coûte.
    std::size_t cible = reprise + std::min<std::size_t>(voulu, 1u << 20) * 8 + 32;
    if (cible <= e.texte.debut().size()) cible = 2 * e.texte.debut().size();
    if (!e.texte.etendre(cible)) {
      e.illisible = true;
      return SQLITE_ERROR;
    }
    const std::string_view lu = e.texte.debut();
    const bool entier = e.texte.tout_lu();
    Passage p{&e, lu.data(), reprise, entier ? lu.size() : fin_sure(lu), entier, jusqua};
    const int rc = api->xTokenize(fts, lu.data() + reprise, static_cast<int>(p.fiable - reprise), &p, noter_jeton);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) return rc;
    if (entier && !p.coupe && static_cast<int>(e.jetons.size()) <= jusqua) e.tout_decoupe = true;
  }
  return SQLITE_OK;
}

// Le score d'une fenêtre de `n` jetons dès la position `depuis` : 1000 par phrase vue, 1 par
// occurrence de plus ; et, si `ajuste`, le début qui centre les occurrences, borné au texte.
int score_fenetre(Extrait& e, bool triees, int depuis, int n, int taille_doc, int* ajuste) {
  const std::int64_t jusqua = static_cast<std::int64_t>(depuis) + n;
  std::fill(e.vues.begin(), e.vues.end(), 0);
  int score = 0, premier = -1, dernier = 0;
  auto o = e.occurrences.begin();
  if (triees) {
    o = std::lower_bound(e.occurrences.begin(), e.occurrences.end(), depuis,
                         [](const Occurrence& x, int p) { return x.position < p; });
  }
  for (; o != e.occurrences.end(); ++o) {
    if (o->position >= jusqua) {
      if (triees) break;
      continue;
    }
    if (o->position < depuis) continue;
    const auto ph = static_cast<std::size_t>(o->phrase);
    score += e.vues[ph] ? 1 : 1000;
    e.vues[ph] = 1;
    if (premier < 0) premier = o->position;
    dernier = o->position + e.tailles[ph];
  }
  if (ajuste) {
    std::int64_t debut = premier - (n - (dernier - premier)) / 2;
    if (debut + n > taille_doc) debut = taille_doc - n;
    if (debut < 0) debut = 0;
    *ajuste = static_cast<int>(debut);
  }
  return score;
}

// Le plus haut score que peut avoir la fenêtre du début de phrase d'une occurrence en `position`,
// quand le découpage ne l'a pas atteinte : ce début est l'un des jetons entre le dernier début connu
// et l'occurrence (exclue). Le score d'une fenêtre ne baisse pas quand on la pousse vers la droite
// jusqu'à sa première occurrence : il suffit d'essayer ces débuts-là et le dernier possible.
int borne_phrase(Extrait& e, bool triees, int position, int n, int taille_doc) {
  const int connu = e.phrases_au.back();
  int borne = -1;
  if (connu == 0) borne = score_fenetre(e, triees, 0, n, taille_doc, nullptr) + 120;
  const int de = std::max(connu, 1), a = position - 1;
  if (de > a) return borne;
  borne = std::max(borne, score_fenetre(e, triees, a, n, taille_doc, nullptr) + 100);
  for (const Occurrence& o : e.occurrences) {
    if (o.position >= de && o.position <= a)
      borne = std::max(borne, score_fenetre(e, triees, o.position, n, taille_doc, nullptr) + 100);
  }
  return borne;
}

// Les occurrences qui se chevauchent comptent pour une : leur premier et leur dernier jeton.
struct Groupes {
  const Extrait& e;
  std::size_t suivante = 0;
  int debut = -1, fin = -1;
  void avancer() {
    debut = fin = -1;
    for (; suivante < e.occurrences.size(); ++suivante) {
      const Occurrence& o = e.occurrences[suivante];
      const int f = o.position - 1 + e.tailles[static_cast<std::size_t>(o.phrase)];
      if (debut < 0) {
        debut = o.position;
        fin = f;
      } else if (o.position <= fin) {
        fin = std::max(fin, f);
      } else {
        break;
      }
    }
  }
};

// Un morceau s'ajoute jusqu'à son premier octet nul, comme le texte d'un printf.
void ajouter(std::string& sortie, std::string_view morceau) {
  sortie.append(morceau.data(), strnlen(morceau.data(), morceau.size()));
}

int extraire(const Fts5ExtensionApi* api, Fts5Context* fts, Extrait& e, int colonne, int n, std::string_view ouverture,
             std::string_view fermeture, std::string_view ellipse) {
  e.jetons.clear();
  e.phrases_au.clear();
  e.tout_decoupe = false;
  e.illisible = false;
  e.occurrences.clear();
  e.sortie.clear();
  const int phrases = api->xPhraseCount(fts);
  e.tailles.resize(static_cast<std::size_t>(phrases));
  e.vues.resize(static_cast<std::size_t>(phrases));
  int plus_longue = 0;
  for (int i = 0; i < phrases; ++i) {
    e.tailles[static_cast<std::size_t>(i)] = api->xPhraseSize(fts, i);
    plus_longue = std::max(plus_longue, e.tailles[static_cast<std::size_t>(i)]);
  }
  int instances = 0;
  int rc = api->xInstCount(fts, &instances);
  for (int k = 0; rc == SQLITE_OK && k < instances; ++k) {
    int phrase, col, position;
    rc = api->xInst(fts, k, &phrase, &col, &position);
    if (rc == SQLITE_OK && col == colonne) e.occurrences.push_back({phrase, position});
  }
  int taille_doc = 0;
  if (rc == SQLITE_OK) rc = api->xColumnSize(fts, colonne, &taille_doc);
  if (rc != SQLITE_OK) return rc;
  for (const Occurrence& o : e.occurrences) {
    if (o.position > taille_doc) return SQLITE_CORRUPT_VTAB;
  }
  const bool triees = std::is_sorted(e.occurrences.begin(), e.occurrences.end(),
                                     [](const Occurrence& a, const Occurrence& b) { return a.position < b.position; });

  // D'abord le texte jusqu'à la fenêtre de la première occurrence : souvent, c'est elle qui gagne
  // et aucune autre ne demande le texte plus loin.
  const int premiere = e.occurrences.empty() ? 0 : e.occurrences.front().position;
  rc = decouper(api, fts, e, std::max(premiere, 0) + plus_longue + std::max(n, 0));
  if (rc != SQLITE_OK) return rc;

  // La meilleure fenêtre : autour de chaque occurrence, ou dès le début de sa phrase (un bonus la
  // préfère à score égal) ; à score égal, la première gagne. Le début de phrase d'une occurrence
  // que le découpage n'a pas encore atteinte n'est cherché que si sa borne peut battre le meilleur
  // score : sinon, la suite du texte n'est ni décompressée ni découpée pour lui.
  int meilleur = 0, debut = 0;
  for (const Occurrence& o : e.occurrences) {
    int ajuste = 0;
    int score = score_fenetre(e, triees, o.position, n, taille_doc, &ajuste);
    if (score > meilleur) {
      meilleur = score;
      debut = ajuste;
    }
    if (e.phrases_au.empty() || taille_doc <= n) continue;
    if (!e.tout_decoupe && static_cast<int>(e.jetons.size()) <= o.position) {
      if (borne_phrase(e, triees, o.position, n, taille_doc) <= meilleur) continue;
      rc = decouper(api, fts, e, o.position);
      if (rc != SQLITE_OK) return rc;
    }
    std::size_t jj = 0;
    for (; jj + 1 < e.phrases_au.size(); ++jj) {
      if (e.phrases_au[jj + 1] > o.position) break;
    }
    const int phrase = e.phrases_au[jj];
    if (phrase < o.position) {
      score = score_fenetre(e, triees, phrase, n, taille_doc, nullptr) + (phrase == 0 ? 120 : 100);
      if (score > meilleur) {
        meilleur = score;
        debut = phrase;
      }
    }
  }

  const int fin_plage = debut + n - 1;
  rc = decouper(api, fts, e, fin_plage > 0 ? fin_plage : INT_MAX - 1);
  if (rc != SQLITE_OK) return rc;
  const std::string_view texte = e.texte.debut();

  if (debut > 0) ajouter(e.sortie, ellipse);
  Groupes groupe{e};
  groupe.avancer();
  while (groupe.debut >= 0 && groupe.debut < debut) groupe.avancer();
  std::size_t depuis = 0;
  const int premier_vu = fin_plage > 0 ? debut : 0;
  const int dernier_vu = std::min(fin_plage > 0 ? fin_plage : INT_MAX - 1, static_cast<int>(e.jetons.size()) - 1);
  for (int pos = premier_vu; pos <= dernier_vu; ++pos) {
    const Jeton& j = e.jetons[static_cast<std::size_t>(pos)];
    if (fin_plage > 0 && debut && pos == debut) depuis = j.debut;
    if (pos == groupe.debut) {
      ajouter(e.sortie, texte.substr(depuis, j.debut - depuis));
      ajouter(e.sortie, ouverture);
      depuis = j.debut;
    }
    if (pos == groupe.fin) {
      if (fin_plage != 0 && groupe.debut < debut) ajouter(e.sortie, ouverture);
      ajouter(e.sortie, texte.substr(depuis, j.fin - depuis));
      ajouter(e.sortie, fermeture);
      depuis = j.fin;
      groupe.avancer();
    }
    if (fin_plage > 0 && pos == fin_plage) {
      ajouter(e.sortie, texte.substr(depuis, j.fin - depuis));
      depuis = j.fin;
      if (pos >= groupe.debut && pos < groupe.fin) ajouter(e.sortie, fermeture);
    }
  }
  if (fin_plage >= taille_doc - 1) {
    if (!e.texte.etendre(SIZE_MAX)) {
      e.illisible = true;
      return SQLITE_ERROR;
    }
    const std::string_view tout = e.texte.debut();
    ajouter(e.sortie, tout.substr(std::min(depuis, tout.size())));
  } else {
    ajouter(e.sortie, ellipse);
  }
  return SQLITE_OK;
}

std::string_view texte_ou_vide(sqlite3_value* v) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return t ? std::string_view(t) : std::string_view();
}

void extrait(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int n_val, sqlite3_value** val) {
  if (n_val != 6) {
    sqlite3_result_error(ctx, "ordalis_extrait : six arguments attendus", -1);
    return;
  }
  auto& e = *static_cast<Extrait*>(api->xUserData(fts));
  const int colonne = sqlite3_value_int(val[0]);
  const auto* blob = static_cast<const char*>(sqlite3_value_blob(val[1]));
  const std::string_view garde(blob ? blob : "", static_cast<std::size_t>(sqlite3_value_bytes(val[1])));
  bool lisible = sqlite3_value_type(val[1]) != SQLITE_NULL && e.texte.ouvrir(garde);
  int rc = SQLITE_OK;
  if (lisible) {
    rc = extraire(api, fts, e, colonne, sqlite3_value_int(val[5]), texte_ou_vide(val[2]), texte_ou_vide(val[3]),
                  texte_ou_vide(val[4]));
    lisible = !e.illisible;
  }
  if (!lisible) {
    sqlite3_result_error(ctx, "texte d'article illisible", -1);
  } else if (rc != SQLITE_OK) {
    sqlite3_result_error_code(ctx, rc);
  } else {
    sqlite3_result_text64(ctx, e.sortie.data(), e.sortie.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
}

}  // namespace

int installer_extrait(fts5_api* api) {
  auto* e = new Extrait;
  const int r =
      api->xCreateFunction(api, "ordalis_extrait", e, extrait, [](void* p) { delete static_cast<Extrait*>(p); });
  if (r != SQLITE_OK) delete e;
  return r;
}

}  // namespace ordalis::codes
