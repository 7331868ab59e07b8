// Ce que partagent les essais de propriétés des portes d'import : le lancement de fast-check (1 000
// tirages, la graine dite en cas d'échec) et les contrôles communs à toutes les portes.
'use strict';
const fc = require('fast-check');
const assert = require('node:assert/strict');

const TIRAGES = Number(process.env.ORDALIS_TIRAGES) || 1000;

// Lance une propriété (synchrone ou non) ; un échec dit la graine et le chemin qui le rejouent.
async function verifier(propriete, options = {}) {
  const graine = options.seed ?? (Number(process.env.ORDALIS_GRAINE) || Date.now() ^ (Math.random() * 2 ** 31));
  const r = await fc.check(propriete, { numRuns: TIRAGES, includeErrorInReport: true, ...options, seed: graine });
  if (r.failed) {
    const message = fc.defaultReportMessage(r) || 'échec';
    throw new Error('graine ' + graine + ' (rejouer : ORDALIS_GRAINE=' + graine + ')\n' + message);
  }
}

// Une erreur venue d'une page est un refus voulu : une Error simple (ni TypeError, ni RangeError…)
// dont le message est en français, pas un message du moteur JavaScript.
const MOTEUR = /\b(is not|Cannot|cannot read|undefined|Unexpected|Maximum call|of null|Invalid|not a function)\b/;
function refusFrancais(e) {
  assert.ok(e && typeof e.message === 'string', 'une erreur avec un message : ' + String(e));
  assert.equal(e.constructor && e.constructor.name, 'Error', 'erreur inattendue : ' + e.stack);
  assert.ok(e.message.trim().length > 0, 'message vide');
  assert.doesNotMatch(e.message, MOTEUR, 'message du moteur : ' + e.message);
  assert.match(e.message, /[a-zàâçéèêëîïôûùüÿœ]{3}/i);
}

// Tous les textes d'une valeur (clés comprises), pour les bornes de taille.
function textes(v, sortie = [], vus = new Set()) {
  if (typeof v === 'string') sortie.push(v);
  else if (v && typeof v === 'object' && !vus.has(v)) {
    vus.add(v);
    for (const k of Object.keys(v)) { sortie.push(k); textes(v[k], sortie, vus); }
  }
  return sortie;
}

// La forme JSON d'une valeur faite dans un autre contexte (vm) : comparable par deepEqual.
const json = (v) => JSON.parse(JSON.stringify(v === undefined ? null : v));

module.exports = { fc, verifier, refusFrancais, textes, json, TIRAGES };
