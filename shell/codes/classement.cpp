#include "codes/classement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codes/base.h"
#include "codes/extrait.h"
#include "codes/instruction.h"

namespace ordalis::codes {
namespace {

// Longueur (en jetons, toutes colonnes) et slug de chaque ligne de `art`, par rowid croissant.
struct Longueurs {
  sqlite3* db = nullptr;
  sqlite3_int64 changements = -1;  // sqlite3_total_changes64 au chargement
  sqlite3_int64 version = -1;      // PRAGMA data_version au chargement
  std::vector<sqlite3_int64> ids;
  std::vector<int> tailles;
  std::vector<std::uint32_t> codes;  // indice dans slugs ; kSansSlug : à lire dans le contenu
  std::vector<std::string> slugs;
  // Position de chaque rowid depuis ids.front() (-1 : aucune), quand les rowid se suivent d'assez
  // près ; vide sinon, et la position se cherche par dichotomie.
  std::vector<std::int32_t> par_id;
};
constexpr std::uint32_t kSansSlug = UINT32_MAX;

sqlite3_int64 version_donnees(sqlite3* db) {
  Instruction pragma;
  if (pragma.preparer(db, "PRAGMA data_version") != SQLITE_OK || sqlite3_step(pragma.get()) != SQLITE_ROW) return -2;
  return sqlite3_column_int64(pragma.get(), 0);
}

// Le varint de SQLite (celui des tailles de art_docsize) ; 0 si le blob s'arrête avant sa fin.
int lire_varint(const unsigned char* p, const unsigned char* fin, std::uint64_t& v) {
  v = 0;
  for (int k = 0; k < 9; ++k) {
    if (p + k >= fin) return 0;
    if (k == 8) {
      v = (v << 8) | p[k];
      return 9;
    }
    v = (v << 7) | (p[k] & 0x7F);
    if ((p[k] & 0x80) == 0) return k + 1;
  }
  return 0;
}

// La somme des tailles de colonnes d'un blob de art_docsize, comme FTS5 la décode ; nullopt pour un
// blob qui n'a pas exactement `colonnes` tailles (FTS5 le dirait corrompu : il le dira lui-même).
std::optional<int> somme_tailles(const void* blob, int octets, int colonnes) {
  const auto* p = static_cast<const unsigned char*>(blob);
  const unsigned char* fin = p + octets;
  std::uint32_t somme = 0;
  for (int c = 0; c < colonnes; ++c) {
    std::uint64_t v;
    int n = lire_varint(p, fin, v);
    if (n == 0) return std::nullopt;
    p += n;
    somme += static_cast<std::uint32_t>(v);  // FTS5 lit chaque taille sur 32 bits
  }
  if (p != fin) return std::nullopt;
  return static_cast<int>(somme);
}

void recharger(Longueurs& l) {
  l.ids.clear();
  l.par_id.clear();
  l.tailles.clear();
  l.codes.clear();
  l.slugs.clear();
  // Le slug vient de `nums`, écrite avec `textes` sous le même rowid et le même slug : bien plus
  // petite que le contenu, elle se lit vite. Deux lectures dans l'ordre des rowid, jointes ici.
  Instruction tailles, nums;
  if (tailles.preparer(l.db, "SELECT id, sz FROM art_docsize ORDER BY id") != SQLITE_OK ||
      nums.preparer(l.db, "SELECT rowid, slug FROM nums ORDER BY rowid") != SQLITE_OK)
    return;  // pas encore de table : chaque ligne passera par FTS5
  bool num_lu = sqlite3_step(nums.get()) == SQLITE_ROW;
  while (sqlite3_step(tailles.get()) == SQLITE_ROW) {
    const sqlite3_int64 id = sqlite3_column_int64(tailles.get(), 0);
    auto taille = somme_tailles(sqlite3_column_blob(tailles.get(), 1), sqlite3_column_bytes(tailles.get(), 1), 5);
    if (!taille) continue;
    while (num_lu && sqlite3_column_int64(nums.get(), 0) < id) num_lu = sqlite3_step(nums.get()) == SQLITE_ROW;
    std::uint32_t code = kSansSlug;
    sqlite3_stmt* n = nums.get();
    if (num_lu && sqlite3_column_int64(n, 0) == id && sqlite3_column_type(n, 1) == SQLITE_TEXT) {
      std::string_view slug(reinterpret_cast<const char*>(sqlite3_column_text(n, 1)),
                            static_cast<std::size_t>(sqlite3_column_bytes(n, 1)));
      if (!l.slugs.empty() && l.slugs.back() == slug) {
        code = static_cast<std::uint32_t>(l.slugs.size() - 1);
      } else {
        auto it = std::find(l.slugs.begin(), l.slugs.end(), slug);
        if (it == l.slugs.end()) it = l.slugs.insert(l.slugs.end(), std::string(slug));
        code = static_cast<std::uint32_t>(it - l.slugs.begin());
      }
    }
    l.ids.push_back(id);
    l.tailles.push_back(*taille);
    l.codes.push_back(code);
  }
  // Les rowid viennent de `nums`, presque sans trous : une table directe coûte peu de place.
  if (!l.ids.empty() && l.ids.back() - l.ids.front() < 4 * static_cast<sqlite3_int64>(l.ids.size()) + 1024) {
    l.par_id.assign(static_cast<std::size_t>(l.ids.back() - l.ids.front() + 1), -1);
    for (std::size_t k = 0; k < l.ids.size(); ++k)
      l.par_id[static_cast<std::size_t>(l.ids[k] - l.ids.front())] = static_cast<std::int32_t>(k);
  }
}

// Relit la table quand la base a changé depuis son chargement : par cette connexion
// (total_changes) ou par une autre (data_version). Appelé au début de chaque requête.
void mettre_a_jour(Longueurs& l) {
  const sqlite3_int64 changements = sqlite3_total_changes64(l.db);
  const sqlite3_int64 version = version_donnees(l.db);
  if (changements == l.changements && version == l.version) return;
  recharger(l);
  l.changements = changements;
  l.version = version;
}

// La position de la ligne dans la table, ou -1.
std::ptrdiff_t position(const Longueurs& l, sqlite3_int64 id) {
  if (!l.par_id.empty()) {
    const sqlite3_int64 k = id - l.ids.front();
    return k >= 0 && k < static_cast<sqlite3_int64>(l.par_id.size()) ? l.par_id[static_cast<std::size_t>(k)] : -1;
  }
  auto it = std::lower_bound(l.ids.begin(), l.ids.end(), id);
  if (it == l.ids.end() || *it != id) return -1;
  return it - l.ids.begin();
}

struct Rang {
  sqlite3_int64 id;
  double bm25;
};

// Ce que le premier appel d'ordalis_rang calcule pour toute la requête : les lignes gardées, par
// rowid croissant.
struct Classement {
  std::vector<Rang> gardes;
};

// Une ligne trouvée par une phrase : rowid, fréquence pondérée et longueur de la ligne.
struct Trouvee {
  sqlite3_int64 id;
  double freq;
  int jetons = 0;
};

// Le parcours d'une phrase. Toutes ses lignes comptent pour son IDF ; seules celles qui peuvent
// encore être classées sont gardées : pour la première phrase, celles des codes demandés ; pour
// les suivantes, celles que les phrases d'avant ont gardées.
struct Visite {
  const Longueurs* longueurs;
  const std::vector<double>* poids;
  const std::vector<Trouvee>* candidates;        // nul : première phrase
  const std::vector<bool>* codes_voulus;         // nul : tous les codes
  const std::vector<std::string>* slugs_voulus;  // pour une ligne absente de la table
  sqlite3_int64 touches = 0;
  std::size_t suivante = 0;
  std::vector<Trouvee> lignes;
};

// Appelée pour chaque ligne d'une phrase, par rowid croissant (xQueryPhrase).
int visiter(const Fts5ExtensionApi* api, Fts5Context* fts, void* donnees) {
  auto& v = *static_cast<Visite*>(donnees);
  ++v.touches;
  Trouvee t{api->xRowid(fts), 0.0};
  int rc = SQLITE_OK;
  if (v.candidates) {
    const std::vector<Trouvee>& c = *v.candidates;
    while (v.suivante < c.size() && c[v.suivante].id < t.id) ++v.suivante;
    if (v.suivante == c.size() || c[v.suivante].id != t.id) return SQLITE_OK;
  } else {
    const std::ptrdiff_t k = position(*v.longueurs, t.id);
    if (k >= 0) t.jetons = v.longueurs->tailles[static_cast<std::size_t>(k)];
    else rc = api->xColumnSize(fts, -1, &t.jetons);
    if (rc == SQLITE_OK && v.codes_voulus) {
      const std::uint32_t code = k >= 0 ? v.longueurs->codes[static_cast<std::size_t>(k)] : kSansSlug;
      bool voulue;
      if (code != kSansSlug) {
        voulue = (*v.codes_voulus)[code];
      } else {
        const char* texte = nullptr;
        int octets = 0;
        rc = api->xColumnText(fts, 0, &texte, &octets);
        const std::string_view slug(texte ? texte : "", static_cast<std::size_t>(texte ? octets : 0));
        voulue = texte && std::find(v.slugs_voulus->begin(), v.slugs_voulus->end(), slug) != v.slugs_voulus->end();
      }
      if (rc != SQLITE_OK || !voulue) return rc;
    }
  }
  Fts5PhraseIter it;
  int colonne = -1, decalage = 0;
  if (rc == SQLITE_OK) rc = api->xPhraseFirst(fts, 0, &it, &colonne, &decalage);
  for (; rc == SQLITE_OK && colonne >= 0; api->xPhraseNext(fts, &it, &colonne, &decalage)) {
    const auto c = static_cast<std::size_t>(colonne);
    t.freq += c < v.poids->size() ? (*v.poids)[c] : 1.0;
  }
  if (rc == SQLITE_OK) v.lignes.push_back(t);
  return rc;
}

// Les `lignes` meilleures parmi `rangs` (dans l'ordre des rowid), rendues par rowid croissant. À
// rang égal, les premières dans l'ordre des rowid, comme le tri par rang de FTS5.
std::vector<Rang> meilleures(std::vector<Rang> rangs, std::size_t lignes) {
  if (rangs.size() <= lignes) return rangs;
  if (lignes == 0) return {};
  std::vector<Rang> tries = rangs;
  std::nth_element(tries.begin(), tries.begin() + static_cast<std::ptrdiff_t>(lignes) - 1, tries.end(),
                   [](const Rang& a, const Rang& b) { return a.bm25 < b.bm25; });
  const double seuil = tries[lignes - 1].bm25;
  std::size_t mieux = 0;
  for (const Rang& x : rangs) mieux += x.bm25 < seuil;
  std::size_t egales = lignes - mieux;
  std::vector<Rang> gardes;
  gardes.reserve(lignes);
  for (const Rang& x : rangs) {
    if (x.bm25 < seuil || (x.bm25 == seuil && egales > 0 && egales--)) gardes.push_back(x);
  }
  return gardes;
}

// Le bm25 de FTS5 (k1 = 1,2, b = 0,75, IDF plancher 1e-6), opération pour opération, pour chaque
// ligne de la requête, puis les meilleures. Chaque phrase est parcourue une fois, par xQueryPhrase
// (ce que bm25 fait déjà pour son IDF) : ce parcours donne aussi ses fréquences, et les lignes de
// la requête sont celles de toutes ses phrases non vides, comme FTS5 le fait pour un ET.
int classer(const Fts5ExtensionApi* api, Fts5Context* fts, int n_val, sqlite3_value** val, Classement& sortie) {
  const double k1 = 1.2;
  const double b = 0.75;
  auto* longueurs = static_cast<Longueurs*>(api->xUserData(fts));
  mettre_a_jour(*longueurs);
  const sqlite3_int64 demandees = sqlite3_value_int64(val[0]);
  std::optional<std::vector<std::string>> slugs;
  if (sqlite3_value_type(val[1]) != SQLITE_NULL) {
    const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(val[1]));
    nlohmann::json liste = nlohmann::json::parse(texte ? texte : "", nullptr, false);
    if (!liste.is_array()) return SQLITE_MISMATCH;
    slugs.emplace();
    for (const auto& s : liste)
      if (s.is_string()) slugs->push_back(s.get<std::string>());
  }
  std::vector<bool> codes_voulus;
  if (slugs) {
    for (const std::string& s : longueurs->slugs)
      codes_voulus.push_back(std::find(slugs->begin(), slugs->end(), s) != slugs->end());
  }
  std::vector<double> poids;
  for (int k = 2; k < n_val; ++k) poids.push_back(sqlite3_value_double(val[k]));

