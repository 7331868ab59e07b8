// Pièces jointes PDF : rangement dans la base des pièces, chiffrement, copies pour l'export, ménage, arrivée des fichiers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');
const { attendreQue } = require('./charger');

const simple = (x) => JSON.parse(JSON.stringify(x));
const PDF = 'data:application/pdf;base64,' + Buffer.from('%PDF-1.4 essai').toString('base64');

// Une base « pieces » en mémoire, avec la forme des transactions du navigateur ; echec(op) la fait refuser.
function basePieces() {
  const m = new Map();
  const refus = new Set();
  const db = {
    m, refus,
    transaction(nom, mode) {
      const tx = { error: null };
      const store = {};
      const requete = (op, faire) => {
        const r = { result: undefined };
        setTimeout(() => {
          if (refus.has(op)) { tx.error = new Error('refus ' + op); tx.onerror && tx.onerror(); return; }
          if (mode !== 'readwrite' && (op === 'put' || op === 'delete')) throw new Error('lecture seule');
          r.result = faire();
          tx.oncomplete && tx.oncomplete();
        }, 0);
        return r;
      };
      store.put = (v, k) => requete('put', () => { m.set(k, v); return k; });
      store.get = (k) => requete('get', () => m.get(k));
      store.delete = (k) => requete('delete', () => { m.delete(k); });
      store.getAllKeys = () => requete('keys', () => [...m.keys()]);
      tx.objectStore = () => store;
      return tx;
    },
  };
  return db;
}

// Chiffrement de substitution : réversible, reconnaissable, lié à la clé.
const chiffrement = {
  sjEstChiffre: (v) => !!(v && typeof v === 'object' && v.enc && v.ct),
  sjChiffrerAvec: async (cle, texte) => ({ enc: 1, iv: 'AAAAAAAAAAAAAAAA', ct: cle + ':' + Buffer.from(texte).toString('base64') }),
  sjDechiffrerAvec: async (cle, env) => {
    const [c, ct] = env.ct.split(':');
    if (c !== cle) throw new Error('mauvaise clé');
    return Buffer.from(ct, 'base64').toString();
  },
};

function page({ stockage, lit = [] } = {}) {
  const P = chargerDiligences({ stockage });
  P.sjProfils._pfActive = 'p1';
  const db = basePieces();
  const journal = { messages: [], enregistrements: 0 };
  Object.assign(P, chiffrement, {
    ordalisOuvrirPJ: () => Promise.resolve(db),
    DB: { soc: [], ctr: [], lit, cons: [] },
    currentLitIdx: 0,
    sjCle: null,
    persist: () => { journal.enregistrements++; return true; },
    toast: (m, t) => journal.messages.push((t === 'err' ? '!' : '') + m.replace(/<svg.*?<\/svg>/, '')),
    confirm: () => true,
    esc: (v) => String(v == null ? '' : v),
  });
  return { P, db, journal };
}

test('taille des fichiers', () => {
  const { P } = page();
  for (const [n, t] of [[0, '0 o'], [1023, '1023 o'], [1024, '1.0 Ko'], [1536, '1.5 Ko'], [1048575, '1024.0 Ko'], [10485760, '10.0 Mo']]) {
    assert.equal(P.fmtFileSize(n), t, String(n));
  }
});

test('allPj : celles du litige puis celles des événements, dans l’ordre', () => {
  const { P } = page();
  const l = { attachments: [{ id: 'a' }], events: [{ attachments: [{ id: 'b' }, { id: 'c' }] }, {}, { attachments: [{ id: 'd' }] }] };
  assert.deepEqual(simple(P.allPj(l).map((p) => p.id)), ['a', 'b', 'c', 'd']);
  assert.deepEqual(simple(P.allPj({})), []);
});

