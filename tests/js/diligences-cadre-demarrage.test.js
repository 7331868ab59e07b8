// Zezevovovo : charger les six scripts ne touche pas la page (ni document, ni écouteur, ni mesure de la
// fenêtre) ; le démarrage branche tout, dans l'ordre des fragments, une seule fois.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { charger, RACINE } = require('./charger');
const { chargerDiligences, documentFactice, FICHIERS } = require('./diligences-charger');
const { joindre } = require('../../tools/gen-diligences.js');

// Le fragment d'où vient une ligne d'un script servi, d'après ses lignes « // ---- fragment ---- ».
function fragmentDe(pile) {
  const m = /(pages\/diligences\/[1-6]-[\w-]+\.js):(\d+)/.exec(pile || '');
  if (!m) return null;
  const lignes = fs.readFileSync(path.join(RACINE, m[1]), 'utf8').split('\n').slice(0, Number(m[2]));
  const tete = lignes.reverse().find((l) => /^\/\/ ---- .+ ----$/.test(l));
  return tete ? tete.slice(8, -5) : m[1];
}

test('charger les six scripts sans document ni fenêtre de navigateur : rien ne touche la page', () => {
  joindre();
  const messages = [];
  const differes = [];
  const noter = (genre) => (...m) => messages.push(genre + ' ' + m.map(String).join(' ') + ' @ ' + fragmentDe(new Error().stack));
  // Ni document, ni addEventListener, matchMedia, requestAnimationFrame, getComputedStyle, innerWidth…
  const globals = {
    console: { log() {}, info() {}, debug() {}, warn: noter('warn'), error: noter('error') },
    setTimeout: (f) => differes.push(f), setInterval: (f) => differes.push(f),
    crypto: require('crypto').webcrypto, atob, btoa,
  };
  let ctx;
  try {
    ctx = charger(FICHIERS, { globals });
  } catch (e) {
    assert.fail(`${fragmentDe(e.stack)} touche la page au chargement : ${e.message}`);
  }
  assert.deepEqual(messages, []);
  // Ce que le chargement remet à plus tard ne la touche pas davantage.
  for (const f of differes.splice(0)) {
    try { f(); } catch (e) { assert.fail(`${fragmentDe(e.stack)} touche la page juste après le chargement : ${e.message}`); }
  }
  assert.deepEqual(messages, []);
  assert.equal(typeof ctx.sjInterne.sjDemarrer, 'function');
});

// Un document et une fenêtre qui notent les écouteurs posés, dans l'ordre.
function pageNotee(options = {}) {
  const ctx = chargerDiligences();
  const doc = documentFactice(options);
  const fenetre = [];
  ctx.document = doc;
  ctx.addEventListener = (type, fn) => fenetre.push({ type, fn });
  const erreurs = [];
  ctx.console = { ...console, error: (...m) => erreurs.push(m), warn() {} };
  return { ctx, doc, fenetre, erreurs, types: (liste) => [...new Set(liste.map((e) => e.type))].sort() };
}

test('le démarrage branche la page : écouteurs du document et de la fenêtre, une seule fois', () => {
  const { ctx, doc, fenetre, types } = pageNotee();
  assert.deepEqual(doc.ecouteurs, []);
  ctx.sjInterne.sjDemarrer();
  assert.deepEqual(types(doc.ecouteurs), ['DOMContentLoaded', 'change', 'click', 'input', 'keydown']);
  assert.deepEqual(types(fenetre), ['beforeprint', 'beforeunload', 'keydown', 'load', 'orientationchange', 'resize', 'scroll', 'storage']);
  const n = [doc.ecouteurs.length, fenetre.length];
  ctx.sjInterne.sjDemarrer();
  assert.deepEqual([doc.ecouteurs.length, fenetre.length], n);
  // Une étape inscrite après le démarrage s'exécute tout de suite.
  let faite = false;
  ctx.sjAuDemarrage(() => { faite = true; });
  assert.equal(faite, true);
});

test('le démarrage suit l\'ordre des fragments : le choix du profil passe le premier au document prêt', () => {
  const { ctx, doc } = pageNotee();
  const appels = [];
  ctx.pfInit = () => appels.push('pfInit');
  ctx.sjInterne.sjDemarrer();
  const prets = doc.ecouteurs.filter((e) => e.type === 'DOMContentLoaded');
  assert.ok(prets.length > 1);
  prets[0].fn();
  assert.deepEqual(appels, ['pfInit']);
});

test('une étape qui échoue n\'empêche pas les suivantes, et son erreur remonte', () => {
  // Le bouton du thème, cherché par l'une des premières étapes, fait échouer la sienne.
  const { ctx, doc, fenetre, erreurs, types } = pageNotee();
  const chercher = doc.getElementById;
  doc.getElementById = (id) => { if (id === 'theme-btn') throw new Error('bouton illisible'); return chercher(id); };
  assert.throws(() => ctx.sjInterne.sjDemarrer(), /bouton illisible/);
  assert.equal(erreurs.length, 1);
  assert.match(String(erreurs[0][1]), /bouton illisible/);
  // Les étapes des derniers fragments se sont branchées quand même.
  assert.ok(types(fenetre).includes('load'));
  assert.ok(doc.ecouteurs.some((e) => e.type === 'DOMContentLoaded'));
});
