// Code d'un profil et chiffrement : enveloppes lisibles par node:crypto, pose, changement et retrait
// du code tout ou rien, codes des anciennes versions, file des écritures chiffrées.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const nodeCrypto = require('node:crypto');
const { ouvrirPage, profils, simple } = require('./diligences-profils-commun');

const BASE = { soc: [{ ref: 'SOC-1', nom: 'Société « Été »' }], ctr: [], lit: [], cons: [] };

// Déchiffre une enveloppe stockée avec node:crypto seul (PBKDF2-SHA-256 puis AES-256-GCM).
function dechiffrerNode(code, chiffre, env) {
  const cle = nodeCrypto.pbkdf2Sync(code, Buffer.from(chiffre.sel, 'base64'), chiffre.iter, 32, 'sha256');
  const ct = Buffer.from(env.ct, 'base64');
  const d = nodeCrypto.createDecipheriv('aes-256-gcm', cle, Buffer.from(env.iv, 'base64'));
  d.setAuthTag(ct.subarray(ct.length - 16));
  return Buffer.concat([d.update(ct.subarray(0, ct.length - 16)), d.final()]).toString('utf8');
}

function entree(stockage, pid) {
  return JSON.parse(stockage.getItem('sj-profiles')).find((p) => p.id === pid);
}

test('pfHash : empreintes des codes des anciennes versions', () => {
  const { w } = ouvrirPage();
  for (const [code, h] of [['1234', 'hwcoy'], ['0000', 'hvo5c'], ['123456', 'hnzmv6r'], ['', 'h0']]) {
    assert.equal(w.pfHash(code), h, code);
  }
});

test('sjEstChiffre', () => {
  const { w } = ouvrirPage();
  const cas = [
    [{ enc: 1, iv: 'a', ct: 'b' }, true], [{ enc: 1, ct: '' }, false], [{ ct: 'b' }, false],
    [null, false], ['{"enc":1,"ct":"b"}', false], [BASE, false],
  ];
  for (const [v, attendu] of cas) assert.equal(w.sjEstChiffre(v), attendu, JSON.stringify(v));
});

test('poser un code : entrée, base chiffrée lisible par node:crypto, témoin', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')), 'sjp-p1000-data': JSON.stringify(BASE) });
  w.pfInit();
  const cle = await w.sjAppliquerPin('p1000', '123456', null, w.DB);
  assert.ok(cle);
  const p = entree(stockage, 'p1000');
  assert.equal(p.pin, 'aes');
  assert.equal(p.chiffre.iter, 310000);
  assert.deepEqual(Object.keys(p.chiffre).sort(), ['iter', 'sel', 'verif']);  // rien sur la longueur du code
  assert.match(p.chiffre.sel, /^[A-Za-z0-9+/]{22}==$/);
  assert.equal(p.chiffre.verif.iv.length, 16);
  const env = JSON.parse(stockage.getItem('sjp-p1000-data'));
  assert.equal(env.enc, 1);
  assert.equal(dechiffrerNode('123456', p.chiffre, env), JSON.stringify(BASE));
  assert.match(dechiffrerNode('123456', p.chiffre, p.chiffre.verif), /^[A-Za-z]{7}$/);
  assert.equal(w.sjCle.pid, 'p1000');
  // Le code n'est écrit nulle part, ni en clair ni en empreinte.
  for (const [k, v] of stockage.m) assert.ok(!v.includes('123456') && !v.includes(w.pfHash('123456')), k);
  // Deux chiffrements du même texte diffèrent.
  const a = await w.sjChiffrerAvec(cle, 'x'), b = await w.sjChiffrerAvec(cle, 'x');
  assert.notEqual(a.iv, b.iv);
  assert.notEqual(a.ct, b.ct);
  assert.equal(await w.sjDechiffrerAvec(cle, a), 'x');
});

