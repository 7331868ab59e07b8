// La façade du magasin (donnees.js) : localStorage synchrone sur un magasin factice qui suit les
// règles du programme (clés de 1 à 299 octets, valeurs de plus de 200 000 octets à part).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger, StockageMemoire } = require('./charger.js');

const BASE = 'ordalis-data://localhost/';
const INDISPONIBLE = 'Le stockage de l’application est indisponible.';

// Le magasin vu par la page : une table de clés et le journal des requêtes reçues.
function fauxMagasin({ migre = true, valeurs = {}, statutPing = 200, jeton = 'jeton-secret' } = {}) {
  const m = {
    valeurs: new Map(Object.entries(valeurs)), migre, statutPing,
    requetes: [], corpsImport: null,
    transportCoupe: false,     // send() lève, comme pendant le départ d'une page
    refus: null,               // statut imposé aux écritures
    messages: [],
  };
  const repondre = (r, statut, texte = '', entetes = {}) => { r.status = statut; r.responseText = texte; r.entetes = entetes; };
  const cleDe = (q) => {
    const piece = q.split('&').find((p) => p.startsWith('k='));
    if (piece === undefined) return null;
    const k = decodeURIComponent(piece.slice(2));
    const n = Buffer.byteLength(k);
    return n >= 1 && n <= 299 ? k : null;
  };
  m.XMLHttpRequest = class {
    open(methode, url, asynchrone) {
      assert.equal(asynchrone, false, 'toujours synchrone');
      assert.ok(url.startsWith(BASE), url);
      this.methode = methode;
      this.chemin = url.slice(BASE.length);
    }
    getResponseHeader(nom) { return this.entetes[nom] ?? null; }
    send(corps) {
      if (m.transportCoupe) throw new Error('NetworkError');
      m.requetes.push(`${this.methode} ${this.chemin}`);
      const [route, q = ''] = this.chemin.split('?');
      const cle = cleDe(q);
      const ecriture = this.methode === 'POST';
      if (ecriture && m.refus) return repondre(this, m.refus, 'refus');
      switch (`${this.methode} ${route}`) {
        case 'GET ping': return repondre(this, m.statutPing, JSON.stringify({ ok: true, migre: m.migre }));
        case 'GET all': {
          const tout = {};
          for (const [k, v] of m.valeurs) tout[k] = v.length > 200000 ? null : v;
          return repondre(this, 200, JSON.stringify(tout), jeton === null ? {} : { 'X-Ordalis-Jeton': jeton });
        }
        case 'GET get':
          if (cle === null) return repondre(this, 400, 'clé manquante');
          return m.valeurs.has(cle) ? repondre(this, 200, m.valeurs.get(cle)) : repondre(this, 404);
        case 'POST set':
          if (cle === null) return repondre(this, 400, 'clé manquante');
          m.valeurs.delete(cle);
          m.valeurs.set(cle, corps === null ? '' : String(corps));
          return repondre(this, 200, 'ok');
        case 'POST del':
          if (cle === null) return repondre(this, 400, 'clé manquante');
          m.valeurs.delete(cle);
          return repondre(this, 200, 'ok');
        case 'POST clear': m.valeurs.clear(); return repondre(this, 200, 'ok');
        case 'POST import': {
          m.corpsImport = corps;
          const objet = JSON.parse(corps);
          for (const [k, v] of Object.entries(objet)) if (!m.valeurs.has(k)) m.valeurs.set(k, v);
          m.migre = true;
          return repondre(this, 200, 'ok');
        }
        default: return repondre(this, 404, 'inconnu');
      }
    }
  };
  m.canal = {
    postMessage(message) {
      m.messages.push(message);
      const { op, k, v } = message;
      if (op === 'set') m.valeurs.set(k, v);
      if (op === 'del') m.valeurs.delete(k);
      if (op === 'clear') m.valeurs.clear();
      return Promise.resolve();
    },
  };
  return m;
}