test('pjStash : en clair, puis chiffré pour un profil protégé ouvert', async () => {
  const { P, db } = page();
  const p1 = { id: 'pj-1-aaaaaa', name: 'a.pdf', size: 10, date: '2026-01-10', data: PDF };
  assert.equal(await P.pjStash([p1, { id: 'sans-data' }]), true);
  assert.ok(!('data' in p1));
  assert.equal(db.m.get('pj-1-aaaaaa'), PDF);
  assert.ok(!db.m.has('sans-data'));

  P.sjCle = { pid: 'p1', key: 'K1' };
  const p2 = { id: 'pj-2-bbbbbb', name: 'b.pdf', size: 10, data: PDF };
  assert.equal(await P.pjStash([p2]), true);
  const stocke = db.m.get('pj-2-bbbbbb');
  assert.equal(stocke.enc, 1);
  assert.equal(stocke.iv.length, 16);
  // Lecture : déchiffrée avec la clé ; sans elle, « profil verrouillé ».
  assert.equal((await P.pjWithData(p2)).data, PDF);
  const copie = await P.sjDbWithPj({ lit: [{ attachments: [p1], events: [{ attachments: [p2] }] }] });
  assert.equal(copie.lit[0].attachments[0].data, PDF);
  assert.equal(copie.lit[0].events[0].attachments[0].data, PDF);
  assert.ok(!('data' in p2), 'la base ouverte n’est pas touchée');

  // Une clé tenue pour un autre profil ne sert pas.
  P.sjCle = { pid: 'p2', key: 'K2' };
  await assert.rejects(P.pjWithData(p2), /profil verrouillé/);
  const sansCle = await P.sjDbWithPj({ lit: [{ attachments: [p2] }] });
  assert.ok(!('data' in sansCle.lit[0].attachments[0]));
  await assert.rejects(P.pjWithData({ id: 'absent' }), /contenu introuvable/);
});

test('pjStash : un refus de la base garde tous les contenus dans la fiche', async (t) => {
  const { P, db } = page();
  db.refus.add('put');
  const avertis = [];
  t.mock.method(console, 'warn', (...a) => avertis.push(a[0]));
  const liste = [{ id: 'pj-1-a', data: PDF }, { id: 'pj-2-b', data: PDF }];
  assert.equal(await P.pjStash(liste), false);
  assert.ok(liste.every((p) => p.data === PDF));
  assert.equal(avertis[0], '[SJ] PDF conservés dans localStorage :');
  P.ordalisOuvrirPJ = () => Promise.reject(new Error('IndexedDB indisponible'));
  assert.equal(await P.pjStash([{ id: 'pj-3-c', data: PDF }]), false);
});

test('ménage : les pièces que plus aucune base ne cite, seulement si toutes les bases se lisent', async () => {
  const base = (ids) => JSON.stringify({ lit: [{ attachments: ids.map((id) => ({ id })) }] });
  const cas = [ // stockage, en mémoire, clés gardées, pourquoi
    [{ 'sjp-a-data': base(['pj-1-a']), sj1: base(['pj-2-b']) }, ['pj-3-c'], ['pj-1-a', 'pj-2-b', 'pj-3-c'], 'tout est cité'],
    [{ 'sjp-a-data': base(['pj-1-a']) }, [], ['pj-1-a'], 'les autres partent'],
    [{ 'sjp-a-data': base(['pj-1-a']), 'sjp-b-data': JSON.stringify({ enc: 1, iv: 'x', ct: 'y' }) }, [], ['pj-1-a', 'pj-2-b', 'pj-3-c', 'pj-4-d'], 'un profil protégé bloque'],
    [{ 'sjp-a-data': base(['pj-1-a']), 'sjp-b-data': '{abîmé' }, [], ['pj-1-a', 'pj-2-b', 'pj-3-c', 'pj-4-d'], 'une base illisible bloque'],
    [{ 'sjp-a-data': base(['pj-1-a']), 'sjp-a-data-corrompu': base(['pj-2-b']) }, [], ['pj-1-a', 'pj-2-b'], 'la copie mise de côté compte'],
    [{ 'sjp-a-data': base(['pj-1-a']), 'sjp-a-data-corrompu': '{illisible' }, [], ['pj-1-a', 'pj-2-b', 'pj-3-c', 'pj-4-d'], 'copie mise de côté illisible : on ne sait pas, rien ne part'],
  ];
  for (const [stockage, memoire, gardees, pourquoi] of cas) {
    const { P, db } = page({ stockage, lit: [{ attachments: memoire.map((id) => ({ id })) }] });
    for (const id of ['pj-1-a', 'pj-2-b', 'pj-3-c', 'pj-4-d']) db.m.set(id, PDF);
    await P.sjGcPj();
    assert.deepEqual([...db.m.keys()].sort(), gardees, pourquoi);
  }
  // Une pièce rangée après le début du ménage n'est pas effacée, même si aucune base ne la cite encore.
  const { P, db } = page({ stockage: {} });
  const recente = 'pj-' + (Date.now() + 60000) + '-zzzzzz';
  db.m.set(recente, PDF);
  db.m.set('pj-1-a', PDF);
  await P.sjGcPj();
  assert.deepEqual([...db.m.keys()], [recente]);
});