test('enregistrer un profil protégé : en file, chiffré sous sa clé, texte pris au moment demandé', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w.pfInit();
  await w.sjAppliquerPin('p1000', '4321', null, w.DB);
  w.DB.soc.push({ ref: 'SOC-7' });
  assert.equal(w.persist(), true);
  w.DB.soc.push({ ref: 'SOC-8' });   // après la demande : pas dans cette écriture
  await w.sjEcriture;
  const p = entree(stockage, 'p1000');
  const texte = dechiffrerNode('4321', p.chiffre, JSON.parse(stockage.getItem('sjp-p1000-data')));
  assert.deepEqual(JSON.parse(texte).soc.map((s) => s.ref), ['SOC-7']);
  assert.equal(stockage.getItem('sjp-p1000-cnt'), JSON.stringify(simple(w.CNT)), 'les compteurs restent en clair');
});

test('un enregistrement fait pendant la pose d\'un premier code finit chiffré avec le dernier état', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w.pfInit();
  const pose = w.sjAppliquerPin('p1000', '5555', null, w.DB);
  w.DB.soc.push({ ref: 'SOC-2' });
  assert.equal(w.persist(), true);
  await pose;
  await w.sjEcriture;
  const brut = JSON.parse(stockage.getItem('sjp-p1000-data'));
  assert.equal(brut.enc, 1, 'jamais en clair après la pose');
  const texte = dechiffrerNode('5555', entree(stockage, 'p1000').chiffre, brut);
  assert.equal(JSON.parse(texte).soc[0].ref, 'SOC-2');
});

test('changer de profil juste après une modification d\'un profil protégé ne perd rien', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')) });
  w.pfActivate('p1000');
  await w.sjAppliquerPin('p1000', '1111', null, w.DB);
  w.DB.soc.push({ ref: 'SOC-3' });
  w.persist();
  w.pfActivate('p1001');            // la clé de A est lâchée aussitôt
  assert.equal(w.sjCle, null);
  await w.sjEcriture;
  await w.sjEcriture;
  const texte = dechiffrerNode('1111', entree(stockage, 'p1000').chiffre, JSON.parse(stockage.getItem('sjp-p1000-data')));
  assert.equal(JSON.parse(texte).soc[0].ref, 'SOC-3');
});

test('vérifier un code : juste, faux, nombre d\'itérations démesuré', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w.pfInit();
  await w.sjAppliquerPin('p1000', '2468', null, w.DB);
  const p = entree(stockage, 'p1000');
  assert.ok(await w.sjVerifierPin(p, '2468'));
  assert.equal(await w.sjVerifierPin(p, '2469'), null);
  assert.equal(await w.sjVerifierPin({ ...p, chiffre: { ...p.chiffre, iter: 1e12 } }, '2468'), null);
});

test('code d\'une ancienne version : un faux ne change rien, le bon convertit le profil', async () => {
  const liste = [{ id: 'p1', name: 'A', role: '', color: '#2E7D52', pin: 'hwcoy' }];
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(liste), 'sjp-p1-data': JSON.stringify(BASE) });
  assert.equal(await w.sjVerifierPin(liste[0], '1235'), null);
  assert.equal(entree(stockage, 'p1').pin, 'hwcoy');
  const cle = await w.sjVerifierPin(liste[0], '1234');
  assert.ok(cle);
  const p = entree(stockage, 'p1');
  assert.equal(p.pin, 'aes');
  assert.equal('long' in p.chiffre, false);
  const env = JSON.parse(stockage.getItem('sjp-p1-data'));
  assert.equal(dechiffrerNode('1234', p.chiffre, env), JSON.stringify(BASE));
});