// Charge donnees.js dans une fenêtre factice reliée au magasin.
function monter({ magasin = fauxMagasin(), moteur = {}, natif = true, canal = true, agent } = {}) {
  const ecouteurs = {};
  const avertissements = [];
  const ctx = charger(['pages/donnees.js'], {
    stockage: moteur,
    globals: {
      XMLHttpRequest: magasin.XMLHttpRequest,
      DOMException,
      ...(natif ? { ordalisNatif: { invoke: () => Promise.resolve(null) } } : {}),
      ...(canal ? { webkit: { messageHandlers: { ordalisMagasin: magasin.canal } } } : {}),
      ...(agent ? { navigator: { userAgent: agent } } : {}),
      addEventListener: (nom, f) => { (ecouteurs[nom] = ecouteurs[nom] || []).push(f); },
      console: { ...console, warn: (...a) => avertissements.push(a) },
    },
  });
  const emettre = (nom, ev = {}) => { for (const f of ecouteurs[nom] || []) f(ev); };
  return { ctx, ls: ctx.localStorage, magasin, emettre, avertissements };
}

const tour = () => new Promise((r) => setImmediate(r));

test('installée : une façade qui se dit Storage, sur ping puis all', () => {
  const { ctx, ls, magasin } = monter();
  assert.equal(ctx.ordalisStockage.actif, true);
  assert.equal(Object.prototype.toString.call(ls), '[object Storage]');
  assert.ok(!(ls instanceof StockageMemoire));
  assert.deepEqual(magasin.requetes, ['GET ping', 'GET all']);  // le jeton vient avec all
});

test('édition web ou magasin fermé : le stockage du moteur reste', () => {
  const web = monter({ natif: false });
  assert.ok(web.ls instanceof StockageMemoire);
  assert.equal(web.ctx.ordalisStockage, undefined);
  assert.deepEqual(web.magasin.requetes, []);

  const ferme = monter({ magasin: fauxMagasin({ statutPing: 503 }) });
  assert.ok(ferme.ls instanceof StockageMemoire);
  assert.equal(ferme.ctx.ordalisStockage, undefined);
  assert.equal(ferme.avertissements.length, 1);
  assert.equal(ferme.avertissements[0][0], '[Ordalis] magasin de données indisponible, stockage du moteur web conservé :');
  assert.equal(ferme.avertissements[0][1].message, 'magasin 503');
});

