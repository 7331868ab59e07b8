// The backup envelope of ordalisCoffre, loaded from the shipped data script (web edition: no bridge).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const globals = { crypto: globalThis.crypto, atob, btoa };
const { ordalisCoffre: coffre } = charger(['pages/donnees.js'], { globals });

// A known answer computed outside the page (OpenSSL), password "Été 2025 " with its trailing space.
const ENVELOPPE = {
  format: 'ordalis-sauvegarde-chiffree', version: 1, date: '2025-03-14T09:30:01.000Z', kdf: 'PBKDF2-SHA256',
  iterations: 600000, sel: 'AAECAwQFBgcICQoLDA0ODw==', iv: 'oKGio6Slpqeoqaqr',
  donnees: 'h7tIpY6GoatnFq1qksjXjFWflElIQf9n2+QnXgfn62/9rZNt3sIKIKdlC9of1GHc8wEX7VgitcPhufpsusdqaMR6xCjo+6WRv9EF0OSpDmXmu732VippazVHgDTMsUcopyFyv9u+BeytJXZWY+GNry1xgVpWS11seYj1iHg3U/zLC2Wh247QbvGJP1Gz',
};
const PAQUET = '{"format":"ordalis-sauvegarde","version":1,"date":"2025-03-14T09:30:00.000Z","localStorage":{"droit_codes":"[]"},"pieces":{}}';
const MDP = 'Été 2025 ';

test('the known-answer envelope opens, with or without iterations', async () => {
  assert.equal(JSON.stringify(await coffre.dechiffrer(ENVELOPPE, MDP)), PAQUET);
  const sans = { ...ENVELOPPE };
  delete sans.iterations;
  assert.equal(JSON.stringify(await coffre.dechiffrer(sans, MDP)), PAQUET);
  assert.equal(JSON.stringify(await coffre.dechiffrer({ ...ENVELOPPE, iterations: 0 }, MDP)), PAQUET);
});

const changer = (texte, i) => texte.slice(0, i) + (texte[i] === 'A' ? 'B' : 'A') + texte.slice(i + 1);
const refus = [ // what changes, why
  [{}, 'Été 2025', 'password without its trailing space'],
  [{}, 'Ete 2025 ', 'accents matter'],
  [{}, '', 'empty password'],
  [{ donnees: changer(ENVELOPPE.donnees, 10) }, MDP, 'one character of donnees changed'],
  [{ donnees: ENVELOPPE.donnees.slice(0, -4) }, MDP, 'donnees cut short'],
  [{ iv: '!!' }, MDP, 'iv not Base64'],
  [{ iv: 'AAAA' }, MDP, 'iv of the wrong length'],
  [{ iterations: 600001 }, MDP, 'another iteration count'],
  [{ iterations: 1e12 }, MDP, 'an iteration count that would hang the page'],
  [{ iterations: -5 }, MDP, 'negative iterations'],
  [{ iterations: 'beaucoup' }, MDP, 'iterations not a number'],
];
for (const [champs, mdp, pourquoi] of refus) {
  test(`"Mot de passe incorrect." for ${pourquoi}`, async () => {
    await assert.rejects(coffre.dechiffrer({ ...ENVELOPPE, ...champs }, mdp), { message: 'Mot de passe incorrect.' });
  });
}

test('a bad or missing salt rejects with the decoding error, not the password text', async () => {
  for (const sel of ['!!', undefined]) {
    const e = await coffre.dechiffrer({ ...ENVELOPPE, sel }, MDP).then(() => null, x => x);
    assert.ok(e, `sel ${sel} must reject`);
    assert.notEqual(e.message, 'Mot de passe incorrect.');
  }
});

test('chiffrer: fresh salt and nonce, exact member order, and it opens again', async () => {
  const a = await coffre.chiffrer(PAQUET, 'x'), b = await coffre.chiffrer(PAQUET, 'x');
  assert.deepEqual(Object.keys(a), ['format', 'version', 'date', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
  assert.equal(a.format, 'ordalis-sauvegarde-chiffree');
  assert.equal(a.iterations, 600000);
  assert.match(a.date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.notEqual(a.sel, b.sel);
  assert.notEqual(a.iv, b.iv);
  assert.notEqual(a.donnees, b.donnees);
  assert.equal(Buffer.from(a.sel, 'base64').length, 16);
  assert.equal(Buffer.from(a.iv, 'base64').length, 12);
  assert.equal(Buffer.from(a.donnees, 'base64').length, Buffer.byteLength(PAQUET) + 16);
  assert.equal(JSON.stringify(await coffre.dechiffrer(a, 'x')), PAQUET);
});

test('a large text survives Base64 in chunks', async () => {
  const grand = JSON.stringify({ p: 'é'.repeat(300000) + 'x'.repeat(200000) });
  const env = await coffre.chiffrer(grand, 'mdp');
  assert.equal(JSON.stringify(await coffre.dechiffrer(env, 'mdp')), grand);
});

test('estChiffre recognises an envelope by its format alone', () => {
  const cas = [
    [ENVELOPPE, true], [{ format: 'ordalis-sauvegarde-chiffree' }, true],
    [{ format: 'ordalis-sauvegarde', sel: 'a', iv: 'b', donnees: 'c' }, false],
    [null, false], [undefined, false], ['ordalis-sauvegarde-chiffree', false],
  ];
  for (const [o, attendu] of cas) assert.equal(coffre.estChiffre(o), attendu, JSON.stringify(o));
});

test('the web edition publishes no desktop service', () => {
  const c = charger(['pages/donnees.js'], { globals });
  assert.equal(c.ordalisDonnees, undefined);
  assert.equal(c.ordalisCles, undefined);
  assert.equal(c.ordalisMaj, undefined);
  assert.equal(c.ordalisCoffre.proteger, undefined);
});