test('ouverture d’un profil : les contenus restés dans la fiche passent dans la base des pièces', async (t) => {
  t.mock.method(console, 'log', () => {});
  const lit = [{ attachments: [{ id: 'pj-1-a', data: PDF }], events: [{ attachments: [{ id: 'pj-2-b', data: PDF }] }] }];
  const { P, db, journal } = page({ lit });
  await P.sjMigratePj();
  assert.equal(journal.enregistrements, 1);
  assert.ok(P.allPj(lit[0]).every((p) => !p.data));
  assert.deepEqual([...db.m.keys()].sort(), ['pj-1-a', 'pj-2-b']);
  // Un autre profil ouvert entre-temps : rien n'est enregistré.
  const autre = page({ lit: [{ attachments: [{ id: 'pj-3-c', data: PDF }] }] });
  const promesse = autre.P.sjMigratePj();
  autre.P.DB = { lit: [] };
  await promesse;
  assert.equal(autre.journal.enregistrements, 0);
});

// Un lecteur de fichiers qui termine dans l'ordre inverse de la taille : le plus petit d'abord.
class LecteurFactice {
  readAsDataURL(f) {
    setTimeout(() => {
      if (f.illisible) { this.error = new Error('x'); this.onerror(); return; }
      this.result = 'data:application/pdf;base64,' + Buffer.from(f.contenu || '%PDF-1.4 ' + f.name).toString('base64');
      this.onload();
    }, f.size % 50);
  }
}

// Avance les minuteries simulées par pas d'une milliseconde jusqu'à ce que `promesse` soit tenue :
// l'ordre de fin des lectures ne dépend plus de la charge de la machine.
async function pendant(horloge, promesse) {
  let finie = false;
  promesse.then(() => { finie = true; }, () => { finie = true; });
  for (let i = 0; i < 1000 && !finie; i++) {
    horloge.tick(1);
    await new Promise((r) => setImmediate(r));
  }
  return promesse;
}

