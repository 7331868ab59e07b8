// Le corps d'une copie de sécurité, fait par tranches (donnees.js) : en clair, les octets mêmes de
// JSON.stringify du paquet ; protégé, une enveloppe dont le Base64 est canonique, par le Base64 de
// la page comme par celui du moteur. Le magasin est celui du moteur (pas de façade : ni ping ni all).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

const MDP = 'mdp des copies';
const MIO = 1 << 20;

// Un magasin dont le JSON passe les bornes des tranches : clés d'allure entière (que JSON.stringify
// range en tête), des paires de substitution sur plusieurs Mio de caractères (décalées d'une unité
// par `decalage` : l'une des deux parités met une paire à cheval sur une borne), une moitié seule,
// des caractères à échapper, une grande valeur.
function magasin(decalage = 0) {
  const s = { droit_codes: '[{"numero":"1240"}]', 'sj-profiles': '[]', 10: 'dix', 2: 'deux' };
  s['sjp-0-data'] = 'y'.repeat(MIO + decalage);
  s['sjp-a-data'] = '😀'.repeat(MIO / 2 + 5) + '\ud800 seule "guillemets" \\ \n\t\u0001';
  s['sjp-b-data'] = 'é'.repeat(MIO + 7) + '\u2028';
  s['sjp-c-data'] = 'data:application/pdf;base64,' + Buffer.alloc(700 * 1024, 7).toString('base64');
  return s;
}

// La page, son pont factice et les corps que copie_ecrire a reçus.
function page({ mdp = null, base64Natif = false, decalage = 0 } = {}) {
  const corps = [];
  const ordalisNatif = {
    invoke(commande, args) {
      if (commande === 'secret_lire') return Promise.resolve(mdp);
      if (commande === 'copie_ecrire') { corps.push(Buffer.from(args.buffer, args.byteOffset, args.byteLength)); return Promise.resolve({ interne: true, externe: 'aucun' }); }
      return Promise.reject(new Error('commande inattendue : ' + commande));
    },
  };
  const ctx = charger(['pages/donnees.js'], {
    globals: { crypto: globalThis.crypto, atob, btoa, ordalisNatif, setInterval: () => 0, alert() {}, confirm() { return false; } },
    stockage: magasin(decalage),
  });
  if (base64Natif) {
    ctx.versBase64DuMoteur = u => Buffer.from(u.buffer, u.byteOffset, u.byteLength).toString('base64');
    vm.runInContext('Uint8Array.prototype.toBase64 = function () { return versBase64DuMoteur(this); };', ctx);
  }
  return { ctx, corps };
}

// Le paquet attendu : celui de JSON.stringify, à la date que la copie a prise.
function attendu(date, decalage = 0) {
  const localStorage = {};
  for (const [k, v] of Object.entries(magasin(decalage))) localStorage[k] = v;
  return JSON.stringify({ format: 'ordalis-sauvegarde', version: 1, date, localStorage, pieces: {} });
}

for (const decalage of [0, 1]) {
  test(`sans mot de passe (décalage ${decalage}) : les octets mêmes de JSON.stringify du paquet`, async () => {
    const { ctx, corps } = page({ decalage });
    assert.deepEqual({ ...(await ctx.ordalisDonnees.copierMaintenant()) }, { interne: true, externe: 'aucun' });
    assert.equal(corps.length, 1);
    const { date } = JSON.parse(corps[0].toString('utf8'));
    assert.ok(corps[0].equals(Buffer.from(attendu(date, decalage), 'utf8')), 'octets différents de JSON.stringify');
  });
}

for (const base64Natif of [false, true]) {
  test(`protégée (Base64 ${base64Natif ? 'du moteur' : 'de la page'}) : l'enveloppe s'ouvre sur le même paquet`, async () => {
    const { ctx, corps } = page({ mdp: MDP, base64Natif });
    await ctx.ordalisDonnees.copierMaintenant();
    const env = JSON.parse(corps[0].toString('utf8'));
    assert.equal(env.format, 'ordalis-sauvegarde-chiffree');
    assert.ok(env.donnees.length > 3 * MIO, 'plusieurs tranches de Base64');
    assert.equal(Buffer.from(env.donnees, 'base64').toString('base64'), env.donnees, 'Base64 canonique');
    const paquet = await ctx.ordalisCoffre.dechiffrer(env, MDP);
    assert.equal(JSON.stringify(paquet), attendu(paquet.date));
  });
}