  sqlite3_int64 lignes_table = 0, jetons = 0;
  int rc = api->xRowCount(fts, &lignes_table);
  if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &jetons);
  if (rc != SQLITE_OK) return rc;
  const double avgdl = static_cast<double>(jetons) / static_cast<double>(lignes_table);

  // Les lignes de la première phrase non vide, puis, phrase après phrase, celles qui y sont aussi.
  const int phrases = api->xPhraseCount(fts);
  std::vector<Trouvee> candidates;
  std::vector<std::vector<double>> freq;  // par phrase non vide, alignée sur candidates
  std::vector<double> idf;
  for (int i = 0; i < phrases; ++i) {
    if (api->xPhraseSize(fts, i) == 0) continue;  // sans jeton : ni ligne ni score, pour FTS5 non plus
    Visite v{longueurs,
             &poids,
             freq.empty() ? nullptr : &candidates,
             slugs ? &codes_voulus : nullptr,
             slugs ? &*slugs : nullptr,
             0,
             0,
             {}};
    rc = api->xQueryPhrase(fts, i, &v, visiter);
    if (rc != SQLITE_OK) return rc;
    const sqlite3_int64 touches = v.touches;
    double x = std::log((lignes_table - touches + 0.5) / (touches + 0.5));
    if (x <= 0.0) x = 1e-6;
    idf.push_back(x);
    if (freq.empty()) {
      candidates = std::move(v.lignes);
      freq.emplace_back();
      for (const Trouvee& t : candidates) freq.back().push_back(t.freq);
      continue;
    }
    // Les deux listes vont par rowid croissant ; une candidate absente de cette phrase sort.
    std::vector<Trouvee> restantes;
    std::vector<std::vector<double>> freq_restantes(freq.size() + 1);
    std::size_t j = 0;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      while (j < v.lignes.size() && v.lignes[j].id < candidates[c].id) ++j;
      if (j == v.lignes.size()) break;
      if (v.lignes[j].id != candidates[c].id) continue;
      restantes.push_back(candidates[c]);
      for (std::size_t p = 0; p < freq.size(); ++p) freq_restantes[p].push_back(freq[p][c]);
      freq_restantes.back().push_back(v.lignes[j].freq);
    }
    candidates = std::move(restantes);
    freq = std::move(freq_restantes);
  }

  std::vector<Rang> rangs;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const double D = static_cast<double>(candidates[c].jetons);
    double score = 0.0;
    for (std::size_t p = 0; p < idf.size(); ++p) {
      const double f = freq[p][c];
      score += idf[p] * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * D / avgdl)));
    }
    rangs.push_back({candidates[c].id, -1.0 * score});
  }
  sortie.gardes = meilleures(std::move(rangs), demandees > 0 ? static_cast<std::size_t>(demandees) : 0);
  return SQLITE_OK;
}

