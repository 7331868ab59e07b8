// Le lien partagé de Dodevozez : format binaire de la compression, base64 sûre pour les adresses,
// choix de la forme la plus courte, bornes des liens reçus.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme/lien.js']);
const hex = (a) => [...a].map((x) => x.toString(16).padStart(2, '0').toUpperCase()).join(' ');

test('vecteurs de la compression', () => {
  const cas = [  // texte, octets attendus
    ['abc', '30 98 8C 60'],   // 97, 98, 99 sur 9 bits, puis 5 bits à zéro
    ['aaaa', '30 C0 0C 20'],  // 97, 256 (KwKwK), 97
    ['', ''],
  ];
  for (const [t, attendu] of cas) {
    const z = C.Quantieme.compresser(t);
    assert.equal(hex(z), attendu, t);
    assert.equal(C.Quantieme.decompresser(z), t, t);
  }
  assert.equal(C.Quantieme.octetsVersBase64(C.Quantieme.compresser('abc')), 'MJiMYA');
  assert.equal(C.Quantieme.texteVersBase64('abc'), 'YWJj');
});

test('aller-retour : accents, signes typographiques, ✓ et emoji, par les deux formes', () => {
  const t = 'Affaire « Été » — délai d’appel ✓ 😀 ' + 'é'.repeat(50);
  assert.equal(C.Quantieme.decompresser(C.Quantieme.compresser(t)), t);
  assert.equal(C.Quantieme.base64VersTexte(C.Quantieme.texteVersBase64(t)), t);
  assert.equal(C.Quantieme.base64VersTexte(C.Quantieme.texteVersBase64(t).replace(/-/g, '+').replace(/_/g, '/') + '=='), t);
});

test('quarante étapes répétées : moins de 60 % de la forme en clair', () => {
  const etapes = {};
  for (let i = 0; i < 40; i++) etapes['perso-' + i] = { k: 1, kl: '2026-03-02', n: { libelle: 'Nouvelle étape', delai: 1, unite: 'mois' } };
  const json = JSON.stringify({ v: 1, etapes });
  const z = C.Quantieme.octetsVersBase64(C.Quantieme.compresser(json));
  assert.ok(z.length < 0.6 * C.Quantieme.texteVersBase64(json).length);
  assert.equal(C.Quantieme.decompresser(C.Quantieme.base64VersOctets(z)), json);
});

test('dictionnaire plein : codes de 16 bits jusqu’au bout, texte rendu intact', () => {
  let x = 12345, t = '';
  for (let i = 0; i < 400000; i++) { x = (x * 1103515245 + 12345) >>> 0; t += String.fromCharCode(48 + (x >>> 26)); }
  const z = C.Quantieme.compresser(t);
  assert.equal(C.Quantieme.decompresser(z, 4 * 1024 * 1024), t);
});

test('le lien d’un dossier frais d’ipayer, exactement', () => {
  const etat = { v: 1, procedure: 'ipayer', depart: '2026-03-02', heure: '09:00', dossier: '', distance: 0, alsace: 0,
    carnet: '', etapes: {}, supprimees: [], pieces: [] };
  const base = 'https://ordalis.github.io/Ordalis-Web/quantieme.html';
  const lien = C.Quantieme.lienDeEtat(etat, C.Quantieme.baseLien({ protocol: 'ordalis:' }, true));
  assert.equal(lien, base + '#z=PYiOwiHQxFgiOByN5jMpkOpyMsDERpOBhPJlOQigxkMsUOR0iIyGAyGwtGAzkoyjIiNBlh0QHQiGA5HQwGEqMhvOZzNMXiM3NJzOhhN0LgYwgxhNhzMNFmkGMZhORuMsfmEqqhhOBlOcDPZ9gxzOpwhBpNplrcDLZdgxwnkLrg6tR9A');
  assert.deepEqual(JSON.parse(JSON.stringify(C.Quantieme.etatDuHash(lien.slice(base.length)))), etat);
  assert.deepEqual(JSON.parse(JSON.stringify(C.Quantieme.etatDuHash('#d=' + C.Quantieme.texteVersBase64(JSON.stringify(etat))))), etat);
  // Un état minuscule voyage en clair : à longueur égale ou plus courte, « #d= ».
  assert.match(C.Quantieme.lienDeEtat({ a: 1 }, ''), /^#d=/);
});

test('adresse du lien : copie web dans l’application de bureau et hors http(s)', () => {
  const web = { protocol: 'https:', origin: 'https://exemple.fr', pathname: '/o/quantieme.html' };
  assert.equal(C.Quantieme.baseLien(web, false), 'https://exemple.fr/o/quantieme.html');
  assert.equal(C.Quantieme.baseLien(web, true), 'https://ordalis.github.io/Ordalis-Web/quantieme.html');
  assert.equal(C.Quantieme.baseLien({ protocol: 'file:' }, false), 'https://ordalis.github.io/Ordalis-Web/quantieme.html');
});

test('LIEN_MAX : 4096 caractères acceptés, 4097 refusés avec la taille', () => {
  assert.equal(C.Quantieme.LIEN_MAX, 4096);
  assert.equal(C.Quantieme.refusLongueur('x'.repeat(4096)), '');
  assert.equal(C.Quantieme.refusLongueur('x'.repeat(4097)), 'Dossier trop volumineux pour un lien (4 ko) — enregistrez plutôt un fichier.');
  assert.equal(C.Quantieme.refusLongueur('x'.repeat(5000)), 'Dossier trop volumineux pour un lien (4.9 ko) — enregistrez plutôt un fichier.');
  // En réception, un fragment plus long que LIEN_MAX est ignoré sans être décodé.
  const petit = '#d=' + C.Quantieme.texteVersBase64('{"a":1}');
  assert.deepEqual(JSON.parse(JSON.stringify(C.Quantieme.etatDuHash(petit))), { a: 1 });
  assert.equal(C.Quantieme.etatDuHash('#d=' + C.Quantieme.texteVersBase64(JSON.stringify({ a: 'x'.repeat(4000) }))), null);
});

test('liens abîmés ou piégés : ignorés sans exception', () => {
  const bombe = C.Quantieme.octetsVersBase64(C.Quantieme.compresser('a'.repeat(1.5e6)));  // moins de 4 ko qui donneraient 1,5 Mo
  assert.ok(bombe.length < 4000);
  assert.throws(() => C.Quantieme.decompresser(C.Quantieme.base64VersOctets(bombe)), /trop volumineux/);
  for (const h of ['#z=' + bombe, '#z=AAAA', '#z=////', '#z=é', '#d=%%%', '#d=e30', '#z=', '#x=abc', '', '#z=' + 'A'.repeat(5000)]) {
    assert.doesNotThrow(() => C.Quantieme.etatDuHash(h), h.slice(0, 20));
  }
  assert.equal(C.Quantieme.etatDuHash('#z=' + bombe), null);
  assert.equal(C.Quantieme.etatDuHash('#z=////'), null);       // premier code sans entrée
  assert.equal(C.Quantieme.etatDuHash('#x=abc'), null);
  const tronque = C.Quantieme.octetsVersBase64(C.Quantieme.compresser(JSON.stringify({ v: 1, procedure: 'ipayer' }))).slice(0, 12);
  assert.equal(C.Quantieme.etatDuHash('#z=' + tronque), null);  // tronqué : ne se lit plus en JSON
});