test('arrivée des fichiers : PDF seulement, non vides, 10 Mo au plus, dans l’ordre de fin de lecture', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { P, journal } = page();
  P.FileReader = LecteurFactice;
  const recus = [];
  await pendant(t.mock.timers, P.processPdfFiles([
    { name: 'a.pdf', type: 'application/pdf', size: 40 },
    { name: 'b.txt', type: 'text/plain', size: 1 },
    { name: 'Contrat.PDF', type: '', size: 10485760 },
    { name: 'gros.pdf', type: 'application/pdf', size: 10485761 },
    { name: 'casse.pdf', type: 'application/pdf', size: 5, illisible: true },
    { name: 'vide.pdf', type: 'application/pdf', size: 0 },
    { name: 'photo.pdf', type: 'application/pdf', size: 7, contenu: '\x89PNG\r\n\x1a\n' + 'x'.repeat(3000) },
    { name: 'scan.pdf', type: 'application/pdf', size: 25, contenu: 'x'.repeat(900) + '%PDF-1.7\n' },
  ], (liste) => recus.push(...liste)));
  assert.deepEqual(journal.messages, ['!« b.txt » n’est pas un PDF : seuls les fichiers PDF sont acceptés', '!gros.pdf dépasse 10 Mo',
    '!« vide.pdf » est vide : aucune pièce ajoutée', '!Erreur lecture casse.pdf', '!« photo.pdf » n’est pas un PDF : seuls les fichiers PDF sont acceptés']);
  assert.deepEqual(recus.map((p) => p.name), ['Contrat.PDF', 'scan.pdf', 'a.pdf'], 'Contrat.PDF (10 ms), scan.pdf (25 ms), a.pdf (40 ms)');
  for (const p of recus) {
    assert.match(p.id, /^pj-\d+-[0-9a-z]{6}$/);
    assert.match(p.date, /^\d{4}-\d{2}-\d{2}$/);
    assert.ok(p.data.startsWith('data:application/pdf;base64,'));
  }
  let appele = false;
  await pendant(t.mock.timers, P.processPdfFiles([{ name: 'x.doc', type: 'application/msword', size: 1 }, { name: 'faux.pdf', type: '', size: 3, contenu: 'abc' }], () => { appele = true; }));
  assert.equal(appele, false);
});

test('ajout au litige : retiré si l’enregistrement échoue', async () => {
  const { P, db, journal } = page({ lit: [{ ref: 'LIT-0001', attachments: [] }] });
  const ok = await P.addLitAttachments(0, [{ id: 'pj-1-a', name: 'a.pdf', size: 1, data: PDF }, { id: 'pj-2-b', name: 'b.pdf', size: 1, data: PDF }]);
  assert.equal(ok, true);
  assert.equal(P.DB.lit[0].attachments.length, 2);
  assert.equal(journal.messages.at(-1), '2 pièce(s) jointe(s) ajoutée(s)');
  P.persist = () => false;
  assert.equal(await P.addLitAttachments(0, [{ id: 'pj-3-c', name: 'c.pdf', size: 1, data: PDF }]), false);
  assert.deepEqual(simple(P.DB.lit[0].attachments.map((p) => p.id)), ['pj-1-a', 'pj-2-b']);
  // Suppression : le contenu d'une pièce du litige part, celui d'une pièce d'événement reste.
  P.persist = () => true;
  P.DB.lit[0].events = [{ type: 'Audience', attachments: [{ id: 'pj-9-z', name: 'e.pdf' }] }];
  db.m.set('pj-9-z', PDF);
  assert.equal(P.deleteLitAttachment(0, 'pj-1-a'), true);
  await attendreQue(() => !db.m.has('pj-1-a'), 'le contenu de a.pdf effacé');
  assert.equal(journal.messages.at(-1), 'Pièce jointe supprimée : a.pdf');
  assert.equal(P.deleteLitAttachment(0, 'pj-9-z', 0), true);
  assert.deepEqual(simple(P.DB.lit[0].events[0].attachments), []);
  assert.equal(journal.messages.at(-1), 'Pièce jointe supprimée');
  // Repère : une pièce du litige supprimée ensuite ; quand son contenu est parti, celui de la pièce
  // d'événement serait parti avant lui.
  assert.ok(db.m.has('pj-2-b'));
  assert.equal(P.deleteLitAttachment(0, 'pj-2-b'), true);
  await attendreQue(() => !db.m.has('pj-2-b'), 'le contenu de b.pdf effacé');
  assert.ok(db.m.has('pj-9-z'));
});