// La longueur rangée par une version d'avant réduisait une recherche hors ligne à une seule
// longueur : le bon code l'ôte, un faux ne touche à rien ; le code reste lisible dans les deux cas.
test('longueur du code d\'une version d\'avant : ôtée à la première ouverture', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')), 'sjp-p1000-data': JSON.stringify(BASE) });
  w.pfActivate('p1000');
  await w.sjAppliquerPin('p1000', '246810', null, w.DB);
  const liste = JSON.parse(stockage.getItem('sj-profiles'));
  liste[0].chiffre.long = 6;
  stockage.setItem('sj-profiles', JSON.stringify(liste));
  assert.equal(await w.sjCodeJuste(entree(stockage, 'p1000'), '2468'), false);
  assert.equal(await w.sjVerifierPin(entree(stockage, 'p1000'), '246811'), null);
  assert.equal(entree(stockage, 'p1000').chiffre.long, 6);
  assert.equal(await w.sjCodeJuste(entree(stockage, 'p1000'), '246810'), true);
  const cle = await w.sjVerifierPin(entree(stockage, 'p1000'), '246810');
  assert.ok(cle);
  const p = entree(stockage, 'p1000');
  assert.deepEqual(Object.keys(p.chiffre).sort(), ['iter', 'sel', 'verif']);
  assert.equal(dechiffrerNode('246810', p.chiffre, JSON.parse(stockage.getItem('sjp-p1000-data'))), JSON.stringify(BASE));
  assert.equal(entree(stockage, 'p1001').name, 'B');  // les autres profils ne bougent pas
  assert.ok(await w.sjVerifierPin(p, '246810'));
});

test('retirer le code : base en clair, entrée sans chiffre', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')), 'sjp-p1000-data': JSON.stringify(BASE) });
  w.pfActivate('p1000');
  const cle = await w.sjAppliquerPin('p1000', '9876', null, w.DB);
  w.pfActivate('p1001');
  await w.sjEcriture;
  // Profil fermé : la base stockée est déchiffrée avec la clé donnée.
  assert.equal(await w.sjAppliquerPin('p1000', null, cle, null), null);
  assert.equal(stockage.getItem('sjp-p1000-data'), JSON.stringify(BASE));
  const p = entree(stockage, 'p1000');
  assert.equal(p.pin, '');
  assert.equal('chiffre' in p, false);
  // Sans la clé actuelle, une base chiffrée ne peut pas changer de code.
  await w.sjAppliquerPin('p1000', '1111', null, null);
  await assert.rejects(w.sjAppliquerPin('p1000', '2222', null, null), /code actuel requis/);
});

test('tout ou rien : la liste refusée après l\'écriture de la base laisse l\'ancien code ouvrir le profil', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')), 'sjp-p1000-data': JSON.stringify(BASE) });
  w.pfActivate('p1000');
  await w.sjAppliquerPin('p1000', '1357', null, w.DB);
  const avantBase = stockage.getItem('sjp-p1000-data');
  const avantListe = stockage.getItem('sj-profiles');
  stockage.refuser((k) => k === 'sj-profiles');
  await assert.rejects(w.sjAppliquerPin('p1000', '2468', w.sjCle.key, w.DB));
  stockage.refuser(null);
  assert.equal(stockage.getItem('sjp-p1000-data'), avantBase);
  assert.equal(stockage.getItem('sj-profiles'), avantListe);
  const p = entree(stockage, 'p1000');
  const cle = await w.sjVerifierPin(p, '1357');
  assert.ok(cle, 'l\'ancien code ouvre toujours');
  assert.equal(await w.sjDechiffrerAvec(cle, JSON.parse(stockage.getItem('sjp-p1000-data'))), JSON.stringify(BASE));
});