test('sous Windows, l’adresse http du magasin', () => {
  const magasin = fauxMagasin();
  const urls = [];
  const Xhr = magasin.XMLHttpRequest;
  magasin.XMLHttpRequest = class extends Xhr {
    open(m, url, a) { urls.push(url); super.open(m, url.replace('http://ordalis-data.localhost/', BASE), a); }
  };
  monter({ magasin, agent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)' });
  assert.equal(urls[0], 'http://ordalis-data.localhost/ping');
});

test('clés refusées : erreur de quota, rien ne change', () => {
  const { ls, magasin } = monter();
  ls.setItem('a', 'x');
  for (const cle of ['', 'é'.repeat(150), 'a'.repeat(300), '\uD800']) {
    assert.throws(() => ls.setItem(cle, 'x'), (e) => {
      assert.equal(e.name, 'QuotaExceededError');
      assert.equal(e.message, INDISPONIBLE);
      return true;
    }, JSON.stringify(cle).slice(0, 20));
    assert.equal(ls.length, 1);
  }
  ls.setItem('a'.repeat(299), 'x');
  assert.equal(magasin.valeurs.get('a'.repeat(299)), 'x');
});

test('refus du magasin sur une écriture : erreur de quota, cache inchangé', () => {
  const { ls, magasin } = monter();
  ls.setItem('k', 'avant');
  magasin.refus = 503;
  assert.throws(() => ls.setItem('k', 'apres'), { name: 'QuotaExceededError', message: INDISPONIBLE });
  assert.equal(ls.getItem('k'), 'avant');
  assert.throws(() => ls.removeItem('k'), { message: 'magasin 503' });
  assert.throws(() => ls.clear(), { message: 'magasin 503' });
  assert.equal(ls.getItem('k'), 'avant');
});

test('valeurs en texte, propriétés et méthodes', () => {
  const { ls, magasin } = monter();
  ls.setItem('k', 1);
  ls.setItem('n', null);
  assert.equal(ls.getItem('k'), '1');
  assert.equal(ls.getItem('n'), 'null');
  assert.equal(ls.absent, undefined);
  assert.equal(ls.getItem('absent'), null);
  ls.length = 5;
  assert.equal(ls.getItem('length'), '5');
  assert.equal(ls.length, 3);
  assert.equal(ls.key(ls.length), null);
  assert.equal(ls.key(-1), null);
  ls.getItem = 'rangée';  // une clé nommée comme une méthode ne la cache pas
  assert.equal(typeof ls.getItem, 'function');
  assert.equal(ls.getItem('getItem'), 'rangée');
  ls.p = 'q';
  assert.equal(ls.p, 'q');
  assert.ok('p' in ls && 'length' in ls && 'setItem' in ls && !('zz' in ls));
  delete ls.p;
  assert.ok(!magasin.valeurs.has('p'));
  const avant = magasin.requetes.length;
  ls.removeItem('jamais-vue');  // absente du cache : aucune requête
  assert.equal(magasin.requetes.length, avant);
  assert.deepEqual(Object.getOwnPropertyDescriptor(ls, 'k'),
    { value: '1', writable: true, enumerable: true, configurable: true });
});

test('ordre des clés : index de tableau d’abord, nouvelles à la fin, reprise à la fin', () => {
  const magasin = fauxMagasin({ valeurs: { b: '1', 2: '2', a: '3', 1: '4' } });
  const { ls } = monter({ magasin });
  assert.deepEqual(Object.keys(ls), ['1', '2', 'b', 'a']);
  assert.equal(ls.key(3), 'a');
  ls.setItem('z', '5');
  assert.equal(ls.key(4), 'z');
  ls.setItem('b', 'remplacée');
  assert.deepEqual(Object.keys(ls), ['1', '2', 'b', 'a', 'z']);
  ls.removeItem('2');
  ls.setItem('2', 'revenue');
  assert.deepEqual(Object.keys(ls), ['1', 'b', 'a', 'z', '2']);
  assert.deepEqual([0, 1, 2, 3, 4].map((i) => ls.key(i)), ['1', 'b', 'a', 'z', '2']);
  ls.clear();
  assert.equal(ls.length, 0);
});

test('grande valeur : une seule lecture à la demande, puis le cache', () => {
  const grande = 'g'.repeat(200001);
  const magasin = fauxMagasin({ valeurs: { grande, partie: 'x'.repeat(200001) } });
  const { ls } = monter({ magasin });
  assert.equal(ls.length, 2);
  assert.equal(ls.getItem('grande'), grande);
  assert.equal(ls.grande, grande);
  assert.equal(magasin.requetes.filter((r) => r.startsWith('GET get?k=')).length, 1);
  magasin.valeurs.delete('partie');  // supprimée ailleurs entre-temps
  assert.equal(ls.getItem('partie'), null);
  assert.equal(ls.length, 1);
});

test('premier lancement : import du stockage du moteur, une fois', () => {
  const magasin = fauxMagasin({ migre: false, valeurs: { garde: 'magasin' } });
  const moteur = { garde: 'moteur', a: '1', sj_ai_keys: '{"cle":"x"}', __proto__x: 'p' };
  const { ls, ctx } = monter({ magasin, moteur });
  assert.deepEqual(JSON.parse(magasin.corpsImport),
    { garde: 'moteur', a: '1', sj_ai_keys: '{"cle":"x"}', __proto__x: 'p' });
  assert.equal(ls.getItem('garde'), 'magasin');
  assert.equal(ls.getItem('a'), '1');
  assert.equal(ctx.window.ordalisStockage.actif, true);
  assert.equal(magasin.migre, true);
  const second = monter({ magasin, moteur: {} });
  assert.equal(second.magasin.requetes.filter((r) => r === 'POST import').length, 1);
});

test('premier lancement : stockage vide, objet vide ; surrogats isolés remplacés et signalés', () => {
  const vide = fauxMagasin({ migre: false });
  monter({ magasin: vide });
  assert.equal(vide.corpsImport, '{}');

  const magasin = fauxMagasin({ migre: false });
  const { ls, avertissements } = monter({ magasin, moteur: { bon: 'é', mauvais: 'a\uD800b', ['c\uDC00']: 'v' } });
  assert.ok(!/\\ud[89a-f]/i.test(magasin.corpsImport), magasin.corpsImport);
  assert.equal(ls.getItem('bon'), 'é');
  assert.equal(ls.getItem('mauvais'), 'a\uFFFDb');
  assert.equal(ls.getItem('c\uFFFD'), 'v');
  assert.equal(avertissements.length, 1);
  assert.deepEqual([...avertissements[0][1]].sort(), ['c\uFFFD', 'mauvais']);
});

test('départ de la page : les écritures passent par message, dans l’ordre', async () => {
  const { ls, magasin, emettre } = monter();
  ls.setItem('avant', '1');
  emettre('pagehide');
  const requetes = magasin.requetes.length;
  ls.setItem('a', 'x'.repeat(100000));
  ls.setItem('b', '2');
  ls.removeItem('avant');
  ls.setItem('c', 'a\uD800');
  assert.equal(magasin.requetes.length, requetes, 'aucune requête synchrone');
  assert.deepEqual(magasin.messages.map(({ op, k }) => `${op} ${k}`), ['set a', 'set b', 'del avant', 'set c']);
  assert.ok(magasin.messages.every((m) => m.j === 'jeton-secret'));
  assert.equal(magasin.messages[3].v, 'a\uFFFD');
  assert.equal(ls.getItem('b'), '2');
  assert.throws(() => ls.setItem('', 'x'), { name: 'QuotaExceededError' });
  assert.equal(magasin.messages.length, 4);
  await tour();
  emettre('pageshow', { persisted: true });
  ls.setItem('retour', 'r');
  assert.equal(magasin.requetes.at(-1), 'POST set?k=retour');
});

test('requête synchrone refusée par le moteur : message à la place, puis toujours après', async () => {
  const { ls, magasin } = monter();
  magasin.transportCoupe = true;  // page cachée par une navigation
  ls.setItem('k', 'v');
  magasin.transportCoupe = false;
  ls.setItem('k2', 'v2');
  ls.clear();
  assert.deepEqual(magasin.messages.map(({ op, k }) => `${op} ${k}`), ['set k', 'set k2', 'clear ']);
  assert.equal(magasin.valeurs.size, 0);
  assert.equal(ls.length, 0);
});

test('départ annulé (beforeunload sans suite) : les requêtes synchrones reprennent', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { ls, magasin, emettre } = monter();
  emettre('beforeunload');
  ls.setItem('pendant', '1');
  assert.equal(magasin.messages.length, 1);
  await tour();  // le message est reçu
  t.mock.timers.tick(1);  // le tour suivant
  ls.setItem('apres', '2');
  assert.equal(magasin.messages.length, 1);
  assert.equal(magasin.requetes.at(-1), 'POST set?k=apres');
});

test('sans canal de messages ou sans jeton, la requête refusée reste une erreur de quota', () => {
  for (const options of [{ canal: false }, { magasin: fauxMagasin({ jeton: null }) }]) {
    const { ls, magasin, ctx } = monter(options);
    assert.equal(ctx.ordalisStockage.actif, true);  // la façade est bien en place
    magasin.transportCoupe = true;
    assert.throws(() => ls.setItem('k', 'v'), { name: 'QuotaExceededError' });
    assert.equal(ls.getItem('k'), null);
    assert.deepEqual(magasin.messages, []);
  }
});
