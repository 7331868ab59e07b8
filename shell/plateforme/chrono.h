// Le relevé du démarrage, pour le banc : sous ORDALIS_CHRONO=1, chaque étape est notée à l'horloge
// monotone du système (celle que le banc lit aussi) et le temps passé dans les schémas est cumulé ;
// le tout part sur la sortie standard au chargement de la première page. Sans la variable, rien
// n'est noté et chaque appel ne coûte qu'un test.
#pragma once

namespace ordalis::plateforme::chrono {

bool actif();
// Une étape franchie maintenant ; le nom est une chaîne littérale.
void marquer(const char* etape);
// Une étape franchie une seule fois (la première requête d'un schéma…).
void marquer_premiere(const char* etape);

// Le temps de la portée ajouté au cumul de ce nom (une chaîne littérale), et une requête de plus.
class Cumul {
 public:
  explicit Cumul(const char* nom);
  ~Cumul();
  Cumul(const Cumul&) = delete;
  Cumul& operator=(const Cumul&) = delete;

 private:
  const char* nom_;
  long long debut_;
};

// Imprime les étapes et les cumuls (une fois), avec « ordalis: page chargée <adresse> ».
void publier(const char* adresse);

}  // namespace ordalis::plateforme::chrono