test('formulaire : pose du code, messages, échec sans rien changer', async () => {
  const { w, stockage, el, messages } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w.pfInit();
  w.pfModalOpen(w.pfAll()[0]);
  el('pf-m-name').value = 'A';
  el('pf-m-pin').value = ' 24680 ';
  await w.pfModalSave();
  assert.deepEqual(messages.at(-1), ['Code enregistré : données du profil chiffrées', 'ok']);
  assert.equal('long' in entree(stockage, 'p1000').chiffre, false);
  // Un profil protégé dont la clé n'est pas en mémoire : champ fermé, note qui le dit.
  w.sjCle = null;
  w.pfModalOpen(w.pfAll()[0]);
  assert.equal(el('pf-m-pin').disabled, true);
  assert.equal(el('pf-m-pin-note').textContent, 'Ouvrez ce profil avec son code pour pouvoir changer ou retirer le code.');
  // Échec : le bouton revient, le formulaire reste ouvert.
  const { w: w2, stockage: s2, el: el2, messages: m2 } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')) });
  w2.pfInit();
  w2.pfModalOpen(w2.pfAll()[0]);
  el2('pf-m-name').value = 'A';
  el2('pf-m-pin').value = '1234';
  const avant = s2.getItem('sj-profiles');
  // Le nom s'enregistre avant le code : seule la liste écrite par le changement de code est refusée.
  const orig = w2.pfSave;
  let n = 0;
  w2.pfSave = (l) => { if (++n > 1) throw new Error('plein'); orig(l); };
  await w2.pfModalSave();
  assert.deepEqual(m2.at(-1), ['Échec du chiffrement : rien n\'a été modifié', 'err']);
  assert.equal(el2('pf-m-ok').textContent, 'Enregistrer');
  assert.equal(el2('pf-modal-bg').classList.contains('open'), true);
  assert.equal(s2.getItem('sj-profiles'), avant);
  assert.equal(entree(s2, 'p1000').pin, '');
});

test('pièces jointes : rechiffrées avec la base, rendues en clair au retrait, restaurées sur panne', async () => {
  const pieces = new Map([['pj1', 'data:application/pdf;base64,AAAA'], ['pj2', 'data:application/pdf;base64,BBBB']]);
  let refuserPut = false;
  const PJStore = {
    get: async (id) => pieces.get(id),
    put: async (id, v) => { if (refuserPut && id === 'pj2') throw new Error('disque plein'); pieces.set(id, v); },
  };
  const base = { soc: [], ctr: [], lit: [{ ref: 'LIT-1', pieces: [{ id: 'pj1' }], evts: [{ pieces: [{ id: 'pj2' }, { id: 'absente' }] }] }], cons: [] };
  const allPj = (l) => [...(l.pieces || []), ...(l.evts || []).flatMap((e) => e.pieces || [])];
  const { w } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A')), 'sjp-p1000-data': JSON.stringify(base) });
  // Le magasin des pièces remplacé : la page l'appelle par son nom.
  Object.assign(w, { PJStore, allPj, sjMigratePj: undefined });
  w.pfInit();
  const cle = await w.sjAppliquerPin('p1000', '8642', null, w.DB);
  assert.equal(await w.sjDechiffrerAvec(cle, pieces.get('pj1')), 'data:application/pdf;base64,AAAA');
  assert.equal(await w.sjDechiffrerAvec(cle, pieces.get('pj2')), 'data:application/pdf;base64,BBBB');
  assert.equal(pieces.has('absente'), false);
  // Panne au deuxième PDF d'un changement : le premier revient à son ancienne enveloppe.
  const avant1 = pieces.get('pj1');
  refuserPut = true;
  await assert.rejects(w.sjAppliquerPin('p1000', '1111', cle, w.DB));
  refuserPut = false;
  assert.equal(pieces.get('pj1'), avant1);
  assert.equal(w.sjCle.key, cle);
  await w.sjAppliquerPin('p1000', null, cle, w.DB);
  assert.deepEqual([...pieces.values()], ['data:application/pdf;base64,AAAA', 'data:application/pdf;base64,BBBB']);
});

test('une écriture en file pour un profil supprimé entre-temps n\'écrit rien', async () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')) });
  w.pfActivate('p1000');
  await w.sjAppliquerPin('p1000', '1212', null, w.DB);
  w.DB.soc.push({ ref: 'SOC-1' });
  w.persist();
  w.pfExecuteDelete(w.pfAll()[0]);
  await w.sjEcriture;
  assert.deepEqual([...stockage.m.keys()].filter((k) => k.startsWith('sjp-p1000')), []);
});
