// État partagé de la page et lectures tolérantes du stockage.
// Publie : DB, CNT, sortState, editIdx, editEvIdx, currentLitIdx,
// ctrTagFilter, tlFilter, tags, sjRead, sjKey, sjAuDemarrage.
// Interne : sjDemarrer.
// Rien ici ne touche le document : DB et CNT ne sont que des valeurs d'attente jusqu'à l'ouverture
// d'un profil (pfActivate). Range _PRELOAD_DB et _PRELOAD_CNT dans sjProfils, l'espace des profils.
// Attend : sjProfils.
'use strict';

// Ce que chaque fragment branche sur la page (écouteurs, éléments cherchés, premiers dessins) est
// inscrit ici et ne s'exécute qu'au démarrage, lancé à la fin du dernier script, dans l'ordre des
// fragments : charger les scripts ne touche jamais le document.
const _sjEtapesDemarrage = [];
let _sjDemarre = false;
function sjAuDemarrage(etape) {
  if (_sjDemarre) etape();
  else _sjEtapesDemarrage.push(etape);
}

// Une étape qui échoue n'empêche pas les suivantes de se brancher ; la première erreur remonte ensuite.
function sjDemarrer() {
  if (_sjDemarre) return;
  _sjDemarre = true;
  let erreur = null;
  for (const etape of _sjEtapesDemarrage) {
    try { etape(); } catch (e) {
      console.error('[SJ] démarrage :', e);
      if (!erreur) erreur = e;
    }
  }
  _sjEtapesDemarrage.length = 0;
  if (erreur) throw erreur;
}

// La base et les compteurs préchargés : une page autonome récrit ces deux lignes avec ses données.
const _PRELOAD_DB = { soc: [], ctr: [], lit: [], cons: [] };
const _PRELOAD_CNT = { s: 1, c: 1, l: 1, k: 1 };
Object.assign(sjProfils, { _PRELOAD_DB, _PRELOAD_CNT });

// sjRead(cle, defaut) : la valeur JSON stockée, ou defaut quand elle manque. Un texte illisible est
// mis de côté sous <cle>-corrompu avant qu'un enregistrement ne l'écrase.
function sjRead(key, fallback) {
  let brut = null;
  try {
    brut = localStorage.getItem(key);
    const valeur = JSON.parse(brut);
    return valeur === null ? fallback : valeur;
  } catch (e) {
    console.warn('Lecture ' + key + ' impossible :', e);
    if (brut !== null && brut !== undefined) {
      try { localStorage.setItem(key + '-corrompu', brut); } catch (e2) { /* on garde au moins la lecture */ }
    }
    return fallback;
  }
}

// sjKey(v) : la clé de comparaison d'un texte (sans accents ni tirets, espaces réduits, minuscules).
function sjKey(v) {
  return sansAccents(v)
    .replace(/[\u2010\u2011\u2013\u2014-]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .toLowerCase();
}

// Copie profonde d'une valeur JSON.
function _sjCopie(v) {
  return JSON.parse(JSON.stringify(v));
}

// Une base lue : un objet dont soc, ctr, lit et cons sont des listes. Autre chose donne la base vide.
function _sjBaseComplete(lu) {
  const base = lu !== null && typeof lu === 'object' && !Array.isArray(lu) ? _sjCopie(lu) : _sjCopie(_PRELOAD_DB);
  ['soc', 'ctr', 'lit', 'cons'].forEach(function (k) {
    if (!Array.isArray(base[k])) base[k] = [];
  });
  return base;
}

// Des compteurs lus : un objet, ou les premiers compteurs.
function _sjCompteurs(lu) {
  return lu !== null && typeof lu === 'object' && !Array.isArray(lu) ? _sjCopie(lu) : _sjCopie(_PRELOAD_CNT);
}

let DB = _sjBaseComplete(sjRead('sj1', _PRELOAD_DB));
let CNT = _sjCompteurs(sjRead('sj1-cnt', _PRELOAD_CNT));
const sortState = { ctr: { col: null, dir: 1 }, lit: { col: null, dir: 1 } };
let editIdx = -1;
let editEvIdx = -1;
let currentLitIdx = -1;
const ctrTagFilter = [];
let tlFilter = { q: '', type: '' };
let tags = { s: [], c: [], l: [], k: [] };

Object.assign(sjProfils, { _sjBaseComplete, _sjCompteurs });