// ordalis_rang(art, lignes, slugs, poids…) : le bm25 de la ligne si elle est parmi les `lignes`
// meilleures des codes `slugs` (tableau JSON, ou NULL pour tous), NULL sinon.
void rang(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int n_val, sqlite3_value** val) {
  if (n_val < 2) {
    sqlite3_result_error(ctx, "ordalis_rang : arguments manquants", -1);
    return;
  }
  auto* classement = static_cast<Classement*>(api->xGetAuxdata(fts, 0));
  if (classement == nullptr) {
    auto nouveau = std::make_unique<Classement>();
    int rc = classer(api, fts, n_val, val, *nouveau);
    if (rc == SQLITE_OK) {
      classement = nouveau.get();
      rc = api->xSetAuxdata(fts, nouveau.release(), [](void* p) { delete static_cast<Classement*>(p); });
    }
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(ctx, rc);
      return;
    }
  }
  const sqlite3_int64 id = api->xRowid(fts);
  auto it = std::lower_bound(classement->gardes.begin(), classement->gardes.end(), id,
                             [](const Rang& r, sqlite3_int64 x) { return r.id < x; });
  if (it == classement->gardes.end() || it->id != id) sqlite3_result_null(ctx);
  else sqlite3_result_double(ctx, it->bm25);
}

