// Restoring a JSON backup into the open Zezevovovo profile is all or nothing: the room is checked
// first, the base, counters and pins are written together, and any refused write puts every key and
// the page's memory back as they were.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirPage, profils, simple } = require('./diligences-profils-commun');

const AVANT = { soc: [{ ref: 'SOC-1', nom: 'Ancienne' }], ctr: [], lit: [{ ref: 'LIT-0001', obj: 'Gardé', events: [] }], cons: [] };
const SAUVEGARDE = {
  db: { soc: [{ ref: 'SOC-1', nom: 'Restaurée' }], ctr: [], lit: [{ ref: 'LIT-0007', obj: 'Nouveau', events: [] }], cons: [] },
  cnt: { s: 2, c: 1, l: 8, k: 1 },
  pins: ['LIT-0007'],
};

function ouvrir() {
  const depart = {
    'sj-profiles': JSON.stringify(profils('A')),
    'sjp-p1000-data': JSON.stringify(AVANT),
    'sjp-p1000-cnt': '{"s":2,"c":1,"l":2,"k":1}',
    'sjp-p1000-pins': '["LIT-0001"]',
  };
  const r = ouvrirPage(depart);
  r.w.pfActivate('p1000');
  const cles = ['sjp-p1000-data', 'sjp-p1000-cnt', 'sjp-p1000-pins'];
  r.photo = () => cles.map((k) => r.stockage.getItem(k));
  return r;
}

test('une écriture refusée en cours de restauration remet base, compteurs et épingles ; la page garde l’ancienne base', async () => {
  for (const refusee of ['sjp-p1000-cnt', 'sjp-p1000-pins', 'sjp-p1000-data', 'sj-essai-place']) {
    const { w, stockage, messages, photo } = ouvrir();
    const avant = photo();
    assert.equal(w.sjInterne._processImportPayload(JSON.parse(JSON.stringify(SAUVEGARDE)), 's.json'), true);
    stockage.refuser((k) => k === refusee);
    assert.equal(await w.sjInterne.sjConfirmerImport(), false, refusee);
    stockage.refuser(null);
    assert.deepEqual(photo(), avant, refusee);
    assert.deepEqual(simple(w.DB.soc), AVANT.soc, refusee);
    assert.deepEqual(simple(w.CNT), { s: 2, c: 1, l: 2, k: 1 });
    const erreurs = messages.filter((m) => m[1] === 'err');
    assert.equal(erreurs.length, 1, refusee);
    assert.match(erreurs[0][0], /^Restauration impossible : .+\. Vos données restent telles qu’elles étaient\.$/);
    assert.ok(!messages.some((m) => /Import réussi/.test(m[0])));
    assert.equal(w.sjInterne._pendingImport, null);
  }
});

test('la place manque : rien n’est écrit, pas même la base, et le message le dit', async () => {
  const { w, stockage, messages, photo } = ouvrir();
  const avant = photo();
  const ecrites = [];
  const setItem = stockage.setItem.bind(stockage);
  stockage.setItem = (k, v) => { ecrites.push(k); setItem(k, v); };
  stockage.refuser((k) => k === 'sj-essai-place');
  assert.equal(w.sjInterne._processImportPayload(JSON.parse(JSON.stringify(SAUVEGARDE)), 's.json'), true);
  assert.equal(await w.sjInterne.sjConfirmerImport(), false);
  assert.deepEqual(ecrites.filter((k) => k.startsWith('sjp-')), []);
  assert.deepEqual(photo(), avant);
  assert.deepEqual(messages.filter((m) => m[1] === 'err').map((m) => m[0]),
    ['Restauration impossible : la sauvegarde ne tient pas dans le stockage de l’application. Vos données restent telles qu’elles étaient.']);
});

test('une restauration réussie écrit les trois d’un coup et montre la base restaurée', async () => {
  const { w, messages, photo } = ouvrir();
  assert.equal(w.sjInterne._processImportPayload(JSON.parse(JSON.stringify(SAUVEGARDE)), 's.json'), true);
  assert.equal(await w.sjInterne.sjConfirmerImport(), true);
  const [data, cnt, pins] = photo();
  assert.deepEqual(JSON.parse(data).lit.map((l) => l.ref), ['LIT-0007']);
  assert.deepEqual(JSON.parse(cnt), { s: 2, c: 1, l: 8, k: 1 });
  assert.equal(pins, '["LIT-0007"]');
  assert.equal(w.DB.soc[0].nom, 'Restaurée');
  assert.ok(!messages.some((m) => m[1] === 'err'));
});
