// Tableau de bord — règles pures partagées par l'accueil, les alertes, le calendrier et les analyses.
// Publie (préfixe tb) : tbEcart, tbDansFenetre, tbEurosArrondis, tbCourant,
// tbOuvertL, tbDenonce, tbCompter, tbPlusFrequent, tbCouper, tbTrierStable, tbNombreFr.
// Rien ici ne touche le document, le stockage ni l'horloge : « aujourd'hui » est toujours un argument.
// Attend : sjDenonciation, sjEcartJours, sjMontantTexte, sjNombreTexte, sjOuvert.
'use strict';

// Jours calendaires entiers de `aujourdhui` (Date) à la date locale écrite au début de `iso` ; NaN sinon.
function tbEcart(iso, aujourdhui) { return sjEcartJours(iso, aujourdhui); }

// La date tombe-t-elle de T + min à T + max, bornes comprises ? (fenêtre de N jours : min 0, max N)
function tbDansFenetre(iso, aujourdhui, min, max) {
  const d = tbEcart(iso, aujourdhui);
  return d >= min && d <= max;
}

// Texte en euros arrondi à l'euro.
function tbEurosArrondis(n) { return sjMontantTexte(Math.round(n || 0)); }

// Nombre au format français avec au plus `decimales` décimales (sans unité).
function tbNombreFr(n, decimales) { return sjNombreTexte(n || 0, decimales); }

// Contrat en cours : statut exactement « En cours ».
function tbCourant(c) { return !!c && c.stat === 'En cours'; }

// Litige ouvert : la règle unique des registres.
function tbOuvertL(l) { return !!sjOuvert(l); }

// Dernier jour pour dénoncer un contrat (registre des contrats), ou '' quand il n'y en a pas.
function tbDenonce(c) { return sjDenonciation(c) || ''; }

// Compte des éléments vérifiant `f`.
function tbCompter(liste, f) {
  let n = 0;
  for (const x of liste || []) if (f(x)) n++;
  return n;
}

// Valeur la plus fréquente d'un champ, la première rencontrée à égalité : { valeur, n } ou null.
function tbPlusFrequent(liste, champ) {
  const comptes = new Map();
  for (const x of liste || []) {
    const v = x && x[champ] != null ? String(x[champ]) : '';
    comptes.set(v, (comptes.get(v) || 0) + 1);
  }
  let meilleur = null;
  for (const [valeur, n] of comptes) if (!meilleur || n > meilleur.n) meilleur = { valeur, n };
  return meilleur;
}

// Les `n` premiers caractères (points de code) d'un texte.
function tbCouper(t, n) { return Array.from(t == null ? '' : String(t)).slice(0, n).join(''); }

// Tri stable explicite (l'ordre de départ départage les égalités).
function tbTrierStable(liste, cmp) {
  return liste.map((x, i) => [x, i]).sort((a, b) => cmp(a[0], b[0]) || a[1] - b[1]).map(p => p[0]);
}