void texte_article(sqlite3_context* ctx, int, sqlite3_value** val) {
  if (sqlite3_value_type(val[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string_view blob(static_cast<const char*>(sqlite3_value_blob(val[0])),
                        static_cast<std::size_t>(sqlite3_value_bytes(val[0])));
  std::optional<std::string> texte = decompresser_texte(blob);
  if (!texte) {
    sqlite3_result_error(ctx, "texte d'article illisible", -1);
    return;
  }
  sqlite3_result_text64(ctx, texte->data(), texte->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Resultat<fts5_api*> api_fts5(sqlite3* db) {
  fts5_api* api = nullptr;
  Instruction requete;
  int r = requete.preparer(db, "SELECT fts5(?1)");
  if (r == SQLITE_OK) r = sqlite3_bind_pointer(requete.get(), 1, &api, "fts5_api_ptr", nullptr);
  if (r == SQLITE_OK) r = sqlite3_step(requete.get());
  if (r != SQLITE_ROW && r != SQLITE_DONE) return Statut::erreur(erreur_texte(db, r));
  if (api == nullptr) return Statut::erreur("FTS5 indisponible");
  return api;
}

}  // namespace

std::string compresser_texte(std::string_view texte) {
  uLongf taille = compressBound(static_cast<uLong>(texte.size()));
  std::string blob(4 + taille, '\0');
  const auto n = static_cast<std::uint32_t>(texte.size());
  for (int k = 0; k < 4; ++k) blob[static_cast<std::size_t>(k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(blob.data() + 4), &taille, reinterpret_cast<const Bytef*>(texte.data()),
                static_cast<uLong>(texte.size()), 1) != Z_OK)
    throw std::runtime_error("compression d'un texte d'article impossible");
  blob.resize(4 + taille);
  return blob;
}

TexteGarde::TexteGarde() { pret_ = inflateInit(&flux_) == Z_OK; }

TexteGarde::~TexteGarde() {
  if (pret_) inflateEnd(&flux_);
}

bool TexteGarde::ouvrir(std::string_view blob) {
  texte_.clear();
  fait_ = 0;
  fini_ = false;
  if (!pret_ || blob.size() < 4) return false;
  std::uint32_t n = 0;
  for (int k = 0; k < 4; ++k)
    n |= static_cast<std::uint32_t>(static_cast<unsigned char>(blob[static_cast<std::size_t>(k)])) << (8 * k);
  // Un flux zlib ne grossit pas plus de 1032 fois : au-delà, la longueur annoncée est fausse.
  if (n / 1032 > blob.size()) return false;
  if (inflateReset(&flux_) != Z_OK) return false;
  texte_.resize(n);
  flux_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blob.data() + 4));
  flux_.avail_in = static_cast<uInt>(blob.size() - 4);
  return true;
}

bool TexteGarde::etendre(std::size_t octets) {
  if (fini_) return true;
  const std::size_t cible = std::min(octets, texte_.size());
  if (cible <= fait_ && cible < texte_.size()) return true;
  const bool tout = cible == texte_.size();
  flux_.next_out = reinterpret_cast<Bytef*>(texte_.data() + fait_);
  flux_.avail_out = static_cast<uInt>(cible - fait_);
  int r = inflate(&flux_, tout ? Z_FINISH : Z_NO_FLUSH);
  fait_ = cible - flux_.avail_out;
  if ((r == Z_OK || r == Z_BUF_ERROR) && tout && fait_ == cible) {
    // Tout le texte est sorti sans que la fin du flux soit lue : elle doit suivre, sans un octet de plus.
    unsigned char reste;
    flux_.next_out = &reste;
    flux_.avail_out = 1;
    r = inflate(&flux_, Z_FINISH);
    if (flux_.avail_out != 1) return false;
  }
  if (r == Z_STREAM_END) {
    fini_ = fait_ == texte_.size() && flux_.avail_in == 0;
    return fini_;
  }
  return (r == Z_OK || r == Z_BUF_ERROR) && fait_ == cible && !tout;
}

std::optional<std::string> TexteGarde::prendre() {
  if (!etendre(texte_.size())) return std::nullopt;
  fait_ = 0;
  fini_ = false;
  return std::move(texte_);
}

std::optional<std::string> decompresser_texte(std::string_view blob) {
  // Un garde par fil : ouvrir un flux coûterait plus que le texte.
  thread_local TexteGarde garde;
  if (!garde.ouvrir(blob)) return std::nullopt;
  return garde.prendre();
}

Statut installer_fonctions(sqlite3* db) {
  int r = sqlite3_create_function_v2(db, "ordalis_texte", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                     nullptr, texte_article, nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  auto api = api_fts5(db);
  if (!api.est_ok()) return api.statut();
  auto* longueurs = new Longueurs;
  longueurs->db = db;
  r = api.valeur()->xCreateFunction(api.valeur(), "ordalis_rang", longueurs, rang,
                                    [](void* p) { delete static_cast<Longueurs*>(p); });
  if (r != SQLITE_OK) {
    delete longueurs;
    return Statut::erreur(erreur_texte(db, r));
  }
  r = installer_extrait(api.valeur());
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return Statut::ok();
}

}  // namespace ordalis::codes
